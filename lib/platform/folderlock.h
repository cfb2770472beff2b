#pragma once

#include <optional>
#include <string>

namespace platform {

// An exclusive lock on a folder for as long as the object lives: the folder itself and its lock file held
// with flock, so it ends with the process however the process ends, and it holds between users (a user who
// may only read the folder can still take it). A lock file that is not an ordinary file (a folder, a link) is
// left alone; the folder's own lock still excludes.
class FolderLock
{
public:
    // Takes the lock on `folder` and its file `lockFileName` without waiting: nothing when another holds
    // either. Throws Error when neither the folder nor the lock file can be opened.
    static std::optional<FolderLock> tryLock(const std::string& folder, const std::string& lockFileName);

    FolderLock(FolderLock&& other) noexcept;
    FolderLock& operator=(FolderLock&& other) noexcept;
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    ~FolderLock();

private:
    FolderLock(int folderFd, int fileFd) : m_folderFd(folderFd), m_fileFd(fileFd) {}
    void release() noexcept;
    int m_folderFd = -1;
    int m_fileFd = -1;
};

} // namespace platform
