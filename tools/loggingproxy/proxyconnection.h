#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class QTcpSocket;

// One client connection of the logging proxy: reads one request, forwards it to its loopback origin, relays
// the origin's answer unchanged until the origin closes, then closes the client. Refusals are answered here.
// Deletes itself when both sides are done.
class ProxyConnection : public QObject
{
    Q_OBJECT

public:
    // Takes over client (reparents it).
    ProxyConnection(QTcpSocket* client, QObject* parent);

signals:
    // Emitted once the request line has been read, whether the request is then forwarded or refused.
    void requestReceived(const QString& method, const QString& url);

private:
    void readClient();
    void startForwarding(const QString& host, quint16 port);
    void refuse(int status, const QByteArray& phrase, const QString& text);
    void relay();
    void closeClient();
    void clientGone();

    QTcpSocket* m_client = nullptr;
    QTcpSocket* m_origin = nullptr;
    QByteArray m_received;
    QByteArray m_originHead;
    bool m_headRead = false;
    bool m_originConnected = false;
    bool m_originFinished = false;
    bool m_closing = false;
};
