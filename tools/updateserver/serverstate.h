// What the server thread and the owning thread share: the root, the misbehaviours and the counters.
#pragma once

#include "updateserver/misbehaviour.h"

#include <QHash>
#include <QMutex>
#include <QString>

namespace updateserver {

// A URL path as the counters and misbehaviours know it: with one leading slash.
QString normalizedPath(const QString& path);

class ServerState
{
public:
    explicit ServerState(QString rootFolder) : m_rootFolder(std::move(rootFolder)) {}

    const QString& rootFolder() const { return m_rootFolder; }

    void setMisbehaviour(const QString& path, const Misbehaviour& misbehaviour);
    void clearMisbehaviour(const QString& path);
    Misbehaviour misbehaviour(const QString& path) const;

    void countHead(const QString& path);
    void countGet(const QString& path);
    int headCount(const QString& path) const;
    int getCount(const QString& path) const;
    void resetCounts();

private:
    const QString m_rootFolder;
    mutable QMutex m_mutex;
    QHash<QString, Misbehaviour> m_misbehaviours;
    QHash<QString, int> m_headCounts;
    QHash<QString, int> m_getCounts;
};

} // namespace updateserver
