#include "TempArchives.h"

#include "Feedback.h"
#include "Texts.h"
#include "app/ProgramFolder.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace {

const QString tempFolderName = u"TEMP/"_s;

} // namespace

QString temporaryFolder()
{
    return app::programFolder() + u'/' + tempFolderName;
}

QString tempArchiveIn(const QString& Folder, const QString& ModuleName)
{
    return Folder + ModuleName + u".tmp"_s;
}

QString tempArchivePath(const QString& ModuleName)
{
    return tempArchiveIn(temporaryFolder(), ModuleName);
}

QString tempArchiveRelativePath(const QString& ModuleName)
{
    return tempArchiveIn(tempFolderName, ModuleName);
}

namespace {

// True unless the archive is there and could not be deleted.
bool removeArchive(const QString& path)
{
    QFile file(path);
    if (!file.exists())
        return true;
    file.setPermissions(file.permissions() | QFileDevice::WriteOwner);
    return file.remove();
}

} // namespace

void deleteTempArchive(const QString& Folder, const QString& Name)
{
    removeArchive(tempArchiveIn(Folder, Name)); // silent by design
}

void DosyaSil(const QString& Folder, const QString& Name)
{
    if (!removeArchive(tempArchiveIn(Folder, Name)))
        WriteLog(Name + texts::logDeleteFailed());
}
