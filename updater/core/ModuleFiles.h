#pragma once

#include <QString>
#include <QStringList>

// How a module's files reach the program folder: the extractor unpacks the archive into a folder of this
// installation's own beside the installed files, and only a whole, checked module is moved from there into
// place, each file synced and then renamed over the installed one. A full disk, a kill or a refused entry
// leaves every installed file either as it was or replaced whole.

// The extraction folder of one module, inside the program folder (one file system, so every move is a
// rename). Removed with everything left in it when it goes.
class StagingFolder
{
public:
    // Raises app::Error when the folder cannot be made.
    explicit StagingFolder(const QString& programFolder);
    ~StagingFolder();
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;

    const QString& path() const { return m_path; }

private:
    QString m_path;
};

// Removes what an installation that was cut off left behind. Only one updater runs in a program folder, so
// every such folder is a leftover.
void removeStaleStagingFolders(const QString& programFolder);

// The running program file as it lies in the program folder.
QString runningProgramFile();

// The files in the program folder no module archive may replace: the product ini, the site settings file,
// the carried downloader with its configuration (read at every download, the wizard's too) and the extractor,
// the updater's self-replacement script and record, the folder's lock, and the network module the updater
// loads.
QStringList siteOwnFiles(const QString& productIniFile);

// Those and the updater's own program files: the new one waiting in TEMP and, unless the archive is the
// updater's own module's (`updaterModule`), the running one under its own name and the module's. The
// updater's module brings its new program file, which only the checked self-replacement moves.
QStringList updaterOwnFiles(const QString& productIniFile, const QString& updaterModuleName,
                            bool updaterModule);

// The first unpacked entry that bears one of `names` (letters compared without regard to case), as a path
// relative to `staging`; empty when there is none. A name with a '/' lies in that folder of the program
// folder. Raises app::Error when a folder of the unpacked files cannot be listed.
QString entryReplacingSiteFile(const QString& staging, const QStringList& names);

// Archives made on Windows carry no execute bit: without it no installed module could start. Raises
// app::Error when the permission cannot be set.
void makeProgramFileRunnable(const QString& path);

// The module's program file (NAME.exe, letters compared without regard to case) in the folder; empty when it
// is not there.
QString moduleProgramFile(const QString& folder, const QString& moduleName);

// Moves every unpacked file from `staging` to the same place under `target`, creating folders as needed. Each
// file's data is put on disk before it replaces the installed one. Raises app::Error with the reason at the
// first file that cannot be placed.
void placeStagedFiles(const QString& staging, const QString& target);

// SHA-256 of a file, in lower-case hex; empty when the file cannot be read.
QString fileDigest(const QString& path);
