#include "serverstate.h"

#include <QMutexLocker>

namespace updateserver {

QString normalizedPath(const QString& path)
{
    return path.startsWith(QLatin1Char('/')) ? path : QLatin1Char('/') + path;
}

void ServerState::setMisbehaviour(const QString& path, const Misbehaviour& misbehaviour)
{
    QMutexLocker lock(&m_mutex);
    m_misbehaviours.insert(normalizedPath(path), misbehaviour);
}

void ServerState::clearMisbehaviour(const QString& path)
{
    QMutexLocker lock(&m_mutex);
    m_misbehaviours.remove(normalizedPath(path));
}

Misbehaviour ServerState::misbehaviour(const QString& path) const
{
    QMutexLocker lock(&m_mutex);
    return m_misbehaviours.value(normalizedPath(path));
}

void ServerState::countHead(const QString& path)
{
    QMutexLocker lock(&m_mutex);
    ++m_headCounts[normalizedPath(path)];
}

void ServerState::countGet(const QString& path)
{
    QMutexLocker lock(&m_mutex);
    ++m_getCounts[normalizedPath(path)];
}

int ServerState::headCount(const QString& path) const
{
    QMutexLocker lock(&m_mutex);
    return m_headCounts.value(normalizedPath(path));
}

int ServerState::getCount(const QString& path) const
{
    QMutexLocker lock(&m_mutex);
    return m_getCounts.value(normalizedPath(path));
}

void ServerState::resetCounts()
{
    QMutexLocker lock(&m_mutex);
    m_headCounts.clear();
    m_getCounts.clear();
}

} // namespace updateserver
