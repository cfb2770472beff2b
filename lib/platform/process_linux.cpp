#include "platform/process.h"

#include "platform/cmdline.h"
#include "platform/processerror.h"
#include "platform/texts.h"

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#if __has_include(<linux/close_range.h>)
#include <linux/close_range.h>
#endif

extern char** environ;

namespace platform {

namespace {

// Owns one file descriptor.
class UniqueFd
{
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : m_fd(fd) {}
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    UniqueFd(UniqueFd&& other) noexcept : m_fd(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept
    {
        if (this != &other)
            reset(other.release());
        return *this;
    }
    ~UniqueFd() { reset(); }

    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    int release()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }
    void reset(int fd = -1)
    {
        if (m_fd >= 0)
            ::close(m_fd); // close is not retried on EINTR: on Linux the descriptor is gone either way
        m_fd = fd;
    }

private:
    int m_fd = -1;
};

// Keeps a descriptor clear of 0, 1 and 2, so that moving it onto a standard stream in the child
// never collides with another one; the result is close-on-exec.
UniqueFd aboveStandardStreams(UniqueFd fd)
{
    if (!fd.valid() || fd.get() > 2)
        return fd;
    return UniqueFd(::fcntl(fd.get(), F_DUPFD_CLOEXEC, 3));
}

UniqueFd openCloexec(const char* path, int flags, mode_t mode = 0)
{
    int fd;
    do {
        fd = ::open(path, flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return aboveStandardStreams(UniqueFd(fd));
}

// What the child's standard streams become; an invalid descriptor keeps the caller's stream.
struct ChildStreams
{
    int input = -1;
    int output = -1;
    int error = -1;
    const char* workingFolder = nullptr; // the caller's when null
};

// The program file and the argv it gets.
struct ExecImage
{
    std::string program;
    std::vector<std::string> arguments;
};

void markDescriptorsCloseOnExec(int firstFd)
{
#if defined(CLOSE_RANGE_CLOEXEC) && defined(SYS_close_range)
    if (::syscall(SYS_close_range, static_cast<unsigned>(firstFd), ~0U, CLOSE_RANGE_CLOEXEC) == 0)
        return;
#endif
    long limit = ::sysconf(_SC_OPEN_MAX);
    if (limit < 0 || limit > 65536)
        limit = 65536;
    for (int fd = firstFd; fd < limit; ++fd)
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
}

// After fork the child makes async-signal-safe calls only: everything exec needs is built before.
[[noreturn]] void runChild(const char* program, char* const* argv, const ChildStreams& streams, int errorPipe)
{
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::signal(SIGPIPE, SIG_DFL);

    const int targets[3] = {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO};
    const int sources[3] = {streams.input, streams.output, streams.error};
    for (int i = 0; i < 3; ++i) {
        if (sources[i] >= 0 && ::dup2(sources[i], targets[i]) < 0) {
            const int error = errno;
            (void)!::write(errorPipe, &error, sizeof error);
            ::_exit(127);
        }
    }
    if (streams.workingFolder && ::chdir(streams.workingFolder) != 0) {
        const int error = errno;
        (void)!::write(errorPipe, &error, sizeof error);
        ::_exit(127);
    }
    // The child gets the standard streams only, not whatever else the caller has open.
    markDescriptorsCloseOnExec(3);
    ::execve(program, argv, environ);
    const int error = errno;
    (void)!::write(errorPipe, &error, sizeof error);
    ::_exit(127);
}

// Waits for the child and returns its wait status (0 when it cannot be had, as for a child already reaped).
int waitForExit(pid_t pid)
{
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return 0;
    }
    return status;
}

// Starts the image and reports whether exec succeeded: the close-on-exec pipe stays silent when
// it did and carries errno when it did not. A failed child is reaped here.
std::optional<pid_t> startChild(const ExecImage& image, const ChildStreams& streams)
{
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) < 0)
        return std::nullopt;
    UniqueFd readEnd = aboveStandardStreams(UniqueFd(pipeFds[0]));
    UniqueFd writeEnd = aboveStandardStreams(UniqueFd(pipeFds[1]));
    if (!readEnd.valid() || !writeEnd.valid())
        return std::nullopt;

