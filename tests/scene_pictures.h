// What a picture of the scene shows: the bodies told apart by the hues of their materials, and
// the few questions the window tests ask of a picture.
#pragma once

#include "x_session.h"

enum class Hue { black, teapot, sphere, torus, other };

Hue hueOf(Rgb c);

// The hue most of the pixels within `radius` of (x, y) have.
Hue hueAround(const Image& image, int x, int y, int radius = 3);

// True if every pixel within `radius` of (x, y) is black.
bool isBlack(const Image& image, int x, int y, int radius);

// The lines of text in a picture of a menu: bands of rows with dark pixels inside its bevel.
int textLines(const Image& menu);

// The follow camera puts the torus in the middle; the overview looks down on an empty origin.
bool middleIsTorus(const Image& image);
bool middleIsEmpty(const Image& image);

// Anything lit at all.
bool showsSomething(const Image& image);
