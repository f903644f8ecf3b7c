// A start that survives a window manager that died. An EWMH window manager names a check
// window of its own in the root window's _NET_SUPPORTING_WM_CHECK; one that crashed leaves the
// property naming a window that is gone. freeglut's glutInit reads the property on that window
// to see whether a window manager runs: Xlib's default error handler then ends the program with
// BadWindow (X_GetProperty), and were that error let pass, freeglut would end it too, since it
// takes any failed read for an error of its own. So for the length of glutInit this part lets
// exactly that error pass, and answers that read as the X server answers for a property that is
// not there: no window manager runs, as is the truth. Every other error goes to Xlib's default
// handler, and after glutInit that handler is the program's again.
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <dlfcn.h>

namespace {

struct WindowManagerCheck {
    bool starting = false;               // inside glutInit
    Window reading = None;               // the window whose check property is being read
    bool readingGoneWindow = false;      // that read failed, the window being gone
    XErrorHandler xlibHandler = nullptr;  // the handler in place before glutInit (Xlib's default)
};

WindowManagerCheck check;

int passGoneCheckWindow(Display* display, XErrorEvent* error)
{
    if (check.reading != None && error->error_code == BadWindow && error->request_code == X_GetProperty &&
        error->resourceid == check.reading) {
        check.readingGoneWindow = true;
        return 0;
    }
    return check.xlibHandler(display, error);
}

}  // namespace

// Found before libX11's own by freeglut's calls, since the program exports it.
extern "C" int XGetWindowProperty(Display* display, Window window, Atom property, long offset, long length,
                                  Bool remove, Atom type, Atom* actualType, int* actualFormat,
                                  unsigned long* items, unsigned long* bytesAfter, unsigned char** value)
{
    using GetWindowProperty = int (*)(Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*,
                                      unsigned long*, unsigned long*, unsigned char**);
    static const auto xlibGetWindowProperty =
        reinterpret_cast<GetWindowProperty>(dlsym(RTLD_NEXT, "XGetWindowProperty"));
    if (!xlibGetWindowProperty)
        return BadImplementation;
    const bool readsCheck = check.starting && window != DefaultRootWindow(display) &&
                            property == XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (!readsCheck)
        return xlibGetWindowProperty(display, window, property, offset, length, remove, type, actualType,
                                     actualFormat, items, bytesAfter, value);

    check.reading = window;
    check.readingGoneWindow = false;
    const int status = xlibGetWindowProperty(display, window, property, offset, length, remove, type,
                                             actualType, actualFormat, items, bytesAfter, value);
    check.reading = None;
    if (!check.readingGoneWindow)
        return status;
    *actualType = None;  // Xlib's answer for a property the window does not have
    *actualFormat = 0;
    *items = 0;
    *bytesAfter = 0;
    *value = nullptr;
    return Success;
}

// freeglut's glutInit where freeglut is linked into the program from a static library (the
// portable build, tools/portable/build-inside), which renames it to this so that the program's
// own can stand in front of it; null where freeglut is a shared library.
extern "C" void freeglutStaticGlutInit(int* argc, char** argv) __attribute__((weak));

// The program's own call; freeglut's glutInit does the work.
extern "C" void glutInit(int* argc, char** argv)
{
    using Init = void (*)(int*, char**);
    static const auto glutInitItself =
        freeglutStaticGlutInit ? freeglutStaticGlutInit : reinterpret_cast<Init>(dlsym(RTLD_NEXT, "glutInit"));
    if (!glutInitItself)
        return;
    check.xlibHandler = XSetErrorHandler(passGoneCheckWindow);
    check.starting = true;
    glutInitItself(argc, argv);
    check.starting = false;
    XSetErrorHandler(check.xlibHandler);
}
