// The keyboard for the program's window where no window manager gives it.
#pragma once

#include <X11/Xlib.h>

// Called just after the window has been asked to be shown: with no window manager on its screen,
// gives it the keyboard focus, as a window manager gives a window it shows.
void takeKeyboardWithoutWindowManager(Display* display, Window window);
