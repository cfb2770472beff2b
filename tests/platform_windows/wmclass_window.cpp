// wmclass_window INSTANCE CLASS [--no-pid] [--machine HOST]
// Opens a mapped top-level window with WM_CLASS (and, unless told otherwise, _NET_WM_PID and
// WM_CLIENT_MACHINE of this host), prints "ready WINDOW" once it is mapped, and waits until it is killed
// or the display goes away.

#include "x11_window.h"

#include <csignal>
#include <cstdio>
#include <string>
#include <sys/prctl.h>

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: wmclass_window INSTANCE CLASS [--no-pid] [--machine HOST]\n");
        return 2;
    }
    // A test that dies must not leave its windows behind.
    prctl(PR_SET_PDEATHSIG, SIGKILL);

    bool withPid = true;
    std::string machine = x11window::hostName();
    for (int i = 3; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--no-pid") {
            withPid = false;
        } else if (option == "--machine" && i + 1 < argc) {
            machine = argv[++i];
        } else {
            std::fprintf(stderr, "wmclass_window: unknown option %s\n", argv[i]);
            return 2;
        }
    }

    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c) != 0) {
        std::fprintf(stderr, "wmclass_window: cannot open the display\n");
        xcb_disconnect(c);
        return 1;
    }
    auto screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&screens);
    const xcb_screen_t& screen = *screens.data;

    const xcb_window_t window =
        x11window::createWindow(c, screen, screen.root, XCB_EVENT_MASK_STRUCTURE_NOTIFY);
    x11window::setClass(c, window, argv[1], argv[2]);
    if (withPid)
        x11window::setPid(c, window, static_cast<uint32_t>(getpid()));
    x11window::setText(c, window, XCB_ATOM_WM_CLIENT_MACHINE, machine);
    xcb_map_window(c, window);
    xcb_flush(c);

    bool announced = false;
    while (xcb_generic_event_t* event = xcb_wait_for_event(c)) {
        const bool mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY;
        std::free(event);
        if (mapped && !announced) {
            std::printf("ready %u\n", window);
            std::fflush(stdout);
            announced = true;
        }
    }
    xcb_disconnect(c);
    return 0;
}