    std::vector<std::string> arguments = image.arguments;
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    const pid_t pid = ::fork();
    if (pid < 0)
        return std::nullopt;
    if (pid == 0)
        runChild(image.program.c_str(), argv.data(), streams, writeEnd.get());

    writeEnd.reset();
    int childErrno = 0;
    ssize_t got;
    do {
        got = ::read(readEnd.get(), &childErrno, sizeof childErrno);
    } while (got < 0 && errno == EINTR);
    if (got != 0) {
        waitForExit(pid);
        return std::nullopt;
    }
    return pid;
}

std::optional<std::string> findOnPath(const std::string& name)
{
    const char* path = std::getenv("PATH");
    if (!path)
        return std::nullopt;
    const std::string list = path;
    std::size_t start = 0;
    while (start <= list.size()) {
        std::size_t end = list.find(':', start);
        if (end == std::string::npos)
            end = list.size();
        if (end > start) {
            const std::string candidate = list.substr(start, end - start) + "/" + name;
            if (::access(candidate.c_str(), X_OK) == 0)
                return candidate;
        }
        start = end + 1;
    }
    return std::nullopt;
}

std::optional<std::string> terminalEmulator()
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        return std::nullopt;
    // Only xterm: its "-e" runs the command in the window and returns when it ends. Many other terminals hand
    // the window to a running server and return at once, and the caller would judge a download still under
    // way.
    return findOnPath("xterm");
}

// The program and argv a command line asks for, or nothing when the program is not found.
std::optional<ExecImage> imageFor(const std::string& commandLine, const std::string& programFolder)
{
    std::vector<std::string> words = splitWindowsCommandLine(commandLine);
    if (words.empty())
        return std::nullopt;
    const std::optional<std::string> program = findProgramLikeWindows(words.front(), programFolder);
    if (!program)
        return std::nullopt;
    words.front() = *program;
    return ExecImage{*program, std::move(words)};
}

// Characters, not bytes: a Turkish letter is one character of the limit, as in the 8-bit code page the limits
// were made for, though UTF-8 spends two bytes on it.
std::size_t characterCount(const std::string& value)
{
    std::size_t count = 0;
    for (const char c : value)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++count;
    return count;
}

void refuseLonger(const std::string& function, const std::string& what, const std::string& value,
                  std::size_t limit)
{
    const std::size_t length = characterCount(value);
    if (length > limit)
        throw ProcessError(texts::processArgumentTooLong(function, what, limit, length));
}

// The extractor is meant to run at high priority. Raising it needs privileges an ordinary user
// lacks; then the child simply keeps normal priority, which costs speed, not correctness.
void tryRaisePriority(pid_t pid)
{
    errno = 0;
    const int current = ::getpriority(PRIO_PROCESS, 0);
    if (errno != 0)
        return;
    const int raised = current - 5 < -20 ? -20 : current - 5;
    (void)::setpriority(PRIO_PROCESS, static_cast<id_t>(pid), raised);
}

} // namespace

int runAndWait(const std::string& commandLine, int showState, const std::string& programFolder)
{
    refuseLonger("RunAndWait", "command line", commandLine, runAndWaitMaxCommandLine);
    std::optional<ExecImage> image = imageFor(commandLine, programFolder);
    if (!image)
        return 1;
    if (showState != showStateHide) {
        if (const std::optional<std::string> terminal = terminalEmulator()) {
            // The terminal cannot tell us that the program failed to start: check it here.
            if (::access(image->program.c_str(), X_OK) != 0)
                return 1;
            // The terminal's "-e" runs the command and stays until it ends, so waiting for the
            // terminal waits for the child. Its own bitmap font is missing from many a desktop (a warning on
            // every start); a scalable face of the DejaVu family, which the programs' forms use too, is
            // there.
            std::vector<std::string> words{*terminal, "-fa", "DejaVu Sans Mono", "-fs", "10", "-e"};
            words.insert(words.end(), image->arguments.begin(), image->arguments.end());
            image = ExecImage{*terminal, std::move(words)};
        }
    }
    const std::optional<pid_t> pid = startChild(*image, ChildStreams{});
    if (!pid)
        return 1;
    waitForExit(*pid);
    return 0;
}

