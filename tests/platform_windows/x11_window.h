#pragma once

// What the window helper and the test share: a top-level window with the properties a toolkit sets.

#include <xcb/xcb.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace x11window {

inline xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    const auto cookie = xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, cookie, nullptr);
    const xcb_atom_t result = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(reply);
    return result;
}

inline void setText(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property, const std::string& value)
{
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, property, XCB_ATOM_STRING, 8,
                        static_cast<uint32_t>(value.size()), value.data());
}

// WM_CLASS is "instance\0class\0".
inline void setClass(xcb_connection_t* c, xcb_window_t window, const std::string& instance,
                     const std::string& className)
{
    std::string value = instance;
    value += '\0';
    value += className;
    value += '\0';
    setText(c, window, XCB_ATOM_WM_CLASS, value);
}

inline void setPid(xcb_connection_t* c, xcb_window_t window, uint32_t pid)
{
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atom(c, "_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1,
                        &pid);
}

inline std::string hostName()
{
    std::array<char, 256> name{};
    gethostname(name.data(), name.size() - 1);
    return name.data();
}

inline xcb_window_t createWindow(xcb_connection_t* c, const xcb_screen_t& screen, xcb_window_t parent,
                                 uint32_t eventMask = 0)
{
    const xcb_window_t window = xcb_generate_id(c);
    const uint32_t values[] = {screen.white_pixel, eventMask};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, parent, 0, 0, 120, 80, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen.root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    return window;
}

// Waits until the server has handled every request sent so far.
inline void sync(xcb_connection_t* c)
{
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

} // namespace x11window
