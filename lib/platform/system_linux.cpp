#include "platform/system.h"

#include "platform/error.h"

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace platform {

namespace {

std::mutex hookMutex;
std::function<void(SystemAction)> actionHook;

std::string describe(SystemAction action)
{
    return action == SystemAction::RestartComputer ? "restart the computer" : "end the session";
}

// Runs a program found on PATH with the given arguments (no shell) and waits for it.
void runSystemCommand(SystemAction action, std::vector<std::string> arguments)
{
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    pid_t child = 0;
    if (const int error = ::posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ))
        throw Error("Cannot " + describe(action) + ": " + arguments[0] + ": " + systemMessage(error));
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            throw Error("Cannot " + describe(action) + ": " + systemMessage(errno));
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw Error("Cannot " + describe(action) + ": \"" + arguments[0] + "\" failed");
}

void perform(SystemAction action)
{
    std::function<void(SystemAction)> hook;
    {
        std::lock_guard lock(hookMutex);
        hook = actionHook;
    }
    if (hook) {
        hook(action);
        return;
    }
    if (std::getenv("VELKA_TEST"))
        throw Error("Refused to " + describe(action) + " during a test run (VELKA_TEST is set)");

    if (action == SystemAction::RestartComputer) {
        runSystemCommand(action, {"systemctl", "reboot"});
    } else {
        const char* session = std::getenv("XDG_SESSION_ID");
        if (!session || !*session)
            throw Error("Cannot end the session: XDG_SESSION_ID is not set");
        runSystemCommand(action, {"loginctl", "terminate-session", session});
    }
}

} // namespace

void restartComputer()
{
    perform(SystemAction::RestartComputer);
}

void logOff()
{
    perform(SystemAction::LogOff);
}

void setSystemActionsForTesting(std::function<void(SystemAction)> hook)
{
    std::lock_guard lock(hookMutex);
    actionHook = std::move(hook);
}

void removeUrlFromCache(const std::string& url)
{
    // Downloads go straight to their files through the downloader; no URL cache exists to clear.
    static_cast<void>(url);
}

} // namespace platform