bool createDosProcessRedirected(const std::string& commandLine, const std::string& outputPath,
                                const std::string& errorText, const std::string& programFolder,
                                const std::string& workingFolder)
{
    runRedirected(commandLine, outputPath, errorText, programFolder, workingFolder);
    return true;
}

int runRedirected(const std::string& commandLine, const std::string& outputPath, const std::string& errorText,
                  const std::string& programFolder, const std::string& workingFolder)
{
    const std::string function = "CreateDOSProcessRedirected";
    refuseLonger(function, "command line", commandLine, redirectedMaxCommandLine);
    refuseLonger(function, "output file path", outputPath, redirectedMaxOutputPath);

    // Never through a link someone else planted: the output file is replaced in place.
    UniqueFd output = openCloexec(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0600);
    if (!output.valid())
        throw ProcessError(texts::processOutputFileNotCreated(function, outputPath, errorText));

    const std::string failure = texts::processFunctionFailed(function, errorText);
    UniqueFd input = openCloexec("/dev/null", O_RDONLY);
    UniqueFd discard = openCloexec("/dev/null", O_WRONLY);
    if (!input.valid() || !discard.valid())
        throw ProcessError(failure);
    const std::optional<ExecImage> image = imageFor(commandLine, programFolder);
    if (!image)
        throw ProcessError(failure);
    const std::optional<pid_t> pid =
        startChild(*image, ChildStreams{input.get(), output.get(), discard.get(),
                                        workingFolder.empty() ? nullptr : workingFolder.c_str()});
    if (!pid)
        throw ProcessError(failure);
    tryRaisePriority(*pid);
    const int status = waitForExit(*pid);
    // Written through: the caller reads the file right after this returns.
    while (::fsync(output.get()) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool startDetached(const std::string& commandLine, const std::string& programFolder)
{
    refuseLonger("WinExec", "command line", commandLine, runAndWaitMaxCommandLine);
    const std::optional<ExecImage> image = imageFor(commandLine, programFolder);
    if (!image || ::access(image->program.c_str(), X_OK) != 0)
        return false;
    // A short-lived shell starts the program in the background and ends; the program is then the system's
    // child. The program and its arguments reach the shell as arguments, never as shell code.
    std::vector<std::string> words{"/bin/sh", "-c", "\"$@\" </dev/null &", "sh"};
    words.insert(words.end(), image->arguments.begin(), image->arguments.end());
    const std::optional<pid_t> pid = startChild(ExecImage{"/bin/sh", std::move(words)}, ChildStreams{});
    if (!pid)
        return false;
    waitForExit(*pid);
    return true;
}

namespace {

std::mutex shellOpenMutex;
std::function<bool(const std::string&, const std::string&)> shellOpenHook;

} // namespace

bool shellOpen(const std::string& file, const std::string& parameters, const std::string& programFolder)
{
    {
        std::lock_guard lock(shellOpenMutex);
        if (shellOpenHook)
            return shellOpenHook(file, parameters);
    }
    // The file becomes the command line's quoted first word; a name holding a quote could not be one.
    if (file.empty() || file.find('"') != std::string::npos)
        return false;
    const std::string commandLine =
        parameters.empty() ? "\"" + file + "\"" : "\"" + file + "\" " + parameters;
    try {
        return startDetached(commandLine, programFolder);
    } catch (const ProcessError&) {
        return false; // an over-long line starts nothing, like any other start that fails
    }
}

void setShellOpenForTesting(std::function<bool(const std::string& file, const std::string& parameters)> hook)
{
    std::lock_guard lock(shellOpenMutex);
    shellOpenHook = std::move(hook);
}

} // namespace platform
