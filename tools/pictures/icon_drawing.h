// TEZMO's icon, made of the bodies as the program draws them: each one cut out of a frame of the
// real program, brightened, placed on a transparent square with a dark outline round it, and
// shrunk to the icon's size with every pixel the mean of the ones it stands for.
#pragma once

#include <vector>

#include "png_writer.h"
#include "x_session.h"

// The body in this part of a frame: the pixels that are not the scene's black background, cut
// to the smallest box that holds them, opaque, with their colours lifted so that the shaded
// sides read on a dark panel (each channel c of 0..1 becomes c to the power `lift`: 1 leaves
// them as drawn, less lifts the dark ones most); the rest transparent.
RgbaImage cutOut(const Image& frame, const Geometry& part, double lift);

// Where a body goes in the icon, in fractions of its side from the top-left corner; its height
// follows from its width and the cut-out's proportions.
struct Placement {
    const RgbaImage* body;
    double left, top, width;
};

// The bodies drawn in order (each over the ones before), at size x size pixels, with an outline
// of `outline` pixels of the icon round all of them together; transparent elsewhere, or on
// `background` (red, green, blue) where it is given.
RgbaImage drawIcon(const std::vector<Placement>& bodies, int size, double outline,
                   const unsigned char* background = nullptr);

// A picture on a single colour: what a panel of that colour shows of the icon.
RgbaImage onPanel(const RgbaImage& icon, const unsigned char panel[3]);

// Each pixel a square of `scale` x `scale`, to see a small icon's pixels.
RgbaImage enlarged(const RgbaImage& picture, int scale);
