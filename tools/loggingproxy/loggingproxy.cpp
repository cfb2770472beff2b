/*
 * Listens on loopback and hands each accepted socket to a ProxyConnection owned by the proxy; each
 * requestReceived from those connections is appended to m_requests and re-emitted as requested().
 * LoggingProxyThread owns a QThread, moves a LoggingProxy onto it and forwards every call there
 * through a blocking queued invocation, so the caller waits for the answer. The server and the
 * request list are only touched on that thread.
 */
#include "loggingproxy.h"

#include "proxyconnection.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include <type_traits>

LoggingProxy::LoggingProxy(QObject* parent) : QObject(parent), m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &LoggingProxy::acceptConnections);
}

bool LoggingProxy::listen(quint16 port)
{
    // Loopback only: the proxy is never reachable from other machines.
    return m_server->listen(QHostAddress::LocalHost, port);
}

quint16 LoggingProxy::port() const
{
    return m_server->serverPort();
}

QString LoggingProxy::errorString() const
{
    return m_server->errorString();
}

QList<ProxiedRequest> LoggingProxy::requests() const
{
    return m_requests;
}

void LoggingProxy::clear()
{
    m_requests.clear();
}

void LoggingProxy::acceptConnections()
{
    // Loops until nextPendingConnection() returns null, because one newConnection signal can stand
    // for several clients already waiting.
    while (QTcpSocket* client = m_server->nextPendingConnection()) {
        auto* connection = new ProxyConnection(client, this);
        connect(connection, &ProxyConnection::requestReceived, this, &LoggingProxy::record);
    }
}

void LoggingProxy::record(const QString& method, const QString& url)
{
    m_requests.append({method, url});
    emit requested(method, url);
}

LoggingProxyThread::LoggingProxyThread()
{
    m_thread.setObjectName(QStringLiteral("loggingproxy"));
    auto* proxy = new LoggingProxy;
    proxy->moveToThread(&m_thread);
    // Ties the proxy's deletion to the thread's end, so the destructor's quit() makes the proxy be
    // deleted on its own thread.
    QObject::connect(&m_thread, &QThread::finished, proxy, &QObject::deleteLater);
    m_proxy = proxy;
    m_thread.start();
}

LoggingProxyThread::~LoggingProxyThread()
{
    m_thread.quit();
    m_thread.wait();
}

template <typename Call> auto LoggingProxyThread::inProxyThread(Call call) const
{
    // Value-initialised, so the caller gets false, 0 or an empty value if the call never runs;
    // Call's result must be default-constructible. Must not be called from m_thread itself, since
    // a blocking queued call there would wait on its own thread.
    std::invoke_result_t<Call> result{};
    QMetaObject::invokeMethod(m_proxy, call, Qt::BlockingQueuedConnection, &result);
    return result;
}

bool LoggingProxyThread::listen(quint16 port)
{
    return inProxyThread([this, port] { return m_proxy->listen(port); });
}

quint16 LoggingProxyThread::port() const
{
    return inProxyThread([this] { return m_proxy->port(); });
}

QString LoggingProxyThread::errorString() const
{
    return inProxyThread([this] { return m_proxy->errorString(); });
}

QList<ProxiedRequest> LoggingProxyThread::requests() const
{
    return inProxyThread([this] { return m_proxy->requests(); });
}

void LoggingProxyThread::clear()
{
    QMetaObject::invokeMethod(
        m_proxy, [this] { m_proxy->clear(); }, Qt::BlockingQueuedConnection);
}
