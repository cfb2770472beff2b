#include "Installation.h"

#include "Feedback.h"
#include "ModuleFiles.h"
#include "RunState.h"
#include "SelfReplacement.h"
#include "TempArchives.h"
#include "Texts.h"
#include "VersionList.h"
#include "app/ProgramFolder.h"
#include "uGenel.h"

#include "app/Dialogs.h"
#include "app/Error.h"
#include "app/IniFile.h"
#include "platform/atomicfile.h"
#include "platform/error.h"
#include "platform/process.h"
#include "platform/programfolder.h"
#include "platform/system.h"
#include "platform/windows.h"

#include <QFile>

#include <exception>
#include <memory>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// The redirected run with the busy sign up; the child's exit code, -1 when a signal ended it.
int runRedirectedBusy(const QString& CommandLine, const QString& OutputFile, const QString& ErrorText,
                      const QString& WorkingFolder)
{
    const BusyWhile busy;
    return platform::runRedirected(CommandLine.toStdString(), OutputFile.toStdString(),
                                   ErrorText.toStdString(), platform::programFolder(),
                                   WorkingFolder.toStdString());
}

enum class Extraction
{
    Succeeded,
    ReportedErrors, // the extractor ran and did not close with its success word
    Failed          // it could not be run or its output not read; logged already
};

// The extractor runs in the program folder and gets the paths inside it relative to it, so that its command
// line stays within its limit however long the program folder's path is.
QString relativeToFolder(const QString& path, const QString& folder)
{
    const QString prefix = folder + u'/';
    if (path == folder || path == prefix)
        return u"."_s;
    return path.startsWith(prefix) ? path.mid(prefix.size()) : path;
}

Extraction runExtractor(const QString& ModuleName, const QString& TargetFolder, const QString& Command)
{
    try {
        const QString folder = app::programFolder();
        const QString outputFile = QString::fromStdString(platform::runTempFolder()) + u"/unrar.txt"_s;
        QFile::remove(outputFile); // a stale output must never decide this run; a failure here is harmless
        const QString archive = tempArchiveRelativePath(ModuleName);
        const QString target = TargetFolder.isEmpty() ? QString() : relativeToFolder(TargetFolder, folder);
        const QString commandLine =
            u"unrar.exe "_s + Command + u" -y \""_s + archive + u"\" \""_s + target + u"\""_s;
        const int exitCode = runRedirectedBusy(commandLine, outputFile, QString(), folder);
        QFile output(outputFile);
        if (!output.open(QIODevice::ReadOnly))
            throw std::runtime_error(
                texts::fileNotRead().arg(outputFile, app::systemReason(output.errorString())).toStdString());
        const QStringList lines = splitLines(QString::fromUtf8(output.readAll()));
        // Every file line ends in the success word too, and the output reaches the file in blocks: only an
        // extractor that ended by itself with 0 has finished, whatever its last line says.
        const bool closedWithSuccess =
            !lines.isEmpty() && lines.last().contains(texts::successWord(), Qt::CaseSensitive);
        return exitCode == 0 && closedWithSuccess ? Extraction::Succeeded : Extraction::ReportedErrors;
    } catch (const std::exception&) {
        // The caller reports the module in its own words; the reason itself is not shown.
        WriteLog(ModuleName + texts::logExtractFailed());
        return Extraction::Failed;
    }
}

// Unpacks the module's archive into a staging folder beside the installed files and checks what came out;
// returns the staging folder when the module may be installed from it, else nothing (and the reason is
// logged). Only the updater's own module may bring the updater's program file.
std::unique_ptr<StagingFolder> unpackChecked(const QString& moduleName, const QString& folder,
                                             bool updaterModule)
{
    try {
        auto staging = std::make_unique<StagingFolder>(folder);
        switch (runExtractor(moduleName, staging->path(), u"x"_s)) {
        case Extraction::Succeeded:
            break;
        case Extraction::ReportedErrors:
            WriteLog(moduleName + texts::logExtractFailed());
            return nullptr;
        case Extraction::Failed:
            return nullptr;
        }
        const QString refused =
            entryReplacingSiteFile(staging->path(), updaterOwnFiles(edition().ProductIniFile,
                                                                    edition().ModuleNames[0], updaterModule));
        if (!refused.isEmpty()) {
            WriteLog(moduleName + texts::logSiteFileRefused().arg(refused));
            return nullptr;
        }
        return staging;
    } catch (const app::Error& e) {
        WriteLog(moduleName + texts::logNotPlaced().arg(e.message()));
        return nullptr;
    }
}

// Installs one module into the program folder: true only when every one of its files has landed whole.
bool installModule(const QString& moduleName, const QString& folder)
{
    const std::unique_ptr<StagingFolder> staging = unpackChecked(moduleName, folder, false);
    if (!staging)
        return false;
    try {
        if (const QString program = moduleProgramFile(staging->path(), moduleName); !program.isEmpty())
            makeProgramFileRunnable(program);
        placeStagedFiles(staging->path(), folder);
        return true;
    } catch (const app::Error& e) {
        WriteLog(moduleName + texts::logNotPlaced().arg(e.message()));
        return false;
    }
}

