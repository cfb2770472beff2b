#include "app/ProgramFolder.h"

#include "app/AppTexts.h"
#include "app/CarriedResources.h"

#include "platform/carried.h"
#include "platform/programfolder.h"

namespace app {

QString programFolder()
{
    return QString::fromStdString(platform::programFolder());
}

QString programFolderFile(const QString& name)
{
    const std::string folder = platform::programFolder();
    if (const auto found = platform::findFileNoCase(folder, name.toStdString()))
        return QString::fromStdString(*found);
    return QString::fromStdString(folder) + QLatin1Char('/') + name;
}

void writeCarriedProgram(const QString& fileName, const QString& resourceName)
{
    // At a site that ran before the file is there: the resource is not even read.
    const std::string folder = platform::programFolder();
    if (platform::findFileNoCase(folder, fileName.toStdString()))
        return;
    const QByteArray bytes = carriedResource(resourceName);
    platform::writeCarriedFile(folder, fileName.toStdString(),
                               std::string_view(bytes.constData(), std::size_t(bytes.size())), true);
}

QString programFolderRefusal()
{
    const QString folder = programFolder();
    return folder.contains(QLatin1Char('"')) ? app::texts::quoteInProgramFolder().arg(folder) : QString();
}

} // namespace app
