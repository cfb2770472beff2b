#pragma once

#include "ModuleFiles.h"

#include <QString>

// The updater cannot replace its own running program file, so a new one waits in TEMP and a script moves it
// over the old one at the user's next logon.

// The Windows batch, five lines ended by CR LF; paths in Windows form (folder without trailing separator).
QString guncelBatText(const QString& programFolder, const QString& updaterModuleName);

// The same steps as a POSIX shell script, paths quoted for the shell: the new program file is moved over the
// running one (file names there need not match the module name's letter case), but only when its SHA-256 is
// `digest`, the one recorded when it was scheduled.
QString guncelShText(const QString& runningProgramFile, const QString& newProgramFile, const QString& digest);

// Writes the script of this platform into the program folder (replacing an earlier one) and returns its path.
// Raises app::Error when it cannot be written.
QString writeReplacementScript(const QString& programFolder, const QString& updaterModuleName,
                               const QString& newProgramFile, const QString& digest);

// The new updater's version is recorded as installed only once it really runs: scheduling leaves the version
// and the digest of the new program file in a record beside the script (raises app::Error when it cannot be
// written).
void writePendingReplacement(const QString& programFolder, const QString& version, const QString& digest);

// At start-up: when the running program file is the scheduled one, records its version in the ini file and
// drops the record (true); a record whose replacement can no longer happen is dropped, so the ini's old
// version offers the update again.
bool settlePendingReplacement(const QString& programFolder, const QString& iniFile,
                              const QString& moduleName);

// The version waiting for the next logon, while the entry is still scheduled and `newProgramFile` is exactly
// the scheduled file; empty otherwise.
QString pendingUpdaterVersion(const QString& programFolder, const QString& newProgramFile);

// The one-shot entry that runs the script at the next logon, named after the running program file.
void scheduleReplacementAtNextLogon(const QString& scriptPath);
QString replacementEntryName();
