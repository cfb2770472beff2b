#include "bodystreamer.h"

#include <QFile>
#include <QTcpSocket>
#include <QTimer>

namespace updateserver {

namespace {
// Keep at most this much queued in the socket, so memory stays bounded whatever the file's size.
constexpr qint64 maxQueuedBytes = 256 * 1024;
} // namespace

void BodyStreamer::start(QTcpSocket* socket, std::unique_ptr<QFile> file, const Plan& plan)
{
    // Owned by the socket (Qt parent); it deletes itself when done.
    auto* streamer = new BodyStreamer(socket, std::move(file), plan);
    if (plan.pauseMs > 0)
        streamer->sendOnePiece();
    else
        streamer->sendWhileRoom();
}

BodyStreamer::BodyStreamer(QTcpSocket* socket, std::unique_ptr<QFile> file, const Plan& plan)
    : QObject(socket), m_socket(socket), m_file(std::move(file)), m_plan(plan),
      m_remaining(plan.bytesToSend + plan.prefix.size()), m_prefix(plan.prefix)
{
    if (m_plan.pauseMs > 0) {
        m_timer = new QTimer(this);
        m_timer->setInterval(m_plan.pauseMs);
        connect(m_timer, &QTimer::timeout, this, &BodyStreamer::sendOnePiece);
    } else {
        connect(m_socket, &QTcpSocket::bytesWritten, this, &BodyStreamer::sendWhileRoom);
    }
}

BodyStreamer::~BodyStreamer() = default;

void BodyStreamer::sendWhileRoom()
{
    while (!m_finished && m_remaining > 0 && m_socket->bytesToWrite() < maxQueuedBytes) {
        if (!writePiece())
            return;
    }
    if (m_remaining == 0)
        finish();
}

void BodyStreamer::sendOnePiece()
{
    if (m_finished)
        return;
    // A slow reader must not make the queue grow: skip this turn while the last piece is pending.
    if (m_socket->bytesToWrite() < maxQueuedBytes && m_remaining > 0 && !writePiece())
        return;
    if (m_remaining == 0)
        finish();
    else if (!m_timer->isActive())
        m_timer->start();
}

bool BodyStreamer::writePiece()
{
    const qint64 wanted = std::min(m_plan.pieceBytes, m_remaining);
    QByteArray piece = m_prefix.left(wanted);
    m_prefix.remove(0, piece.size());
    if (piece.size() < wanted && m_file)
        piece += m_file->read(wanted - piece.size());
    if (piece.isEmpty()) {
        // The file shrank or cannot be read: the body cannot be completed, so the client must see
        // a broken connection rather than a quietly short answer.
        m_finished = true;
        m_socket->abort();
        deleteLater();
        return false;
    }
    m_remaining -= piece.size();
    m_socket->write(piece);
    return true;
}

void BodyStreamer::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    if (m_timer)
        m_timer->stop();
    if (m_plan.closeWhenDone)
        m_socket->disconnectFromHost(); // sends what is queued first
    deleteLater();
}

} // namespace updateserver
