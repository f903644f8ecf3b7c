// The window's icon as X11's _NET_WM_ICON holds it, made from the PNG icons built into the program.
#pragma once

#include <cstddef>
#include <vector>

// One of packaging/icons' PNG files, its bytes as they are (made at build time by embed-icons.cmake).
struct EmbeddedPng {
    int size;  // pixels square
    const unsigned char* bytes;
    std::size_t length;  // bytes
};

extern const EmbeddedPng embeddedIcons[];
extern const std::size_t embeddedIconCount;

// For each embedded icon in turn: its width, its height, then its pixels row by row from the
// top, each as 0xAARRGGBB (not premultiplied), as EWMH lays the property out. Empty if any of
// them cannot be read.
std::vector<unsigned long> windowIconProperty();
