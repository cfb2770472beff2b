#pragma once

// A logging HTTP proxy for tests: listens on 127.0.0.1, forwards plain-HTTP proxy requests (GET, HEAD) to
// loopback origins, relays each answer unchanged and closes the client connection after it, and records every
// request it reads. CONNECT and other methods are refused with 501, other origins with 403.

#include <QList>
#include <QObject>
#include <QString>
#include <QThread>

class QTcpServer;

struct ProxiedRequest
{
    QString method{}; // "GET", "HEAD", or whatever else was asked (and refused)
    QString url{};    // the request target exactly as the client sent it, e.g. "http://127.0.0.1:8123/a.rar"

    friend bool operator==(const ProxiedRequest&, const ProxiedRequest&) = default;
};

class LoggingProxy : public QObject
{
    Q_OBJECT

public:
    explicit LoggingProxy(QObject* parent = nullptr);

    // Listens on 127.0.0.1 at port (0: any free port). False, with errorString(), when that fails.
    bool listen(quint16 port = 0);
    quint16 port() const;
    QString errorString() const;

    // Every request read so far, in order, forwarded or refused.
    QList<ProxiedRequest> requests() const;
    void clear();

signals:
    void requested(const QString& method, const QString& url);

private:
    void acceptConnections();
    void record(const QString& method, const QString& url);

    QTcpServer* m_server = nullptr;
    QList<ProxiedRequest> m_requests;
};

// A LoggingProxy on a thread of its own, for tests whose code under test blocks its thread while a child
// process (wget) talks to the proxy. Every call waits for the proxy's thread to answer.
class LoggingProxyThread
{
public:
    LoggingProxyThread();
    ~LoggingProxyThread();
    LoggingProxyThread(const LoggingProxyThread&) = delete;
    LoggingProxyThread& operator=(const LoggingProxyThread&) = delete;

    bool listen(quint16 port = 0);
    quint16 port() const;
    QString errorString() const;
    QList<ProxiedRequest> requests() const;
    void clear();

    // For connecting to requested(); the connection is queued to the receiver's thread.
    LoggingProxy* proxy() const { return m_proxy; }

private:
    template <typename Call> auto inProxyThread(Call call) const;

    QThread m_thread;
    LoggingProxy* m_proxy = nullptr; // lives on m_thread, deleted there when it finishes
};
