// The pop-up menu's first opening, shown whole. freeglut makes the menu's window at 300 x 300
// pixels and makes its GL context current there; at the first opening it shrinks the window to
// the menu's size and draws the menu. Mesa keeps a window's buffer at the size it had when the
// context was made current, until that buffer's first swap, so the first picture lands out of
// sight and the menu stays an empty box; and freeglut draws the menu again only when the lit
// entry changes (docs/linux-desktop.md). So this part stands in for GLX's glXSwapBuffers, which
// freeglut calls to show each picture, and after a menu window's first swap, when the buffer
// has taken the window's size, asks freeglut for one more picture of it.
#include <GL/freeglut.h>
#include <GL/glx.h>
#include <dlfcn.h>

#include <algorithm>
#include <vector>


namespace {

struct Pictures {
    std::vector<GLXDrawable> swapped;  // the windows swapped at least once (the window, the menu)
};

Pictures pictures;

// freeglut's menus are the program's only override-redirect windows.
bool isMenu(Display* display, GLXDrawable drawable)
{
    XWindowAttributes attributes;
    return XGetWindowAttributes(display, drawable, &attributes) && attributes.override_redirect;
}

}  // namespace

// Found before GLX's own by freeglut's calls, since the program exports it.
extern "C" void glXSwapBuffers(Display* display, GLXDrawable drawable)
{
    using SwapBuffers = void (*)(Display*, GLXDrawable);
    static const auto glxSwapBuffers = reinterpret_cast<SwapBuffers>(dlsym(RTLD_NEXT, "glXSwapBuffers"));
    if (glxSwapBuffers)
        glxSwapBuffers(display, drawable);
    if (std::find(pictures.swapped.begin(), pictures.swapped.end(), drawable) != pictures.swapped.end())
        return;
    pictures.swapped.push_back(drawable);
    if (isMenu(display, drawable))
        glutPostRedisplay();  // freeglut swaps a menu's buffers with the menu's window current
}
