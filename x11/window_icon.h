// The window's icon as X11's _NET_WM_ICON holds it: a table that `make pictures` writes into
// window_icon.cpp as it draws packaging/icons' PNG files, from the same pictures.
#pragma once

#include <cstddef>

// For each of the icon's sizes in turn: its width, its height, then its pixels row by row from
// the top, each as 0xAARRGGBB (not premultiplied), as EWMH lays the property out; CARDINALs,
// which Xlib takes as a long each.
extern const unsigned long windowIcon[];
extern const std::size_t windowIconLength;  // values
