#pragma once

#include <string>

namespace platform {

// What the next-logon entry runs: a Windows batch file, or a POSIX shell script (this platform).
enum class LogonScript
{
    Batch,
    Shell
};
LogonScript logonScriptKind();

// Runs `scriptPath` (an absolute path) once, with /bin/sh, when the user next logs on to the desktop:
// a one-shot XDG autostart entry named `entryName` that removes itself before the script starts, so the
// script never runs twice even when it ends the session. Scheduling the same name again replaces the
// entry. Throws Error when the entry cannot be written.
void scheduleAtNextLogon(const std::string& entryName, const std::string& scriptPath);

// $XDG_CONFIG_HOME/autostart/<entryName>.desktop (~/.config when XDG_CONFIG_HOME is not set).
std::string nextLogonEntryPath(const std::string& entryName);

} // namespace platform
