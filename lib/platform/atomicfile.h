#pragma once

#include <string>
#include <string_view>

namespace platform {

enum class ExistingFile
{
    Replace, // the new content takes the place of an existing file
    Keep     // an existing file stays as it is and nothing is written
};

// Writes `bytes` to `path` through a temporary file in the same folder and a rename, so that a reader
// (or a crash) never sees half a file; the temporary file is removed on every failure. `mode` is the
// new file's permission bits. Returns false when `existing` is Keep and the file is there already.
// A failure throws Error with the system's message and the path.
bool writeFileAtomically(const std::string& path, std::string_view bytes, unsigned mode,
                         ExistingFile existing);

// Creates a folder and its missing parents; an existing folder is no error. Throws Error.
void createFolders(const std::string& path);

} // namespace platform
