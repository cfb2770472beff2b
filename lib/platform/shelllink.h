#pragma once

#include <optional>
#include <string>

namespace platform {

// What a shell link holds: the program it starts, its arguments, its description (shown as its name) and the
// folder the program starts in.
struct ShellLink
{
    std::string target;
    std::string arguments;
    std::string description;
    std::string workingFolder;
};

// A shell link here is a freedesktop desktop entry (a launcher of type Application), so that the desktop and
// the applications menu show it. The text of the entry for the link.
std::string desktopEntryText(const ShellLink& link);

// Writes the link's desktop entry to linkPath (replaced atomically, mode 0755: desktops start only launchers
// that are executable). The folder must exist. Throws Error.
void saveShellLink(const ShellLink& link, const std::string& linkPath);

// The file name of a link with this name.
std::string shellLinkFileName(const std::string& name);

// The folder of the user's own that stands for one of the shell folders Windows names under
// HKEY_CURRENT_USER\...\Explorer\Shell Folders ("Desktop", "Programs", "Start Menu"), from the XDG user
// folders: XDG_DESKTOP_DIR of $XDG_CONFIG_HOME/user-dirs.dirs (else $HOME/Desktop) and
// $XDG_DATA_HOME/applications (else $HOME/.local/share/applications) for both menu folders. Nothing for a
// name with no counterpart here (SendTo and the others) or when no home folder is known.
std::optional<std::string> userShellFolder(const std::string& valueName);

// The folder a user-dirs.dirs text gives for a key (XDG_DESKTOP_DIR, ...): "$HOME/…" or an absolute path in
// double quotes; nothing when the key is missing or its value is neither.
std::optional<std::string> userDirsValue(const std::string& text, const std::string& key,
                                         const std::string& home);

} // namespace platform
