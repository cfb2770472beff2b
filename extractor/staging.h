#pragma once

// The staging folder inside the target folder (one file system, so that every file is renamed into place),
// and the move of its files over the installed ones: all of them or none.

#include <set>
#include <string>
#include <vector>

namespace unrar {

inline const std::string stagingPrefix = ".unrar-";

class Staging
{
public:
    // Removes what a run that was cut off left behind (only one extraction runs at a time) and makes a
    // fresh staging folder. Throws std::system_error.
    explicit Staging(const std::string& folder);
    ~Staging();
    Staging(const Staging&) = delete;
    Staging& operator=(const Staging&) = delete;

    // Opens a new file at `path` below the staging folder, making its folders (each once). Throws
    // std::system_error.
    int createFile(const std::string& path);
    // Makes the folder `path` below the staging folder and its parents, each once. Throws std::system_error.
    void makeFolder(const std::string& path);
    // Puts the staged files on disk before any of them replaces an installed one. Throws std::system_error.
    void sync(const std::vector<std::string>& files) const;

    // Moves every staged file over its place below the target folder, making the folders it needs. Either
    // all of them are in place, or (when one cannot be) every one placed before it is put back and every
    // folder made is removed, and the message says why. The renames are on disk before it returns.
    std::string place(const std::vector<std::string>& files, const std::vector<std::string>& folders);

private:
    // After the renames: the folders whose entries changed, each once, or the whole file system.
    void syncPlaced(const std::vector<std::string>& files, const std::vector<std::string>& made) const;

    std::string m_folder;
    std::string m_path;
    std::set<std::string> m_made;
};

} // namespace unrar
