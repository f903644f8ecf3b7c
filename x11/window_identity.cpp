// What the X11 window says about itself, set before it is first shown, where window managers,
// docks and task switchers read it: its class (WM_CLASS, which matches it to the desktop entry),
// its process (_NET_WM_PID) and its icon (_NET_WM_ICON). freeglut 3.4 sets no class and no icon,
// and its process only when an EWMH window manager ran at glutInit; and the program's own code
// knows nothing of X. So this part takes its turn at the moment the window is mapped, by
// standing in for Xlib's XMapWindow, which freeglut calls to show the window; and just after
// the map, it has the window take the keyboard where no window manager gives it
// (keyboard_focus.cpp).
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>  // program_invocation_short_name
#include <cstdlib>
#include <string>

#include "keyboard_focus.h"
#include "window_icon.h"

namespace {

// The class every TEZMO window has, which the desktop entry's StartupWMClass names (writable
// only because XClassHint takes a char*).
char windowClass[] = "TEZMO";

struct Identity {
    Window named = None;  // the last window given its names, so that showing it again sends nothing
};

Identity identity;

// A window a window manager manages: the program's own top-level windows, not freeglut's menus
// (override-redirect) nor subwindows.
bool isManagedTopLevel(Display* display, Window window)
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.override_redirect)
        return false;
    Window root = None, parent = None;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count))
        return false;
    if (children)
        XFree(children);
    return parent == root;
}

// libX11 refuses a WM_CLASS of 65,535 bytes or more without a word, and the class goes with
// it; so a longer instance name is cut to this, which is as long as a file name can be.
constexpr std::size_t instanceNameLimit = 255;  // bytes

// The instance name when nothing else gives one: the program's own, as it is installed.
constexpr char programName[] = "tezmo";

// The instance part of WM_CLASS as ICCCM has clients choose it: RESOURCE_NAME if it is set,
// otherwise the name the program was started by, without its folder. A name that is there but
// empty names no instance (window rules and resources match nothing by it), so it is passed
// over as if it were not there, as POSIX has an empty locale variable taken as unset; libX11's
// XSetWMProperties and Xt would set it empty. Where neither says anything (RESOURCE_NAME empty,
// argv[0] empty or a folder), the program's own name. Cut where a UTF-8 character starts, so
// that no character is left half.
std::string instanceName()
{
    const char* resourceName = std::getenv("RESOURCE_NAME");
    std::string name = resourceName && *resourceName ? resourceName
                       : *program_invocation_short_name ? program_invocation_short_name
                                                        : programName;
    if (name.size() > instanceNameLimit) {
        std::size_t cut = instanceNameLimit;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xc0) == 0x80)  // inside a character
            --cut;
        name.resize(cut);
    }
    return name;
}

void nameWindow(Display* display, Window window)
{
    std::string instance = instanceName();
    XClassHint classHint;
    classHint.res_name = instance.data();
    classHint.res_class = windowClass;
    XSetClassHint(display, window, &classHint);

    // EWMH asks for WM_CLIENT_MACHINE beside it, which XSetWMProperties (called by GLUT) sets.
    const unsigned long pid = static_cast<unsigned long>(getpid());
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);

    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_ICON", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(windowIcon), static_cast<int>(windowIconLength));
}

}  // namespace

// Found before libX11's own by every caller in the process, since the program exports it.
extern "C" int XMapWindow(Display* display, Window window)
{
    using MapWindow = int (*)(Display*, Window);
    static const auto xlibMapWindow = reinterpret_cast<MapWindow>(dlsym(RTLD_NEXT, "XMapWindow"));
    const bool managed = isManagedTopLevel(display, window);
    if (managed && window != identity.named) {
        nameWindow(display, window);
        identity.named = window;
    }
    const int status = xlibMapWindow ? xlibMapWindow(display, window) : 0;
    if (managed)
        takeKeyboardWithoutWindowManager(display, window);
    return status;
}
