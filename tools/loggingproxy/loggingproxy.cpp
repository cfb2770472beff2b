#include "loggingproxy.h"

#include "proxyconnection.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

LoggingProxy::LoggingProxy(QObject* parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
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