// The updater's own module: its new program file is unpacked and checked like any module's, then waits whole
// in TEMP, and the next logon moves exactly that file (known by its digest) over the running one. Its version
// is recorded only once the new program runs. True when the replacement is scheduled.
bool scheduleSelfReplacement(const QString& moduleName, const QString& folder, const QString& version)
{
    const std::unique_ptr<StagingFolder> staging = unpackChecked(moduleName, folder, true);
    if (!staging)
        return false;
    QString script;
    try {
        const QString program = moduleProgramFile(staging->path(), moduleName);
        if (program.isEmpty())
            throw app::Error(texts::programFileMissing().arg(moduleName + u".exe"_s));
        makeProgramFileRunnable(program);
        const QString digest = fileDigest(program);
        const QString newProgram = temporaryFolder() + moduleName + u".exe"_s;
        try {
            platform::syncFile(program.toStdString());
            platform::moveIntoPlace(program.toStdString(), newProgram.toStdString());
        } catch (const platform::Error& e) {
            throw app::Error(QString::fromStdString(e.what()));
        }
        writePendingReplacement(folder, version, digest);
        script = writeReplacementScript(folder, moduleName, newProgram, digest);
    } catch (const app::Error& e) {
        WriteLog(moduleName + texts::logNotPlaced().arg(e.message()));
        return false;
    }
    try {
        scheduleReplacementAtNextLogon(script);
    } catch (const std::exception& e) {
        WriteLog(moduleName + texts::logNotScheduled().arg(QString::fromStdString(e.what())));
        return false;
    }
    return true;
}

} // namespace

bool CreateDOSProcessRedirected(const QString& CommandLine, const QString& OutputFile,
                                const QString& ErrorText, const QString& WorkingFolder)
{
    runRedirectedBusy(CommandLine, OutputFile, ErrorText, WorkingFolder);
    return true;
}

bool TempdenCikart(const QString& ModuleName, const QString& TargetFolder, const QString& Command)
{
    return runExtractor(ModuleName, TargetFolder, Command) == Extraction::Succeeded;
}

void closeProgramOfWindowClass(const QString& WindowClass)
{
    // An empty name must not match unnamed windows.
    if (WindowClass.isEmpty())
        return;
    platform::endProcessOfFirstWindow(WindowClass.toStdString());
}

void IniVersiyonYaz(const QString& ModuleName, const QString& Version)
{
    app::IniFile ini(app::programFolderFile(edition().ProductIniFile));
    ini.writeString(u"SERVER"_s, ModuleName, Version);
}

Installation::Installation(InstallationView& view, ModuleSet modules,
                           std::function<QString(const QString&)> tableVersion)
    : m_view(view), m_modules(std::move(modules)), m_tableVersion(std::move(tableVersion))
{}

void Installation::run()
{
    const EditionRecord& r = edition();
    const ModuleSet& m = m_modules;
    const QString folder = app::programFolder();

    // Every running module but the updater itself is ended first, installed or not.
    for (int i = 1; i < r.ModuleCount; ++i)
        closeProgramOfWindowClass(r.ModuleWindowClasses[i]);

    // Only one updater works in the folder: what an earlier, cut-off installation left is debris.
    removeStaleStagingFolders(folder);
    bool allInstalled = true;
    for (int j = 1; j < m.count(); ++j) {
        if (!m.selected[j])
            continue;
        m_view.showInstalling(m.names[j]);
        const QString version = m_tableVersion(m.names[j]);
        // A module whose files did not all land keeps its old version and is offered again next time.
        if (installModule(m.names[j], folder))
            IniVersiyonYaz(m.names[j], version);
        else
            allInstalled = false;
    }
    m_view.hideInstalling();

    bool selfUpdate = false;
    if (m.count() > 0 && m.selected[0]) {
        m_view.showInstalling(m.names[0]);
        const QString version = m_tableVersion(m.names[0]);
        selfUpdate = scheduleSelfReplacement(m.names[0], folder, version);
        if (!selfUpdate)
            allInstalled = false;
        deleteTempArchive(temporaryFolder(), m.names[0]);
        m_view.hideInstalling();
    }

    if (m.count() > 1 && m.selected[1] && runState() != 0)
        platform::startDetached((m.names[1] + u".exe"_s + u" 1"_s).toStdString(), folder.toStdString());

    // A module that failed is never reported as installed, nor one whose archive could not be stored (it is
    // not newer in its table, so it was not even tried): the log says which and why.
    if (allInstalled && !storeFailed())
        app::information(texts::installed());
    else
        app::warning(texts::installIncomplete());
    // A restart helps only when a new updater waits for it.
    if (selfUpdate && app::confirmYesNo(texts::restartQuestion()) == app::DialogButton::Yes) {
        try {
            platform::restartComputer();
        } catch (const std::exception& e) {
            // A refused restart leaves the replacement for the next logon; the installation itself is done.
            app::showError(QString::fromStdString(e.what()));
        }
    }
    setRunState(-1);
}
