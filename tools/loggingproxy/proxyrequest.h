#pragma once

// Reading one plain-HTTP proxy request head and turning it into the head sent to the origin. Pure, so the
// rules (what is refused, which headers are dropped) can be read in one place.

#include <QByteArray>
#include <QString>

// Where the head of a request ends: the index just past its blank line, or -1 while it is incomplete.
qsizetype proxyRequestHeadEnd(const QByteArray& received);

struct ProxyRequest
{
    int refusalStatus = 0;      // 0 when the request may be forwarded, otherwise the status to answer with
    QByteArray refusalPhrase{}; // reason phrase of the refusal's status line
    QString refusalText{};      // why, for the refusal's body
    QString method{};           // empty when not even the request line could be read
    QString url{};              // the request target exactly as the client sent it
    QString host{};             // origin to connect to (loopback only)
    quint16 port = 80;
    QByteArray originHead{}; // request line in origin form, the end-to-end headers and "Connection: close"
};

// head: the request line and headers up to and including the blank line.
ProxyRequest parseProxyRequest(const QByteArray& head);

// True for a literal loopback address or "localhost". Names are not resolved, so the proxy cannot be
// pointed anywhere else.
bool isLoopbackHost(const QString& host);
