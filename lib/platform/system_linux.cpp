#include "platform/system.h"

#include "platform/error.h"
#include "platform/texts.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
    return action == SystemAction::RestartComputer ? texts::restartTheComputer() : texts::endTheSession();
}

std::string commandText(const std::vector<std::string>& arguments)
{
    std::string text;
    for (const std::string& argument : arguments)
        text += (text.empty() ? "" : " ") + argument;
    return text;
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
        throw Error(texts::systemActionNotStarted(describe(action), arguments[0], systemMessage(error)));
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            throw Error(texts::systemActionNotAwaited(describe(action), systemMessage(errno)));
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw Error(texts::systemActionFailed(describe(action), arguments[0]));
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
    // A demonstration (or anyone trying the programs out) says what would happen instead of doing it.
    const char* setting = std::getenv("VELKA_SYSTEM_ACTIONS");
    const bool printOnly = setting && *setting;
    if (printOnly && std::strcmp(setting, "print") != 0)
        throw Error(texts::systemActionSettingInvalid(describe(action), setting));
    if (!printOnly && std::getenv("VELKA_TEST"))
        throw Error(texts::systemActionInTestRun(describe(action)));

    std::vector<std::string> command;
    if (action == SystemAction::RestartComputer) {
        command = {"systemctl", "reboot"};
    } else {
        const char* session = std::getenv("XDG_SESSION_ID");
        command = {"loginctl", "terminate-session", session && *session ? session : "$XDG_SESSION_ID"};
        if (!printOnly && (!session || !*session))
            throw Error(texts::sessionNotKnown());
    }
    if (printOnly) {
        std::fputs(texts::systemActionPrinted(describe(action), commandText(command)).c_str(), stderr);
        std::fflush(stderr);
        return;
    }
    runSystemCommand(action, std::move(command));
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
