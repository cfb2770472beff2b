#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace platform {

enum class ExistingFile
{
    Replace, // the new content takes the place of an existing file
    Keep     // an existing file stays as it is and nothing is written
};

// Writes `bytes` to `path` through a temporary file in the same folder, synced and checked for its full size
// before a rename, so that a reader (or a crash, or a full disk) never sees half a file; the temporary file
// is removed on every failure. `mode` is the new file's permission bits. Returns false when `existing` is
// Keep and the file is there already. A failure throws Error with the system's message and the path.
bool writeFileAtomically(const std::string& path, std::string_view bytes, unsigned mode,
                         ExistingFile existing);

// Creates a folder and its missing parents; an existing folder is no error. Throws Error.
void createFolders(const std::string& path);

// Puts the data of an existing file on disk (fsync). Throws Error.
void syncFile(const std::string& path);

// Renames `from` over `to` (one file system) and puts the rename on disk: afterwards `to` is the new file
// or, after a crash, still the old one. Throws Error.
void moveIntoPlace(const std::string& from, const std::string& to);

// Lets everyone who may read the file run it too (adds x where r is set). Throws Error.
void addExecutePermission(const std::string& path);

// The steps at which a test may make the file layer fail, as a full disk or a failing device would.
enum class FileStep
{
    Write, // writing a file's bytes (writeFileAtomically)
    Sync,  // putting an existing file on disk (syncFile)
    Move,  // renaming a file into place (moveIntoPlace)
    Mode   // changing a file's permissions (addExecutePermission)
};

// The hook answers each step with 0 or the errno the step fails with; an empty function removes it.
void setFileFaultForTesting(std::function<int(FileStep step, const std::string& path)> hook);

} // namespace platform
