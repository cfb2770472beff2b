#include "platform/programfolder.h"

#include "platform/error.h"
#include "platform/texts.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string_view>

#include <dirent.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

std::mutex overrideMutex;
std::string programFolderOverride;
std::string tempFolderOverride;

std::string withoutTrailingSeparators(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string runningProgramFile()
{
    std::string buffer(256, '\0');
    for (;;) {
        const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0)
            throw Error(texts::runningProgramNotFound() + systemMessage(errno));
        if (static_cast<size_t>(length) < buffer.size()) {
            buffer.resize(static_cast<size_t>(length));
            return buffer;
        }
        buffer.resize(buffer.size() * 2);
    }
}

char foldAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

struct DirCloser
{
    void operator()(DIR* dir) const { ::closedir(dir); }
};

} // namespace

bool equalsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (foldAscii(a[i]) != foldAscii(b[i]))
            return false;
    }
    return true;
}

std::string programFolder()
{
    {
        std::lock_guard lock(overrideMutex);
        if (!programFolderOverride.empty())
            return programFolderOverride;
    }
    const std::string file = runningProgramFile();
    const size_t slash = file.rfind('/');
    if (slash == std::string::npos)
        throw Error(texts::runningProgramFolderNotFound(file));
    return slash == 0 ? std::string("/") : file.substr(0, slash);
}

void setProgramFolderForTesting(std::string folder)
{
    std::lock_guard lock(overrideMutex);
    programFolderOverride = withoutTrailingSeparators(std::move(folder));
}

std::optional<std::string> findFileNoCase(const std::string& folder, const std::string& name)
{
    if (name.empty() || name.find('/') != std::string::npos)
        return std::nullopt;
    const std::string exact = folder + "/" + name;
    struct stat info
    {
    };
    if (::lstat(exact.c_str(), &info) == 0)
        return exact;

    std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.c_str()));
    if (!dir) {
        if (errno == ENOENT || errno == ENOTDIR)
            return std::nullopt;
        throw Error(texts::folderNotRead(folder) + systemMessage(errno));
    }
    while (const dirent* entry = ::readdir(dir.get())) {
        if (equalsNoCase(entry->d_name, name))
            return folder + "/" + entry->d_name;
    }
    return std::nullopt;
}

std::string systemTempFolder()
{
    {
        std::lock_guard lock(overrideMutex);
        if (!tempFolderOverride.empty())
            return tempFolderOverride;
    }
    const char* tmpdir = std::getenv("TMPDIR");
    if (tmpdir && *tmpdir)
        return withoutTrailingSeparators(tmpdir);
    return "/tmp";
}

namespace {

// A folder of this user's alone: a real folder (no link), owned by the user, closed to everybody else.
bool isPrivateFolder(const std::string& folder)
{
    struct stat info
    {
    };
    return ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
           (info.st_mode & 077) == 0;
}

int removeEntry(const char* path, const struct stat*, int, FTW*)
{
    ::remove(path);
    return 0;
}

// The run's own temporary folder; removed with what it holds when the program ends.
class RunTempFolder
{
public:
    ~RunTempFolder() { discard(); }

    std::string get(const std::string& base)
    {
        std::lock_guard lock(m_mutex);
        if (!m_path.empty() && m_base == base && isPrivateFolder(m_path))
            return m_path;
        discard();
        std::string pattern = base + "/velka-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            throw Error(texts::tempFolderNotCreated(base) + systemMessage(errno));
        if (!isPrivateFolder(pattern))
            throw Error(texts::tempFolderNotPrivate(pattern));
        m_base = base;
        m_path = pattern;
        return m_path;
    }

private:
    // Only a folder that is still this run's own is emptied: one that changed hands is left alone.
    void discard()
    {
        if (!m_path.empty() && isPrivateFolder(m_path))
            ::nftw(m_path.c_str(), removeEntry, 8, FTW_DEPTH | FTW_PHYS);
        m_path.clear();
    }

    std::mutex m_mutex;
    std::string m_base;
    std::string m_path;
};

RunTempFolder runTemp;

} // namespace

std::string runTempFolder()
{
    return runTemp.get(systemTempFolder());
}

void setSystemTempFolderForTesting(std::string folder)
{
    std::lock_guard lock(overrideMutex);
    tempFolderOverride = withoutTrailingSeparators(std::move(folder));
}

} // namespace platform
