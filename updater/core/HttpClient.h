#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include "HttpError.h"

#include <chrono>
#include <memory>

class HttpTransport;

struct HttpResponse
{
    int status = 0;
    QByteArray body;
    qint64 contentLength = -1; // -1 when the answer announced no size
};

// A blocking HTTP client. While it waits, a local event loop keeps the windows painting. It follows no
// redirect, keeps cookies, and verifies certificates on https (nothing turns that off). A server that sends
// nothing for the read time-out (no answer, or headers and then no more) fails the request, and so does one
// whose answer trickles in below the transfer floor.
class HttpClient : public QObject
{
    Q_OBJECT

public:
    explicit HttpClient(QObject* parent = nullptr);
    ~HttpClient() override;

    // No proxy when host is empty.
    void setProxy(const QString& host, int port);
    QString proxyHost() const { return m_proxyHost; }
    int proxyPort() const { return m_proxyPort; }
    // The main form's client also asks caches not to answer for the server.
    void setSendNoCache(bool on) { m_sendNoCache = on; }

    // How long every client waits for the next bytes of an answer; the downloader's read time-out unless a
    // test shortens it.
    static void setReadTimeout(std::chrono::milliseconds timeout);
    static std::chrono::milliseconds readTimeout();
    // Every answer must bring at least bytesPerSecond on average over each period, headers included, or the
    // request fails, however regularly its bytes come; tests lower the period.
    static void setTransferFloor(qint64 bytesPerSecond, std::chrono::milliseconds period);

    // GET: raises HttpError unless the answer is a success.
    HttpResponse get(const QString& url);
    // HEAD: a 404 answer is returned (callers treat it as "no archive"); other failures raise HttpError.
    HttpResponse head(const QString& url);

private:
    HttpResponse send(const QString& url, bool headOnly);

    std::unique_ptr<HttpTransport> m_transport; // made at the first request
    QString m_proxyHost;
    int m_proxyPort = 0;
    bool m_sendNoCache = false;
};
