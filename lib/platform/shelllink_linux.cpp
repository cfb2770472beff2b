#include "platform/shelllink.h"

#include "platform/atomicfile.h"
#include "platform/cmdline.h"
#include "platform/desktopentry_linux.h"

#include <fstream>
#include <sstream>
#include <vector>

namespace platform {

namespace desktop = linux_desktop;

std::string desktopEntryText(const ShellLink& link)
{
    std::string exec = desktop::execWord(link.target);
    // The arguments are a Windows command line's tail: split as the program would have split them.
    const std::vector<std::string> words = splitWindowsCommandLine("x " + link.arguments);
    for (size_t i = 1; i < words.size(); ++i)
        exec += " " + desktop::execWord(words[i]);
    std::string text = "[Desktop Entry]\n"
                       "Type=Application\n"
                       "Version=1.0\n";
    // The description is the name the desktop shows; a comment of the same text would only repeat it.
    text += "Name=" + desktop::entryValue(link.description) + "\n";
    text += "Exec=" + desktop::entryValue(exec) + "\n";
    if (!link.workingFolder.empty())
        text += "Path=" + desktop::entryValue(link.workingFolder) + "\n";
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
    const std::string home = desktop::homeFolder();
    if (home.empty())
        return std::nullopt;
    if (valueName == "Desktop") {
        std::ifstream file(desktop::baseFolder("XDG_CONFIG_HOME", ".config") + "/user-dirs.dirs");
        std::stringstream content;
        content << file.rdbuf();
        // A desktop folder set to the home folder itself means "no desktop"; the usual one is taken then.
        if (std::optional<std::string> desktop = userDirsValue(content.str(), "XDG_DESKTOP_DIR", home);
            desktop && *desktop != home && *desktop != home + "/")
            return desktop;
        return home + "/Desktop";
    }
    if (valueName == "Programs" || valueName == "Start Menu")
        return desktop::baseFolder("XDG_DATA_HOME", ".local/share") + "/applications";
    return std::nullopt;
}

} // namespace platform
