#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The folder of the running program file, without a trailing separator.
std::string programFolder();

// Tests point the program folder at a temporary folder; an empty string returns to the real one.
void setProgramFolderForTesting(std::string folder);

// Looks up `name` in `folder` the way Windows does: letters compared without regard to (ASCII) case.
// Returns the path of the existing entry with its stored spelling (an exact match is preferred), or
// nothing when the folder holds no such entry or does not exist. A folder that exists but cannot be
// listed throws Error.
std::optional<std::string> findFileNoCase(const std::string& folder, const std::string& name);

// The system's temporary folder ($TMPDIR, else /tmp), without a trailing separator.
std::string systemTempFolder();

// Tests point the temporary folder elsewhere; an empty string returns to the real one.
void setSystemTempFolderForTesting(std::string folder);

// This run's own temporary folder inside the system one ("velka-" and six random characters, mode 0700,
// made with mkdtemp), so that no two runs, users or program folders ever share a file there; removed with
// its content when the program ends. A folder that is no longer this user's private one (changed owner or
// mode, replaced by a link) is never used again: a fresh one is made. Raises Error when none can be made.
std::string runTempFolder();

// ASCII-only case folding: under a Turkish locale a general conversion would turn i/I into İ/ı.
bool equalsNoCase(std::string_view a, std::string_view b);

} // namespace platform
