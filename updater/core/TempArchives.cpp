#include "TempArchives.h"

#include "Feedback.h"
#include "Texts.h"
#include "app/ProgramFolder.h"

#include <QFile>

using namespace Qt::StringLiterals;

QString temporaryFolder()
{
    return app::programFolder() + u"/TEMP/"_s;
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
    removeArchive(Folder + Name + u".tmp"_s); // silent by design
}

void DosyaSil(const QString& Folder, const QString& Name)
{
    if (!removeArchive(Folder + Name + u".tmp"_s))
        WriteLog(Name + texts::logDeleteFailed());
}
