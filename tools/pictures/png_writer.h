// PNG files from RGB and RGBA pictures, and animated PNG files from RGB ones.
#pragma once

#include <string>
#include <vector>

#include "x_session.h"

// A picture with an alpha channel, rows from the top, 4 bytes a pixel: red, green, blue, alpha
// (0 transparent, 255 opaque), not premultiplied.
struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgba;
};

// Each returns false if the file could not be written.
bool writePng(const Image& picture, const std::string& path);
bool writePng(const RgbaImage& picture, const std::string& path);

// Every picture the size of the first, each shown for `delayMs`, looping for ever.
bool writeAnimatedPng(const std::vector<Image>& pictures, int delayMs, const std::string& path);

// A part of the picture at width x height, each pixel the mean of the ones it stands for; the
// part must be at least that size.
Image shrunk(const Image& picture, const Geometry& part, int width, int height);

// Half the width and height, each pixel the mean of four.
Image halfSize(const Image& picture);
