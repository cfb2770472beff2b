#pragma once

// What the Linux services share about the freedesktop layout: the user's folders and the escapes of desktop
// entries (shell links and next-logon entries are both desktop entries).

#include <string>
#include <string_view>

namespace platform::linux_desktop {

// The variable's value; empty when it is not set.
std::string environment(const char* name);

// HOME, else the user's entry in the password database; empty when neither is known.
std::string homeFolder();

// An XDG base folder: the variable when it holds an absolute path, else fallback under the home folder; empty
// when the variable holds none and the home folder is unknown.
std::string baseFolder(const char* variable, std::string_view fallbackUnderHome);

// A value of type string or localestring: backslashes and control characters escaped, a leading blank kept.
std::string entryValue(std::string_view text);

// One word of an Exec key, always quoted: inside the quotes ", `, $ and \ take a backslash, and a % is
// doubled so that it is no field code. The whole key still goes through entryValue.
std::string execWord(std::string_view word);

} // namespace platform::linux_desktop
