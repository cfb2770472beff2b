#include "platform/windows.h"

#include <xcb/xcb.h>

#include <array>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unistd.h>
#include <utility>
#include <vector>

namespace platform {

namespace {

struct FreeDeleter
{
    void operator()(void* p) const { std::free(p); }
};
// xcb hands out replies and errors allocated with malloc.
template <typename T> using XcbPtr = std::unique_ptr<T, FreeDeleter>;

struct Disconnect
{
    void operator()(xcb_connection_t* c) const { xcb_disconnect(c); }
};
using Connection = std::unique_ptr<xcb_connection_t, Disconnect>;

// Longest WM_CLASS / WM_CLIENT_MACHINE read, in 32-bit units; real values are a few dozen bytes.
constexpr uint32_t textPropertyLength = 1024;
// Longest _NET_CLIENT_LIST read, in windows.
constexpr uint32_t clientListLength = 65536;

Connection connectToDisplay()
{
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0')
        return nullptr;
    Connection connection(xcb_connect(display, nullptr));
    if (!connection || xcb_connection_has_error(connection.get()) != 0)
        return nullptr;
    return connection;
}

xcb_atom_t existingAtom(xcb_connection_t* c, const char* name)
{
    // only_if_exists: an atom nobody has interned cannot be set on any window.
    const auto cookie = xcb_intern_atom(c, 1, static_cast<uint16_t>(std::strlen(name)), name);
    XcbPtr<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c, cookie, nullptr));
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

xcb_get_property_cookie_t requestProperty(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property,
                                          uint32_t length)
{
    return xcb_get_property(c, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, length);
}

// The property's reply, or null when the window has gone away or lacks the property.
XcbPtr<xcb_get_property_reply_t> takeProperty(xcb_connection_t* c, xcb_get_property_cookie_t cookie)
{
    xcb_generic_error_t* rawError = nullptr;
    XcbPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(c, cookie, &rawError));
    XcbPtr<xcb_generic_error_t> error(rawError);
    if (!reply || reply->type == XCB_ATOM_NONE)
        return nullptr;
    return reply;
}

std::optional<std::string> text8(const xcb_get_property_reply_t& reply)
{
    if (reply.format != 8)
        return std::nullopt;
    const auto* data = static_cast<const char*>(xcb_get_property_value(&reply));
    return std::string(data, static_cast<size_t>(xcb_get_property_value_length(&reply)));
}

