// The HTTP side of the update server: Qt HTTP Server parses requests and keeps the connections;
// this class decides each answer.
#pragma once

#include <QAbstractHttpServer>
#include <QString>

#include <memory>

class QFile;

namespace updateserver {

class ServerState;

class HttpFront : public QAbstractHttpServer
{
    Q_OBJECT
public:
    explicit HttpFront(std::shared_ptr<ServerState> state);

    // Called on the server thread. Returns the port, or 0 with *error set.
    quint16 startListening(quint16 port, QString* error);

signals:
    void served(const QString& method, const QString& path, int status);

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    int answer(const QHttpServerRequest& request, QTcpSocket* socket, const QString& path, bool head);
    int answerDetails(const QHttpServerRequest& request, QTcpSocket* socket, const QString& path, bool head);
    int answerFile(const QHttpServerRequest& request, QTcpSocket* socket, const QString& path, bool head);
    int answerSmall(const QHttpServerRequest& request, QTcpSocket* socket, int status, bool head,
                    const QByteArray& body = {}, const QByteArray& location = {});

    std::shared_ptr<ServerState> m_state;
    QString m_canonicalRoot;
    QByteArray m_rootUrl;
    // The request being answered asked for "Connection: close"; answerFile() leaves the closing to the
    // streamer.
    bool m_closeAfterAnswer = false;
    bool m_bodyStreaming = false;
};

} // namespace updateserver
