#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform {

// Splits a command line the way the Windows C runtime builds argv: blanks and tabs separate words,
// double quotes group, backslashes count only in front of a quote. The first word, the program,
// follows the simpler rule Windows applies to it: up to the next quote when quoted, else up to a blank.
std::vector<std::string> splitWindowsCommandLine(const std::string& commandLine);

// Finds the program a Windows command line names. A name with a folder part is a path (relative to
// the current folder); a bare name is looked for in programFolder, then the current folder, then each
// PATH entry. Letters are compared without regard to ASCII case, and a name without extension tries
// ".exe" first, then the bare name. Returns the absolute path of the file found.
std::optional<std::string> findProgramLikeWindows(const std::string& name, const std::string& programFolder);

} // namespace platform
