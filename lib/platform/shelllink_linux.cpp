#include "platform/shelllink.h"

#include "platform/atomicfile.h"
#include "platform/cmdline.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include <pwd.h>
#include <unistd.h>

namespace platform {

namespace {

// A value of type string or localestring: backslashes and control characters escaped, the rest as it is.
std::string escapeValue(const std::string& text)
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
    return out;
}

// One word of the Exec key, always quoted: inside the quotes ", `, $ and \ take a backslash, and a % is
// doubled so that it is no field code.
std::string quoteExecWord(const std::string& word)
{
    std::string out = "\"";
    for (const char c : word) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            out += '\\';
        if (c == '%')
            out += '%';
        out += c;
    }
    return out + '"';
}

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string homeFolder()
{
    std::string home = environment("HOME");
    if (home.empty()) {
        if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir)
            home = entry->pw_dir;
    }
    return home;
}

// An XDG base folder: the variable when it holds an absolute path, else the fallback under the home folder.
std::string baseFolder(const char* variable, const std::string& home, const std::string& fallback)
{
    if (std::string value = environment(variable); !value.empty() && value.front() == '/')
        return value;
    return home + "/" + fallback;
}

} // namespace

std::string desktopEntryText(const ShellLink& link)
{
    std::string exec = quoteExecWord(link.target);
    // The arguments are a Windows command line's tail: split as the program would have split them.
    const std::vector<std::string> words = splitWindowsCommandLine("x " + link.arguments);
    for (size_t i = 1; i < words.size(); ++i)
        exec += " " + quoteExecWord(words[i]);
    std::string text = "[Desktop Entry]\n"
                       "Type=Application\n"
                       "Version=1.0\n";
    // The description is the name the desktop shows; a comment of the same text would only repeat it.
    text += "Name=" + escapeValue(link.description) + "\n";
    text += "Exec=" + escapeValue(exec) + "\n";
    if (!link.workingFolder.empty())
        text += "Path=" + escapeValue(link.workingFolder) + "\n";
    text += "Terminal=false\n";
    return text;
}

void saveShellLink(const ShellLink& link, const std::string& linkPath)
{
    writeFileAtomically(linkPath, desktopEntryText(link), 0755, ExistingFile::Replace);
}

std::string shellLinkFileName(const std::string& name)
{
    return name + ".desktop";
}

std::optional<std::string> userDirsValue(const std::string& text, const std::string& key,
                                         const std::string& home)
{
    std::istringstream lines(text);
    std::string line;
    std::optional<std::string> found;
    while (std::getline(lines, line)) {
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#' || line.compare(start, key.size(), key) != 0)
            continue;
        std::string rest = line.substr(start + key.size());
        if (rest.size() < 3 || rest[0] != '=' || rest[1] != '"')
            continue;
        const size_t close = rest.rfind('"');
        if (close <= 1)
            continue;
        std::string value = rest.substr(2, close - 2);
        if (value.starts_with("$HOME"))
            value = home + value.substr(5);
        else if (!value.starts_with('/'))
            continue;
        found = value; // the last line of the key counts, as the shell that reads the file would have it
    }
    return found;
}

std::optional<std::string> userShellFolder(const std::string& valueName)
{
    const std::string home = homeFolder();
    if (home.empty())
        return std::nullopt;
    if (valueName == "Desktop") {
        std::ifstream file(baseFolder("XDG_CONFIG_HOME", home, ".config") + "/user-dirs.dirs");
        std::stringstream content;
        content << file.rdbuf();
        // A desktop folder set to the home folder itself means "no desktop"; the usual one is taken then.
        if (std::optional<std::string> desktop = userDirsValue(content.str(), "XDG_DESKTOP_DIR", home);
            desktop && *desktop != home && *desktop != home + "/")
            return desktop;
        return home + "/Desktop";
    }
    if (valueName == "Programs" || valueName == "Start Menu")
        return baseFolder("XDG_DATA_HOME", home, ".local/share") + "/applications";
    return std::nullopt;
}

} // namespace platform