// WM_CLASS holds "instance\0class\0"; the class is the second string. A value without the separator has no
// class part.
std::optional<std::string> classPart(const xcb_get_property_reply_t& reply)
{
    const auto value = text8(reply);
    if (!value)
        return std::nullopt;
    const auto separator = value->find('\0');
    if (separator == std::string::npos)
        return std::nullopt;
    const auto start = separator + 1;
    const auto end = value->find('\0', start);
    return value->substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// The WM_CLASS class of each window (nullopt: none), asked for all windows at once to save round trips.
std::vector<std::optional<std::string>> windowClasses(xcb_connection_t* c,
                                                      const std::vector<xcb_window_t>& windows)
{
    std::vector<xcb_get_property_cookie_t> cookies;
    cookies.reserve(windows.size());
    for (const auto window : windows)
        cookies.push_back(requestProperty(c, window, XCB_ATOM_WM_CLASS, textPropertyLength));
    std::vector<std::optional<std::string>> classes;
    classes.reserve(windows.size());
    for (const auto cookie : cookies) {
        const auto reply = takeProperty(c, cookie);
        classes.push_back(reply ? classPart(*reply) : std::nullopt);
    }
    return classes;
}

// Children in stacking order, bottom first.
std::vector<xcb_window_t> childrenOf(xcb_connection_t* c, xcb_window_t window)
{
    xcb_generic_error_t* rawError = nullptr;
    XcbPtr<xcb_query_tree_reply_t> reply(xcb_query_tree_reply(c, xcb_query_tree(c, window), &rawError));
    XcbPtr<xcb_generic_error_t> error(rawError);
    if (!reply)
        return {};
    const auto* children = xcb_query_tree_children(reply.get());
    return {children, children + xcb_query_tree_children_length(reply.get())};
}

// The window manager's list of client windows, or nullopt when no window manager offers one.
std::optional<std::vector<xcb_window_t>> clientList(xcb_connection_t* c, xcb_window_t root,
                                                    xcb_atom_t listAtom)
{
    if (listAtom == XCB_ATOM_NONE)
        return std::nullopt;
    const auto reply = takeProperty(c, requestProperty(c, root, listAtom, clientListLength));
    if (!reply || reply->type != XCB_ATOM_WINDOW || reply->format != 32)
        return std::nullopt;
    const auto* windows = static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
    return std::vector<xcb_window_t>(windows, windows + xcb_get_property_value_length(reply.get()) / 4);
}

std::optional<xcb_window_t> firstWithClass(xcb_connection_t* c, const std::vector<xcb_window_t>& windows,
                                           const std::string& className)
{
    const auto classes = windowClasses(c, windows);
    for (size_t i = 0; i < windows.size(); ++i) {
        if (classes[i] == className)
            return windows[i];
    }
    return std::nullopt;
}

// Without a window manager's list: the root's children, and for a child without WM_CLASS (a reparenting
// window manager's frame) the clients one level inside it, at the frame's place in the order.
std::optional<xcb_window_t> firstInTree(xcb_connection_t* c, xcb_window_t root, const std::string& className)
{
    const auto children = childrenOf(c, root);
    const auto classes = windowClasses(c, children);
    for (size_t i = 0; i < children.size(); ++i) {
        if (classes[i]) {
            if (*classes[i] == className)
                return children[i];
            continue;
        }
        if (const auto client = firstWithClass(c, childrenOf(c, children[i]), className))
            return client;
    }
    return std::nullopt;
}

std::string localHostName()
{
    std::array<char, 256> name{};
    if (gethostname(name.data(), name.size() - 1) != 0)
        return {};
    return name.data();
}

// _NET_WM_PID names a process on the machine in WM_CLIENT_MACHINE. A window without a pid, or from another
// host (a remote client on this display), has no process here that could be ended: 0. Such a window still
// counts as the first window, so its process's siblings behind later windows stay untouched.
int owningProcess(xcb_connection_t* c, xcb_window_t window, xcb_atom_t pidAtom)
{
    if (pidAtom == XCB_ATOM_NONE)
        return 0;
    const auto pidCookie = requestProperty(c, window, pidAtom, 1);
    const auto machineCookie = requestProperty(c, window, XCB_ATOM_WM_CLIENT_MACHINE, textPropertyLength);
    const auto pidReply = takeProperty(c, pidCookie);
    const auto machineReply = takeProperty(c, machineCookie);
    if (!pidReply || pidReply->type != XCB_ATOM_CARDINAL || pidReply->format != 32 ||
        xcb_get_property_value_length(pidReply.get()) < 4)
        return 0;
    if (machineReply) {
        auto machine = text8(*machineReply);
        if (machine) {
            // Some clients store the terminating NUL as well.
            machine->erase(machine->find_last_not_of('\0') + 1);
            if (*machine != localHostName())
                return 0;
        }
    }
    const auto pid = *static_cast<const uint32_t*>(xcb_get_property_value(pidReply.get()));
    // A pid that does not fit would become 0 or negative, which kill() reads as "a whole group".
    return pid > 0 && pid <= 0x7fffffffU ? static_cast<int>(pid) : 0;
}

void killAtOnce(int pid)
{
    // Immediate and unconditional, like ending a process on Windows: the program gets no chance to ask
    // questions or to keep files open while the update replaces them. A failure (the process has ended
    // already, or belongs to another user) is not reported: the caller goes on either way.
    ::kill(pid, SIGKILL);
}

std::function<void(int)>& processTerminator()
{
    static std::function<void(int)> terminator = killAtOnce;
    return terminator;
}

using WindowFinder = std::function<std::optional<WindowOwner>(const std::string&)>;

WindowFinder& windowFinder()
{
    static WindowFinder finder = findFirstWindowByClass;
    return finder;
}

} // namespace

std::optional<WindowOwner> findFirstWindowByClass(const std::string& className)
{
    const auto connection = connectToDisplay();
    if (!connection)
        return std::nullopt;
    xcb_connection_t* c = connection.get();
    const xcb_atom_t listAtom = existingAtom(c, "_NET_CLIENT_LIST");
    const xcb_atom_t pidAtom = existingAtom(c, "_NET_WM_PID");

    for (auto screens = xcb_setup_roots_iterator(xcb_get_setup(c)); screens.rem > 0;
         xcb_screen_next(&screens)) {
        const xcb_window_t root = screens.data->root;
        const auto clients = clientList(c, root, listAtom);
        const auto window =
            clients ? firstWithClass(c, *clients, className) : firstInTree(c, root, className);
        if (window)
            return WindowOwner{*window, owningProcess(c, *window, pidAtom)};
    }
    return std::nullopt;
}

bool endProcessOfFirstWindow(const std::string& className)
{
    const auto owner = windowFinder()(className);
    if (!owner || owner->pid <= 0)
        return false;
    // The updater asks for its modules' programs to be closed; it must never end itself.
    if (owner->pid == getpid())
        return false;
    processTerminator()(owner->pid);
    return true;
}

void setProcessTerminatorForTesting(std::function<void(int pid)> terminator)
{
    processTerminator() = terminator ? std::move(terminator) : killAtOnce;
}

void setWindowFinderForTesting(std::function<std::optional<WindowOwner>(const std::string& className)> finder)
{
    windowFinder() = finder ? std::move(finder) : WindowFinder(findFirstWindowByClass);
}

} // namespace platform
