// PNG and animated PNG files from RGB pictures.
#pragma once

#include <string>
#include <vector>

#include "x_session.h"

// Both return false if the file could not be written.
bool writePng(const Image& picture, const std::string& path);

// Every picture the size of the first, each shown for `delayMs`, looping for ever.
bool writeAnimatedPng(const std::vector<Image>& pictures, int delayMs, const std::string& path);

// A part of the picture at width x height, each pixel the mean of the ones it stands for; the
// part must be at least that size.
Image shrunk(const Image& picture, const Geometry& part, int width, int height);

// Half the width and height, each pixel the mean of four.
Image halfSize(const Image& picture);
