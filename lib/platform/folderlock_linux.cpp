#include "platform/folderlock.h"

#include "platform/error.h"
#include "platform/texts.h"

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// LOCK_EX | LOCK_NB on fd: 0 when taken, else the errno (EWOULDBLOCK when another holds it).
int lockWithoutWaiting(int fd)
{
    int result;
    do {
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    return result == 0 ? 0 : errno;
}

// The lock file when it is an ordinary file of the folder; -1 when it is a link, a folder or anything else,
// or cannot be opened. A link is never followed, and nothing is ever written into the file.
int openLockFile(const std::string& path)
{
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0666);
    if (fd < 0 && (errno == EACCES || errno == EROFS))
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return -1;
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

std::optional<FolderLock> FolderLock::tryLock(const std::string& folder, const std::string& lockFileName)
{
    const std::string path = folder + "/" + lockFileName;
    // The folder itself is locked first: whatever its lock file has been turned into (a folder, a link to a
    // file elsewhere), that lock cannot be side-stepped. The lock file is held besides, for a run that only
    // knows the file. It stays in place: removing it would let a second run lock a new file while the first
    // holds the old one.
    int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        const int error = lockWithoutWaiting(folderFd);
        if (error != 0) {
            ::close(folderFd);
            if (error == EWOULDBLOCK)
                return std::nullopt;
            folderFd = -1;
        }
    }
    const int fileFd = openLockFile(path);
    if (fileFd >= 0) {
        const int error = lockWithoutWaiting(fileFd);
        if (error != 0) {
            ::close(fileFd);
            if (folderFd >= 0)
                ::close(folderFd);
            if (error == EWOULDBLOCK)
                return std::nullopt;
            throw Error(texts::fileNotLocked(path) + systemMessage(error));
        }
    }
    if (folderFd < 0 && fileFd < 0)
        throw Error(texts::lockFileNotOpened(path) + systemMessage(errno));
    return FolderLock(folderFd, fileFd);
}

FolderLock::FolderLock(FolderLock&& other) noexcept
    : m_folderFd(std::exchange(other.m_folderFd, -1)), m_fileFd(std::exchange(other.m_fileFd, -1))
{}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept
{
    if (this != &other) {
        release();
        m_folderFd = std::exchange(other.m_folderFd, -1);
        m_fileFd = std::exchange(other.m_fileFd, -1);
    }
    return *this;
}

FolderLock::~FolderLock()
{
    release();
}

void FolderLock::release() noexcept
{
    // Closing the last descriptor releases each lock.
    if (m_fileFd >= 0)
        ::close(std::exchange(m_fileFd, -1));
    if (m_folderFd >= 0)
        ::close(std::exchange(m_folderFd, -1));
}

} // namespace platform
