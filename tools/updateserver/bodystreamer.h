// Sends a file's bytes (after an optional prefix, such as the headers) on a socket piece by piece, so that
// large archives never sit whole in memory, and optionally slowly or cut short.
#pragma once

#include <QObject>

#include <memory>

class QFile;
class QTcpSocket;
class QTimer;

namespace updateserver {

class BodyStreamer : public QObject
{
    Q_OBJECT
public:
    struct Plan
    {
        QByteArray prefix;      // sent before the file's bytes, paced as they are
        qint64 bytesToSend = 0; // of the file
        qint64 pieceBytes = 64 * 1024;
        int pauseMs = 0;            // > 0: one piece per pause instead of as fast as the socket takes it
        bool closeWhenDone = false; // end the connection after the last byte
    };

    // Starts sending; the streamer is a child of the socket and ends with it at the latest.
    // The file may be null when nothing of it is to be sent.
    static void start(QTcpSocket* socket, std::unique_ptr<QFile> file, const Plan& plan);

    ~BodyStreamer() override;

private:
    BodyStreamer(QTcpSocket* socket, std::unique_ptr<QFile> file, const Plan& plan);
    void sendWhileRoom();
    void sendOnePiece();
    bool writePiece();
    void finish();

    QTcpSocket* m_socket;
    std::unique_ptr<QFile> m_file;
    Plan m_plan;
    qint64 m_remaining;
    QByteArray m_prefix;
    QTimer* m_timer = nullptr;
    bool m_finished = false;
};

} // namespace updateserver
