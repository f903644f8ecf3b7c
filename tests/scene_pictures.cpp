// The hues of the scene's materials, and what the window tests read from a picture.
#include "scene_pictures.h"

#include <algorithm>
#include <cstdlib>

// The lit colours of the three materials under the white light: the teapot olive yellow (red and
// green equal), the sphere gold (green well below red, little blue), the torus a greyish violet
// (green below both red and blue).
Hue hueOf(Rgb c)
{
    const int brightest = std::max({c.red, c.green, c.blue});
    if (brightest < 8)
        return Hue::black;
    if (std::abs(c.red - c.green) <= std::max(6, c.red / 10) && c.blue < c.red * 8 / 10)
        return Hue::teapot;
    if (c.green < c.red * 9 / 10 && c.green > c.red / 2 && c.blue < c.green * 6 / 10)
        return Hue::sphere;
    if (c.green < c.red && c.green < c.blue)
        return Hue::torus;
    return Hue::other;
}

Hue hueAround(const Image& image, int x, int y, int radius)
{
    int counts[5] = {};
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx) {
            const int px = x + dx, py = y + dy;
            if (px >= 0 && py >= 0 && px < image.width && py < image.height)
                ++counts[static_cast<int>(hueOf(image.at(px, py)))];
        }
    return static_cast<Hue>(std::max_element(counts, counts + 5) - counts);
}

bool isBlack(const Image& image, int x, int y, int radius)
{
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx)
            if (hueOf(image.at(x + dx, y + dy)) != Hue::black)
                return false;
    return true;
}

int textLines(const Image& menu)
{
    int lines = 0;
    bool inLine = false;
    for (int y = 4; y < menu.height - 4; ++y) {
        bool text = false;
        for (int x = 4; x < menu.width - 4 && !text; ++x) {
            const Rgb c = menu.at(x, y);
            text = c.red + c.green + c.blue < 200;
        }
        lines += text && !inLine;
        inLine = text;
    }
    return lines;
}

bool middleIsTorus(const Image& image)
{
    return hueAround(image, image.width / 2, image.height / 2, 6) == Hue::torus;
}

bool middleIsEmpty(const Image& image)
{
    return isBlack(image, image.width / 2, image.height / 2, 6);
}

bool showsSomething(const Image& image)
{
    for (std::size_t i = 0; i < image.rgb.size(); i += 3 * 7)
        if (image.rgb[i] > 20 || image.rgb[i + 1] > 20 || image.rgb[i + 2] > 20)
            return true;
    return false;
}
