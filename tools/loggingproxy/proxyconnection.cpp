#include "proxyconnection.h"

#include "proxyrequest.h"

#include <QTcpSocket>

using namespace Qt::StringLiterals;

namespace {

// A request head larger than this is refused rather than collected without end.
constexpr qsizetype maxHeadSize = 64 * 1024;
// Backpressure: read no more from the origin while this much waits to go to the client, so a body of any
// size passes through in small pieces.
constexpr qint64 relayWindow = 256 * 1024;

} // namespace

ProxyConnection::ProxyConnection(QTcpSocket* client, QObject* parent) : QObject(parent), m_client(client)
{
    m_client->setParent(this);
    connect(m_client, &QTcpSocket::readyRead, this, &ProxyConnection::readClient);
    connect(m_client, &QTcpSocket::bytesWritten, this, &ProxyConnection::relay);
    connect(m_client, &QTcpSocket::disconnected, this, &ProxyConnection::clientGone);
    readClient();
}

void ProxyConnection::readClient()
{
    if (m_headRead) {
        // One request per connection; anything sent after it is not answered.
        m_client->readAll();
        return;
    }
    m_received += m_client->readAll();
    const qsizetype headEnd = proxyRequestHeadEnd(m_received);
    if (headEnd < 0) {
        if (m_received.size() > maxHeadSize) {
            m_headRead = true;
            refuse(431, "Request Header Fields Too Large", u"The request head is too large."_s);
        }
        return;
    }
    m_headRead = true;
    const ProxyRequest request = parseProxyRequest(m_received.left(headEnd));
    m_received.clear();
    if (!request.method.isEmpty())
        emit requestReceived(request.method, request.url);
    if (request.refusalStatus != 0) {
        refuse(request.refusalStatus, request.refusalPhrase, request.refusalText);
        return;
    }
    m_originHead = request.originHead;
    startForwarding(request.host, request.port);
}

void ProxyConnection::startForwarding(const QString& host, quint16 port)
{
    m_origin = new QTcpSocket(this);
    m_origin->setReadBufferSize(relayWindow);
    connect(m_origin, &QTcpSocket::connected, this, [this] {
        m_originConnected = true;
        m_origin->write(m_originHead);
    });
    connect(m_origin, &QTcpSocket::readyRead, this, &ProxyConnection::relay);
    connect(m_origin, &QTcpSocket::disconnected, this, [this] {
        m_originFinished = true;
        relay();
    });
    connect(m_origin, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
        // After the connection stood, an error ends the answer (disconnected follows); before, the client
        // learns that the origin could not be reached.
        if (!m_originConnected && !m_closing)
            refuse(502, "Bad Gateway", u"The origin could not be reached: "_s + m_origin->errorString());
    });
    m_origin->connectToHost(host, port);
}

void ProxyConnection::refuse(int status, const QByteArray& phrase, const QString& text)
{
    const QByteArray body = text.toUtf8() + '\n';
    m_client->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + phrase +
                    "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " +
                    QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    closeClient();
}

void ProxyConnection::relay()
{
    if (!m_origin || m_closing)
        return;
    while (m_origin->bytesAvailable() > 0 && m_client->bytesToWrite() < relayWindow)
        m_client->write(m_origin->read(relayWindow));
    if (m_originFinished && m_origin->bytesAvailable() == 0)
        closeClient();
}

void ProxyConnection::closeClient()
{
    m_closing = true;
    if (m_origin)
        m_origin->abort();
    // Sends what is still queued, then closes; disconnected() then ends this object.
    m_client->disconnectFromHost();
    if (m_client->state() == QAbstractSocket::UnconnectedState)
        deleteLater();
}

void ProxyConnection::clientGone()
{
    m_closing = true;
    if (m_origin)
        m_origin->abort();
    deleteLater();
}
