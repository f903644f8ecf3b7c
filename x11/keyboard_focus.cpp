// The keyboard for the program's window where no window manager gives it (a bare X server,
// xinit, a kiosk). A window manager gives the keyboard focus to a window it shows; with none, the
// X server's focus stays PointerRoot, where a key goes to the window under the pointer. Over
// freeglut's menu, which is a window of its own with no keys of its own, or over the desktop,
// Escape would reach no window of the program's. So where no window manager runs, the window
// is given the focus as soon as it is shown, as a window manager would give it, and the focus
// goes back to PointerRoot when the window goes. Where one runs, the keyboard is its to give.
#include "keyboard_focus.h"

#include <X11/Xproto.h>

namespace {

struct Focus {
    Window giving = None;                    // the window being given the focus
    XErrorHandler earlierHandler = nullptr;  // the handler in place before (Xlib's default)
};

Focus focus;

// A window manager is the client that redirects the root window's children's map requests to
// itself (SubstructureRedirect, which the X protocol lets one client at a time select): a fact
// the X server keeps, whether or not the window manager speaks EWMH, and that goes with it if
// it dies, where its _NET_SUPPORTING_WM_CHECK may stay behind (window_manager_check.cpp).
bool windowManagerRuns(Display* display, Window window)
{
    XWindowAttributes shown, root;
    return !XGetWindowAttributes(display, window, &shown) || !XGetWindowAttributes(display, shown.root, &root) ||
           (root.all_event_masks & SubstructureRedirectMask);
}

// A window manager that took the screen between the look and the map holds the window
// unshown, and the X server refuses the focus for it (BadMatch): then the keyboard is that
// window manager's to give, and the refusal is let pass.
int passRefusedFocus(Display* display, XErrorEvent* error)
{
    if (error->error_code == BadMatch && error->request_code == X_SetInputFocus && focus.giving != None)
        return 0;
    return focus.earlierHandler(display, error);
}

}  // namespace

void takeKeyboardWithoutWindowManager(Display* display, Window window)
{
    if (windowManagerRuns(display, window))
        return;
    XSync(display, False);  // errors of earlier requests still go to the handler they met
    focus.giving = window;
    focus.earlierHandler = XSetErrorHandler(passRefusedFocus);
    XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
    XSync(display, False);
    XSetErrorHandler(focus.earlierHandler);
    focus.giving = None;
}
