// What a window tells window managers about itself (ICCCM's WM_CLASS and WM_CLIENT_MACHINE,
// EWMH's _NET_WM_PID and _NET_WM_ICON), read back from the X server, and the checks that it is
// TEZMO's, for the suites that run the program on Xvfb and on Xwayland.
#pragma once

#include <X11/Xlib.h>
#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

struct WindowIdentity {
    bool hasClass = false;
    std::string instance, windowClass;  // WM_CLASS's two strings
    std::string clientMachine;          // WM_CLIENT_MACHINE
    long pid = -1;                      // _NET_WM_PID, -1 when it is not set
    // _NET_WM_ICON's images by width, each width * height values 0xAARRGGBB, rows from the top,
    // and their widths in the order they come; false in iconWellFormed if the values do not
    // make whole images.
    std::map<int, std::vector<unsigned long>> icons;
    std::vector<int> iconWidths;
    bool iconWellFormed = true;
};

WindowIdentity identityOf(Display* display, Window window);

// packaging/icons/tezmo-SIZE.png (or tezmo-NAME.png) decoded by PIL, as _NET_WM_ICON's
// values, 0xAARRGGBB, rows from the top; empty if it cannot be, or is not size x size.
std::vector<unsigned long> iconPixels(int size);
std::vector<unsigned long> iconPixels(const std::string& name, int size);

// With gtest's checks: the window names class TEZMO with this instance, this machine's name,
// this process and TEZMO's icon at every size pixel for pixel.
void checkIdentity(const WindowIdentity& identity, const std::string& instance, pid_t pid);
