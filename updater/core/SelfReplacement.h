#pragma once

#include <QString>

// The updater cannot replace its own running program file, so a new one waits in TEMP and a script moves it
// over the old one at the user's next logon.

// The Windows batch, five lines ended by CR LF; paths in Windows form (folder without trailing separator).
QString guncelBatText(const QString& programFolder, const QString& updaterModuleName);

// The same steps as a POSIX shell script, paths quoted for the shell: the new program file is moved over the
// running one (file names there need not match the module name's letter case).
QString guncelShText(const QString& runningProgramFile, const QString& newProgramFile);

// The running program file as it lies in the program folder.
QString runningProgramFile();

// Writes the script of this platform into the program folder (replacing an earlier one) and returns its path.
// Raises app::Error when it cannot be written.
QString writeReplacementScript(const QString& programFolder, const QString& updaterModuleName,
                               const QString& newProgramFile);

// The one-shot entry that runs the script at the next logon, named after the running program file.
void scheduleReplacementAtNextLogon(const QString& scriptPath);
QString replacementEntryName();
