#include "updateserver/updateserver.h"

#include "httpfront.h"
#include "serverstate.h"

#include <QThread>

using namespace Qt::StringLiterals;

namespace updateserver {

UpdateServer::UpdateServer(QString rootFolder, QObject* parent)
    : QObject(parent), m_state(std::make_shared<ServerState>(std::move(rootFolder)))
{}

UpdateServer::~UpdateServer()
{
    if (m_thread) {
        // The front and its sockets are deleted on their own thread once its loop has ended.
        m_thread->quit();
        m_thread->wait();
    }
}

bool UpdateServer::listen(quint16 port)
{
    if (m_thread) {
        m_errorString = u"The update server is listening already."_s;
        return false;
    }
    auto thread = std::make_unique<QThread>();
    thread->setObjectName(u"updateserver"_s);
    // No Qt parent: it must move to its thread. It is deleted there when the thread finishes.
    auto* front = new HttpFront(m_state);
    front->moveToThread(thread.get());
    connect(thread.get(), &QThread::finished, front, &QObject::deleteLater);
    connect(front, &HttpFront::served, this, &UpdateServer::requestServed);
    thread->start();

    quint16 chosenPort = 0;
    QString error;
    QMetaObject::invokeMethod(
        front, [&] { chosenPort = front->startListening(port, &error); }, Qt::BlockingQueuedConnection);
    m_thread = std::move(thread);
    m_front = front;
    if (chosenPort == 0) {
        m_errorString = error;
        m_thread->quit();
        m_thread->wait();
        m_thread.reset();
        m_front = nullptr;
        return false;
    }
    m_port = chosenPort;
    m_errorString.clear();
    return true;
}

QString UpdateServer::rootUrl() const
{
    return u"http://127.0.0.1:%1"_s.arg(m_port);
}

void UpdateServer::setMisbehaviour(const QString& path, const Misbehaviour& misbehaviour)
{
    m_state->setMisbehaviour(path, misbehaviour);
}

void UpdateServer::clearMisbehaviour(const QString& path)
{
    m_state->clearMisbehaviour(path);
}

int UpdateServer::headCount(const QString& path) const
{
    return m_state->headCount(path);
}

int UpdateServer::getCount(const QString& path) const
{
    return m_state->getCount(path);
}

void UpdateServer::resetCounts()
{
    m_state->resetCounts();
}

} // namespace updateserver
