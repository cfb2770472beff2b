#include "ModuleFiles.h"

#include "HttpModule.h"
#include "Texts.h"

#include "app/Error.h"
#include "app/ProgramFolder.h"
#include "app/SiteSettings.h"
#include "platform/atomicfile.h"
#include "platform/error.h"
#include "platform/programfolder.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cstdlib>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

const QString stagingPrefix = u".kurulum-"_s;

QString systemText(const platform::Error& e)
{
    return QString::fromStdString(e.what());
}

} // namespace

StagingFolder::StagingFolder(const QString& programFolder)
{
    QByteArray pattern = QFile::encodeName(programFolder + u'/' + stagingPrefix + u"XXXXXX"_s);
    if (!::mkdtemp(pattern.data()))
        throw app::Error(texts::stagingNotCreated().arg(
            programFolder, QString::fromStdString(platform::systemMessage(errno))));
    m_path = QFile::decodeName(pattern);
}

StagingFolder::~StagingFolder()
{
    QDir(m_path).removeRecursively(); // whatever stays is removed by the next installation
}

void removeStaleStagingFolders(const QString& programFolder)
{
    const QDir folder(programFolder);
    for (const QString& name :
         folder.entryList({stagingPrefix + u"??????"_s}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot))
        QDir(folder.filePath(name)).removeRecursively();
}

QString runningProgramFile()
{
    return app::programFolder() + u'/' + QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}

QStringList siteOwnFiles(const QString& productIniFile)
{
    return {productIniFile,         app::SiteSettings::fileName(),
            u"wget.exe"_s,          u"wget.ini"_s,
            u"unrar.exe"_s,         u"Guncel.sh"_s,
            u"Guncel.bat"_s,        u"Guncel.pending"_s,
            u".GuncelVelka.lock"_s, httpModuleFileName()};
}

QStringList updaterOwnFiles(const QString& productIniFile, const QString& updaterModuleName,
                            bool updaterModule)
{
    QStringList names = siteOwnFiles(productIniFile);
    names << u"TEMP/"_s + updaterModuleName + u".exe"_s;
    // The updater's own module brings the new program file, which only the checked self-replacement moves.
    if (!updaterModule)
        names << updaterModuleName + u".exe"_s << QFileInfo(runningProgramFile()).fileName();
    return names;
}

namespace {

QString topLevelEntryNamed(const QString& folder, const QStringList& names)
{
    const QStringList entries =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : entries)
        for (const QString& name : names)
            if (platform::equalsNoCase(entry.toStdString(), name.toStdString()))
                return entry;
    return {};
}

} // namespace

QString entryReplacingSiteFile(const QString& staging, const QStringList& names)
{
    QStringList topLevel;
    for (const QString& name : names)
        if (!name.contains(u'/'))
            topLevel.append(name);
    if (const QString entry = topLevelEntryNamed(staging, topLevel); !entry.isEmpty())
        return entry;
    // A name with a folder in it is looked for in that folder of the archive.
    try {
        for (const QString& name : names) {
            const qsizetype slash = name.indexOf(u'/');
            if (slash < 0)
                continue;
            const auto folder =
                platform::findFileNoCase(staging.toStdString(), name.left(slash).toStdString());
            if (!folder)
                continue;
            const QString inside =
                entryReplacingSiteFile(QString::fromStdString(*folder), {name.mid(slash + 1)});
            if (!inside.isEmpty())
                return QDir(staging).relativeFilePath(QString::fromStdString(*folder) + u'/' + inside);
        }
    } catch (const platform::Error& e) {
        throw app::Error(systemText(e));
    }
    return {};
}

QString moduleProgramFile(const QString& folder, const QString& moduleName)
{
    const auto found = platform::findFileNoCase(folder.toStdString(), (moduleName + u".exe"_s).toStdString());
    return found ? QString::fromStdString(*found) : QString();
}

void makeProgramFileRunnable(const QString& path)
{
    try {
        platform::addExecutePermission(path.toStdString());
    } catch (const platform::Error&) {
        throw app::Error(texts::notMadeRunnable().arg(path));
    }
}

void placeStagedFiles(const QString& staging, const QString& target)
{
    // Folders first (parents before children), then the files, each on disk before it takes its place.
    std::vector<QString> files;
    QDirIterator it(staging, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    const QDir from(staging);
    QStringList folders;
    while (it.hasNext()) {
        const QFileInfo entry = it.nextFileInfo();
        const QString relative = from.relativeFilePath(entry.filePath());
        if (entry.isSymLink())
            throw app::Error(texts::linkNotInstalled().arg(relative));
        if (entry.isDir())
            folders.append(relative);
        else
            files.push_back(relative);
    }
    folders.sort(); // a parent sorts before what it holds
    try {
        for (const QString& folder : folders)
            platform::createFolders((target + u'/' + folder).toStdString());
        for (const QString& file : files)
            platform::syncFile((staging + u'/' + file).toStdString());
        for (const QString& file : files)
            platform::moveIntoPlace((staging + u'/' + file).toStdString(),
                                    (target + u'/' + file).toStdString());
    } catch (const platform::Error& e) {
        throw app::Error(systemText(e));
    }
}

QString fileDigest(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return {};
    return QString::fromLatin1(hash.result().toHex());
}
