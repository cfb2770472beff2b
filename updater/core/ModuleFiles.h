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

// The site's own files in the program folder, which no module archive may replace: the product ini, the site
// settings file, the carried downloader and extractor.
QStringList siteOwnFiles(const QString& productIniFile);

// The first unpacked top-level entry that bears (letters compared without regard to case) one of `names`;
// empty when there is none.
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
