#include "platform/nextlogon.h"

#include "platform/atomicfile.h"
#include "platform/desktopentry_linux.h"
#include "platform/error.h"
#include "platform/texts.h"

namespace platform {

namespace {

namespace desktop = linux_desktop;

std::string configFolder()
{
    std::string config = desktop::baseFolder("XDG_CONFIG_HOME", ".config");
    if (config.empty())
        throw Error(texts::autostartFolderNotFound());
    return config;
}

void checkEntryName(const std::string& entryName)
{
    if (entryName.empty() || entryName == "." || entryName == ".." ||
        entryName.find('/') != std::string::npos)
        throw Error(texts::nextLogonEntryNameInvalid(entryName));
}

} // namespace

std::string nextLogonEntryPath(const std::string& entryName)
{
    checkEntryName(entryName);
    return configFolder() + "/autostart/" + entryName + ".desktop";
}

void scheduleAtNextLogon(const std::string& entryName, const std::string& scriptPath)
{
    if (scriptPath.empty() || scriptPath.front() != '/')
        throw Error(texts::nextLogonScriptNotAbsolute(scriptPath));
    const std::string entryPath = nextLogonEntryPath(entryName);

    // The paths reach the shell as positional parameters, never as part of its code.
    const std::string exec = desktop::execWord("/bin/sh") + " " + desktop::execWord("-c") + " " +
                             desktop::execWord("rm -f -- \"$0\"; exec /bin/sh \"$1\"") + " " +
                             desktop::execWord(entryPath) + " " + desktop::execWord(scriptPath);
    std::string entry = "[Desktop Entry]\nType=Application\n";
    entry += "Name=" + desktop::entryValue(entryName) + "\n";
    entry += "Exec=" + desktop::entryValue(exec) + "\n";
    entry += "NoDisplay=true\nX-GNOME-Autostart-enabled=true\n";

    createFolders(entryPath.substr(0, entryPath.rfind('/')));
    writeFileAtomically(entryPath, entry, 0644, ExistingFile::Replace);
}

LogonScript logonScriptKind()
{
    return LogonScript::Shell;
}

} // namespace platform
