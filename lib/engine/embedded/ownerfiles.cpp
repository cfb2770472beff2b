#include "engine/embedded/ownerfiles.h"

#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace engine::embedded {

namespace {

constexpr QFileDevice::Permissions ownerFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions ownerFolder = ownerFile | QFileDevice::ExeOwner;
constexpr QFileDevice::Permissions othersRights = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                  QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                  QFileDevice::WriteOther | QFileDevice::ExeOther;

} // namespace

bool createOwnerOnlyFile(const QString& path)
{
    QFile file(path);
    if (file.exists())
        return true;
    // The rights are given at creation, so the file is never readable by others, not even for a moment.
    return file.open(QIODevice::WriteOnly | QIODevice::NewOnly, ownerFile);
}

void tightenToOwner(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists() || info.isSymLink())
        return;
#ifdef Q_OS_UNIX
    if (info.ownerId() != uint(::geteuid()))
        return;
#endif
    const QFileDevice::Permissions now = info.permissions();
    if (!(now & othersRights))
        return;
    // A failure leaves the file as it was; the open goes on, as it did before the rights were tightened.
    QFile::setPermissions(path, now & (info.isDir() ? ownerFolder : ownerFile));
}

} // namespace engine::embedded
