#include "engine/embedded/ownerfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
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

bool makeOwnerOnlyPath(const QString& path)
{
    QStringList missing;
    for (QString folder = QDir::cleanPath(QDir(path).absolutePath()); !QFileInfo::exists(folder);) {
        missing.prepend(folder);
        const QString parent = QFileInfo(folder).absolutePath();
        if (parent == folder)
            break;
        folder = parent;
    }
    for (const QString& folder : std::as_const(missing)) {
        // The umask may only take rights away from those asked for; they are set again so none is missing.
        if (!QDir().mkdir(folder, ownerFolder) && !QFileInfo(folder).isDir())
            return false;
        QFile::setPermissions(folder, ownerFolder);
    }
    return QFileInfo(path).isDir();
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

bool anyoneMayWrite(const QString& path)
{
#ifdef Q_OS_UNIX
    const QByteArray name = QFile::encodeName(path);
    struct stat info
    {
    };
    if (::stat(name.constData(), &info) != 0 || (info.st_mode & 0222) == 0)
        return false;
    struct statvfs volume
    {
    };
    return ::statvfs(name.constData(), &volume) != 0 || (volume.f_flag & ST_RDONLY) == 0;
#else
    return QFileInfo(path).isWritable();
#endif
}

bool mayWrite(const QString& path)
{
#ifdef Q_OS_UNIX
    // The effective ids decide, as they do for the open that follows.
    return anyoneMayWrite(path) &&
           ::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), W_OK, AT_EACCESS) == 0;
#else
    return QFileInfo(path).isWritable();
#endif
}

} // namespace engine::embedded
