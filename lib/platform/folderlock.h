#pragma once

#include <optional>
#include <string>

namespace platform {

// An exclusive lock on a folder for as long as the object lives: a lock file in the folder held with flock,
// so it ends with the process however the process ends, and it holds between users (a user who may only read
// the lock file can still take it).
class FolderLock
{
public:
    // Takes the lock on `folder` through its file `lockFileName` without waiting: nothing when another
    // holds it. Throws Error when the lock file can be neither opened nor created.
    static std::optional<FolderLock> tryLock(const std::string& folder, const std::string& lockFileName);

    FolderLock(FolderLock&& other) noexcept;
    FolderLock& operator=(FolderLock&& other) noexcept;
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    ~FolderLock();

private:
    explicit FolderLock(int fd) : m_fd(fd) {}
    int m_fd = -1;
};

} // namespace platform
