#include "Zsor.h"

#include "platform/registry.h"

#include <QFileInfo>

#include <unistd.h>

namespace {

std::string fullPath(const QString& key)
{
    return "\\SOFTWARE\\" + key.toStdString();
}

// Whether the hive's own permission bits let this user write it. The bits are read rather than asked of the
// system, so a read-only hive stays read-only for an administrator too, as a key opened without rights would.
bool hiveWritable()
{
    const QFileInfo hive(QString::fromStdString(platform::Registry::hiveFile(platform::Hive::LocalMachine)));
    if (!hive.exists())
        return false;
    if (hive.ownerId() == ::geteuid())
        return hive.permission(QFileDevice::WriteOwner);
    if (hive.groupId() == ::getegid())
        return hive.permission(QFileDevice::WriteGroup);
    return hive.permission(QFileDevice::WriteOther);
}

// Opens the key with full access; false when it is missing or the user may not write it.
bool openFullAccess(platform::Registry& registry, const QString& key)
{
    return hiveWritable() && registry.openKey(fullPath(key), false);
}

} // namespace

bool RegKeyExists(const QString& Key)
{
    platform::Registry registry(platform::Hive::LocalMachine);
    return openFullAccess(registry, Key);
}

void RegWriteString(const QString& Key, const QString& Name, const QString& Value)
{
    platform::Registry registry(platform::Hive::LocalMachine);
    if (openFullAccess(registry, Key))
        registry.writeString(Name.toStdString(), Value.toStdString());
}

QString RegReadString(const QString& Key, const QString& Name)
{
    platform::Registry registry(platform::Hive::LocalMachine);
    if (!registry.openKey(fullPath(Key), false))
        return QString();
    return QString::fromStdString(registry.readString(Name.toStdString()));
}
