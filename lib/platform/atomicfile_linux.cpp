#include "platform/atomicfile.h"

#include "platform/error.h"
#include "platform/texts.h"

#include <cerrno>
#include <cstdio>
#include <mutex>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

std::mutex faultMutex;
std::function<int(FileStep, const std::string&)> faultHook;

// 0, or the errno a test wants this step to fail with.
int injectedFault(FileStep step, const std::string& path)
{
    std::lock_guard lock(faultMutex);
    return faultHook ? faultHook(step, path) : 0;
}

[[noreturn]] void failCreating(const std::string& path, int errorNumber)
{
    throw Error(texts::fileNotCreated(path) + systemMessage(errorNumber));
}

// Owns the temporary file until it has been moved to its final name.
class TemporaryFile
{
public:
    explicit TemporaryFile(const std::string& finalPath)
    {
        const size_t slash = finalPath.rfind('/');
        const std::string folder = slash == std::string::npos ? std::string(".") : finalPath.substr(0, slash);
        const std::string name = slash == std::string::npos ? finalPath : finalPath.substr(slash + 1);
        std::string pattern = folder + "/." + name + ".XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        m_fd = ::mkstemp(buffer.data());
        if (m_fd < 0)
            failCreating(finalPath, errno);
        m_path = buffer.data();
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        if (!m_path.empty())
            ::unlink(m_path.c_str());
    }

    int fd() const { return m_fd; }
    const std::string& path() const { return m_path; }

    // Closes the descriptor; returns the errno of a failed close, else 0.
    int close()
    {
        const int result = ::close(m_fd);
        m_fd = -1;
        return result == 0 ? 0 : errno;
    }
    // The file now lives under its final name: nothing to remove.
    void release() { m_path.clear(); }

private:
    int m_fd = -1;
    std::string m_path;
};

int writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return 0;
}

// Moves without replacing: renameat2(RENAME_NOREPLACE) where the file system has it, else a hard link,
// which fails just as atomically when the name is taken. Returns 0, EEXIST or another errno.
int moveWithoutReplacing(const std::string& from, const std::string& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return errno;
    if (::link(from.c_str(), to.c_str()) != 0)
        return errno;
    ::unlink(from.c_str());
    return 0;
}

// Makes the rename itself durable: without it a power loss can bring back the old file, or lose a new one.
void syncParentFolder(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    const std::string folder =
        slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return; // the file is in place; only its durability across a power loss is less certain
    ::fsync(fd);
    ::close(fd);
}

} // namespace

bool writeFileAtomically(const std::string& path, std::string_view bytes, unsigned mode,
                         ExistingFile existing)
{
    TemporaryFile temporary(path);
    if (::fchmod(temporary.fd(), static_cast<mode_t>(mode)) != 0)
        failCreating(path, errno);
    if (const int error = injectedFault(FileStep::Write, path))
        failCreating(path, error);
    if (const int error = writeAll(temporary.fd(), bytes))
        failCreating(path, error);
    if (::fsync(temporary.fd()) != 0)
        failCreating(path, errno);
    // What the disk holds now must be the whole content, or the old file stays.
    struct stat written
    {
    };
    if (::fstat(temporary.fd(), &written) != 0)
        failCreating(path, errno);
    if (static_cast<std::size_t>(written.st_size) != bytes.size())
        failCreating(path, EIO);
    if (const int error = temporary.close())
        failCreating(path, error);

    if (existing == ExistingFile::Replace) {
        if (::rename(temporary.path().c_str(), path.c_str()) != 0)
            failCreating(path, errno);
    } else {
        const int error = moveWithoutReplacing(temporary.path(), path);
        if (error == EEXIST)
            return false;
        if (error)
            failCreating(path, error);
    }
    temporary.release();
    syncParentFolder(path);
    return true;
}

void syncFile(const std::string& path)
{
    const auto fail = [&path](int error) { throw Error(texts::fileNotSynced(path) + systemMessage(error)); };
    if (const int error = injectedFault(FileStep::Sync, path))
        fail(error);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        fail(errno);
    const int result = ::fsync(fd);
    const int error = errno;
    ::close(fd);
    if (result != 0)
        fail(error);
}

void moveIntoPlace(const std::string& from, const std::string& to)
{
    int error = injectedFault(FileStep::Move, to);
    if (!error && ::rename(from.c_str(), to.c_str()) != 0)
        error = errno;
    if (error)
        throw Error(texts::fileNotMoved(from, to) + systemMessage(error));
    syncParentFolder(to);
}

void addExecutePermission(const std::string& path)
{
    int error = injectedFault(FileStep::Mode, path);
    struct stat info
    {
    };
    if (!error && ::stat(path.c_str(), &info) != 0)
        error = errno;
    if (!error) {
        mode_t mode = info.st_mode & 07777;
        mode |= S_IXUSR;
        if (mode & S_IRGRP)
            mode |= S_IXGRP;
        if (mode & S_IROTH)
            mode |= S_IXOTH;
        if (::chmod(path.c_str(), mode) != 0)
            error = errno;
    }
    if (error)
        throw Error(texts::fileNotMadeRunnable(path) + systemMessage(error));
}

void setFileFaultForTesting(std::function<int(FileStep step, const std::string& path)> hook)
{
    std::lock_guard lock(faultMutex);
    faultHook = std::move(hook);
}

void createFolders(const std::string& path)
{
    std::string partial;
    size_t position = 0;
    while (position <= path.size()) {
        size_t next = path.find('/', position);
        if (next == std::string::npos)
            next = path.size();
        partial = path.substr(0, next);
        position = next + 1;
        if (partial.empty())
            continue;
        if (::mkdir(partial.c_str(), 0777) != 0 && errno != EEXIST)
            throw Error(texts::folderNotCreated(partial) + systemMessage(errno));
    }
    struct stat info
    {
    };
    if (::stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        throw Error(texts::folderNotCreated(path) + systemMessage(ENOTDIR));
}

} // namespace platform
