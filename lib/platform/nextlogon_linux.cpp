#include "platform/nextlogon.h"

#include "platform/atomicfile.h"
#include "platform/error.h"

#include <cstdlib>
#include <string_view>

#include <pwd.h>
#include <unistd.h>

namespace platform {

namespace {

std::string configFolder()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && config[0] == '/')
        return config;
    const char* home = std::getenv("HOME");
    if (home && *home)
        return std::string(home) + "/.config";
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir)
        return std::string(entry->pw_dir) + "/.config";
    throw Error("Cannot find the autostart folder: neither XDG_CONFIG_HOME nor HOME is set");
}

// One argument of an Exec key: quoted when it holds a reserved character, with ", `, $ and \ escaped
// inside the quotes; a literal % is written %% wherever it stands.
std::string execArgument(std::string_view argument)
{
    constexpr std::string_view reserved = " \t\n\"'\\><~|&;$*?#()`";
    std::string out;
    const bool quote = argument.empty() || argument.find_first_of(reserved) != std::string_view::npos;
    if (quote)
        out += '"';
    for (const char c : argument) {
        if (quote && (c == '"' || c == '`' || c == '$' || c == '\\'))
            out += '\\';
        out += c;
        if (c == '%')
            out += '%';
    }
    if (quote)
        out += '"';
    return out;
}

// The escapes of a desktop entry's string values.
std::string entryValue(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
    if (!out.empty() && out.front() == ' ')
        out.replace(0, 1, "\\s");
    return out;
}

void checkEntryName(const std::string& entryName)
{
    if (entryName.empty() || entryName == "." || entryName == ".." ||
        entryName.find('/') != std::string::npos)
        throw Error("Invalid name for a next-logon entry: \"" + entryName + "\"");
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
        throw Error("The script to run at the next logon needs an absolute path: \"" + scriptPath + "\"");
    const std::string entryPath = nextLogonEntryPath(entryName);

    // The paths reach the shell as positional parameters, never as part of its code.
    const std::string exec = execArgument("/bin/sh") + " " + execArgument("-c") + " " +
                             execArgument("rm -f -- \"$0\"; exec /bin/sh \"$1\"") + " " +
                             execArgument(entryPath) + " " + execArgument(scriptPath);
    std::string entry = "[Desktop Entry]\nType=Application\n";
    entry += "Name=" + entryValue(entryName) + "\n";
    entry += "Exec=" + entryValue(exec) + "\n";
    entry += "NoDisplay=true\nX-GNOME-Autostart-enabled=true\n";

    createFolders(entryPath.substr(0, entryPath.rfind('/')));
    writeFileAtomically(entryPath, entry, 0644, ExistingFile::Replace);
}

} // namespace platform
