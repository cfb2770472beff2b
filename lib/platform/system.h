#pragma once

#include <functional>
#include <string>

namespace platform {

enum class SystemAction
{
    RestartComputer,
    LogOff
};

// Asks the system to restart the computer (systemctl reboot). Throws Error when the request fails.
void restartComputer();
// Ends the user's session (loginctl terminate-session $XDG_SESSION_ID). Throws Error when it fails.
void logOff();
// With VELKA_SYSTEM_ACTIONS=print in the environment both only print to standard error what they would run
// and return; any other non-empty value is refused with Error.

// Replaces the real actions: restartComputer() and logOff() then only call `hook`. An empty function
// removes the hook. While VELKA_TEST is set and no hook is installed, both refuse with Error, so that no
// test can ever restart the machine or end the session.
void setSystemActionsForTesting(std::function<void(SystemAction)> hook);

// Removes an address from the system's URL cache. Nothing caches downloads here: it does nothing.
void removeUrlFromCache(const std::string& url);

} // namespace platform
