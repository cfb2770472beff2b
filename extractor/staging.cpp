#include "staging.h"

#include "messages.h"

#include "platform/error.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace unrar {

namespace {

std::string parentOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Swaps two names at once; the way to replace a file and keep the old one for putting it back.
bool exchange(const std::string& a, const std::string& b)
{
    return ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0;
}

struct Placed
{
    std::string target;
    std::string staged;
    bool replaced; // the old file waits at `staged`
};

} // namespace

Staging::Staging(const std::string& folder) : m_folder(folder)
{
    std::error_code ignored;
    for (const auto& item : std::filesystem::directory_iterator(folder, ignored)) {
        const std::string name = item.path().filename().string();
        if (name.size() == stagingPrefix.size() + 6 && name.starts_with(stagingPrefix) &&
            item.is_directory(ignored) && !item.is_symlink(ignored))
            std::filesystem::remove_all(item.path(), ignored); // what stays is removed next time
    }
    std::string pattern = folder + "/" + stagingPrefix + "XXXXXX";
    if (!::mkdtemp(pattern.data()))
        throw std::system_error(errno, std::generic_category());
    m_path = pattern;
}

Staging::~Staging()
{
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored); // what stays is removed by the next run
}

void Staging::makeFolder(const std::string& path)
{
    if (path.empty() || m_made.contains(path))
        return;
    makeFolder(parentOf(path));
    if (::mkdir((m_path + "/" + path).c_str(), 0777) != 0)
        throw std::system_error(errno, std::generic_category());
    m_made.insert(path);
}

int Staging::createFile(const std::string& path)
{
    makeFolder(parentOf(path));
    const int fd =
        ::open((m_path + "/" + path).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0)
        throw std::system_error(errno, std::generic_category());
    return fd;
}

namespace {

// An fsync costs a journal commit (about 3 ms on the development machine: 64 s for 20 000 tiny files), the
// file system's one sync about 1 s whatever it holds, other programs' unwritten data included: each file on
// its own up to this many files, the file system's sync beyond.
constexpr std::size_t fewFiles = 256;

void syncPath(const std::string& path, int flags)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | flags);
    if (fd < 0)
        throw std::system_error(errno, std::generic_category());
    const int result = ::fsync(fd);
    const int error = errno;
    ::close(fd);
    if (result != 0)
        throw std::system_error(error, std::generic_category());
}

void syncFileSystem(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        throw std::system_error(errno, std::generic_category());
    const int result = ::syncfs(fd);
    const int error = errno;
    ::close(fd);
    if (result != 0)
        throw std::system_error(error, std::generic_category());
}

} // namespace

void Staging::sync(const std::vector<std::string>& files) const
{
    if (files.size() > fewFiles) {
        syncFileSystem(m_path);
        return;
    }
    for (const std::string& file : files)
        syncPath(m_path + "/" + file, 0);
}

void Staging::syncPlaced(const std::vector<std::string>& files, const std::vector<std::string>& made) const
{
    if (files.size() > fewFiles) {
        syncFileSystem(m_folder);
        return;
    }
    std::set<std::string> folders;
    for (const std::string& file : files)
        folders.insert(parentOf(m_folder + "/" + file));
    for (const std::string& folder : made)
        folders.insert(parentOf(folder));
    for (const std::string& folder : folders)
        syncPath(folder, O_DIRECTORY);
}

std::string Staging::place(const std::vector<std::string>& files, const std::vector<std::string>& folders)
{
    // First what is in the way, so that a blocked file is found before any file is replaced.
    for (const std::string& folder : folders) {
        struct stat info
        {
        };
        const std::string target = m_folder + "/" + folder;
        if (::stat(target.c_str(), &info) == 0 && !S_ISDIR(info.st_mode))
            return text::fileInTheWay + folder;
    }
    for (const std::string& file : files) {
        struct stat info
        {
        };
        if (::lstat((m_folder + "/" + file).c_str(), &info) == 0 && S_ISDIR(info.st_mode))
            return text::folderInTheWay + file;
    }

    std::vector<std::string> made;
    std::vector<Placed> placed;
    std::string failure;
    for (const std::string& folder : folders) {
        const std::string target = m_folder + "/" + folder;
        if (::mkdir(target.c_str(), 0777) == 0)
            made.push_back(target);
        else if (errno != EEXIST) {
            failure = text::targetFolder + folder + " (" + platform::systemMessage(errno) + ")";
            break;
        }
    }
    for (std::size_t i = 0; failure.empty() && i < files.size(); ++i) {
        const std::string target = m_folder + "/" + files[i];
        const std::string staged = m_path + "/" + files[i];
        struct stat info
        {
        };
        const bool existing = ::lstat(target.c_str(), &info) == 0;
        if (existing && exchange(staged, target)) {
            placed.push_back({target, staged, true});
        } else if (!existing && ::rename(staged.c_str(), target.c_str()) == 0) {
            placed.push_back({target, staged, false});
        } else {
            failure = files[i] + ": " + platform::systemMessage(errno);
        }
    }
    if (failure.empty()) {
        try {
            syncPlaced(files, made);
            return {};
        } catch (const std::system_error& e) {
            failure = text::notSynced + platform::systemMessage(e.code().value());
        }
    }
    // Back as it was: each old file where it stood, the new ones and the folders made for them gone.
    for (auto it = placed.rbegin(); it != placed.rend(); ++it) {
        if (it->replaced)
            exchange(it->staged, it->target);
        else
            ::rename(it->target.c_str(), it->staged.c_str());
    }
    for (auto it = made.rbegin(); it != made.rend(); ++it)
        ::rmdir(it->c_str());
    try {
        syncPlaced(files, made);
    } catch (const std::system_error&) {
        // Nothing more can be done: the message below already says the files were not placed.
    }
    return failure;
}

} // namespace unrar
