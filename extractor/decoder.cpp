#include "decoder.h"

#include "messages.h"

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace unrar {

namespace {

constexpr std::size_t chunkSize = std::size_t{1} << 20;

bool needsDecoder(const Listing& listing)
{
    return std::any_of(listing.entries.begin(), listing.entries.end(),
                       [](const Entry& e) { return e.kind == Kind::File && !e.stored; });
}

} // namespace

Decoder::Decoder(int archive, const std::string& archivePath, const Listing& listing)
    : m_archive(archive), m_buffer(chunkSize, '\0')
{
    if (!needsDecoder(listing))
        return;
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        throw std::system_error(errno, std::generic_category());
    // "-o -": every file's bytes to standard output, nothing written; "-nr": an archive inside the archive
    // stays a file; "-k skip": no resource-fork data between the files.
    const std::string path = archivePath.starts_with('-') ? "./" + archivePath : archivePath;
    std::vector<std::string> words{"unar", "-o", "-", "-q", "-nr", "-k", "skip", path};
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // Its own complaints (dates it cannot read, checksums) are not ours: the checks below decide.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const int error = ::posix_spawnp(&m_child, "unar", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[1]);
    if (error != 0) {
        ::close(ends[0]);
        m_child = -1;
        throw std::system_error(error, std::generic_category());
    }
    m_pipe = ends[0];
}

Decoder::~Decoder()
{
    if (m_pipe >= 0)
        ::close(m_pipe); // a child still writing ends on the closed pipe
    if (m_child > 0) {
        int status = 0;
        while (::waitpid(m_child, &status, 0) < 0 && errno == EINTR) {
        }
    }
}

std::uint64_t Decoder::read(const Entry& entry, const std::function<void(std::string_view)>& sink)
{
    const bool fromArchive = m_child <= 0;
    std::uint64_t at = entry.offset;
    std::uint64_t left = fromArchive ? entry.packedSize : entry.size;
    std::uint64_t total = 0;
    while (left > 0) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(left, m_buffer.size()));
        const ssize_t n = fromArchive ? ::pread(m_archive, m_buffer.data(), want, static_cast<off_t>(at))
                                      : ::read(m_pipe, m_buffer.data(), want);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw std::system_error(errno, std::generic_category());
        if (n == 0)
            break;
        sink(std::string_view(m_buffer.data(), static_cast<std::size_t>(n)));
        at += static_cast<std::uint64_t>(n);
        left -= static_cast<std::uint64_t>(n);
        total += static_cast<std::uint64_t>(n);
    }
    return total;
}

std::string Decoder::finish()
{
    if (m_child <= 0)
        return {};
    bool more = false;
    for (;;) {
        const ssize_t n = ::read(m_pipe, m_buffer.data(), m_buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        more = true;
    }
    ::close(m_pipe);
    m_pipe = -1;
    int status = 0;
    while (::waitpid(m_child, &status, 0) < 0 && errno == EINTR) {
    }
    m_child = -1;
    if (more)
        return text::decodedTooLong;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return text::decoderStatus;
    return {};
}

} // namespace unrar
