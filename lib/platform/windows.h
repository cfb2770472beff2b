#pragma once

// Windows by class: find the first top-level window of a window class and end the process behind it.
// On X11 a window's class is the second string of its WM_CLASS property, and its process is the one named
// by _NET_WM_PID.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace platform {

struct WindowOwner
{
    // The client window (the one carrying WM_CLASS), not a window manager's frame around it.
    uint32_t window = 0;
    // The process that owns the window, or 0 when that process is not known on this machine: the window has
    // no _NET_WM_PID, or its WM_CLIENT_MACHINE names another host (the pid would then be another machine's).
    int pid = 0;
};

// The first top-level window whose WM_CLASS class equals className exactly (case-sensitive; the instance
// name, the first string, is not looked at). Order: the root's _NET_CLIENT_LIST when a window manager
// offers it, else the root's children bottom to top (both put the oldest window first), looking one level
// into each child without WM_CLASS, as a reparenting window manager puts the client into a frame. Hidden
// windows count, as they do for the Windows lookup. Every screen of the display is searched in turn.
// No display (DISPLAY unset or empty, or the connection fails): nullopt, never an error.
std::optional<WindowOwner> findFirstWindowByClass(const std::string& className);

// Ends the process that owns the first window of className at once (SIGKILL), without waiting and without
// reporting a failure. Nothing happens when there is no such window, when its owner is not known (pid 0),
// or when the owner is the calling process itself. Returns whether the process terminator was called.
bool endProcessOfFirstWindow(const std::string& className);

// Replaces the terminator that endProcessOfFirstWindow calls with the owner's pid, so a test never ends a
// process it did not start. An empty function restores the real one (SIGKILL).
void setProcessTerminatorForTesting(std::function<void(int pid)> terminator);

// Replaces the lookup that endProcessOfFirstWindow uses (findFirstWindowByClass), so that a test without an X
// server can stand in for the windows of running programs. An empty function restores the real lookup.
void setWindowFinderForTesting(
    std::function<std::optional<WindowOwner>(const std::string& className)> finder);

} // namespace platform
