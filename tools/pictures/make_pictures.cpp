// Makes the README's pictures and the program's icon from the real program's own frames, on a
// private X server: the overview camera, the camera that follows the torus, one whole lap of
// the teapot; and the icon, its bodies cut out of frames drawn in a larger window.
//
//   make_pictures FOLDER ICONS TABLE    writes overview.png, follow.png, teapot-lap.png (animated)
//                                       and icon-16.png (the smallest icon enlarged, on two
//                                       panels) into FOLDER, tezmo-N.png for each icon size and
//                                       tezmo-maskable-512.png into ICONS, and into the C++ source
//                                       TABLE the window's icon, its sizes' pixels as X11's
//                                       _NET_WM_ICON holds them
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "icon_drawing.h"
#include "png_writer.h"
#include "x_session.h"

namespace {

constexpr long overviewFrame = 140;   // the three bodies well apart
constexpr long lapStart = 492;        // the teapot's lap repeats from here ...
constexpr long lapFrames = 535;       // ... every this many frames
constexpr long lapStride = 5;         // frames between two pictures of the animation
constexpr int lapDelayMs = 83;        // five frames at 60 frames a second
constexpr long followFrom = lapStart + lapFrames;  // the menu switches the camera after this frame
constexpr long followFrame = followFrom + 330;  // the sphere and the teapot in view too
constexpr long lastFrame = followFrame + 1;

// The icon's bodies come from a run in a window three times as large, the same pictures at
// three times their pixels: the torus and the sphere from the overview, the teapot side on
// from the follow camera.
constexpr int iconWindowWidth = 2400, iconWindowHeight = 1800;  // pixels
constexpr long iconFollowFrom = 1027;  // the menu switches the camera after this frame
constexpr long iconFollowFrame = 1357;  // the teapot lit, side on, above the torus
constexpr Geometry torusPart = {600, 390, 450, 420};    // pixels of the overview frame
constexpr Geometry spherePart = {750, 960, 330, 300};   // pixels of the overview frame
constexpr Geometry teapotPart = {840, 120, 720, 410};   // pixels of the follow frame
constexpr int smallSizes[] = {16, 20, 24};  // pixels square: the teapot alone
constexpr int largeSizes[] = {32, 40, 48, 64, 128, 192, 256, 512};  // pixels square: all three
constexpr int maskableSize = 512;  // pixels square
// The sizes the window's icon carries, in this order: EWMH's 16, 32 and 48, and larger ones.
constexpr int windowSizes[] = {16, 24, 32, 48, 64, 128, 256};  // pixels square
// A maskable icon may be cut to any shape that holds the circle of 80 % of its side about its
// middle; the drawing goes in the square inside that circle.
const double maskableSafeSide = 0.8 / std::sqrt(2.0);  // of the side
constexpr unsigned char pageBackground[3] = {0, 0, 0};  // web/page/page.css
// A dark and a light panel, as desktops colour them (KDE's Breeze Dark and Breeze).
constexpr unsigned char darkPanel[3] = {0x31, 0x36, 0x3b};
constexpr unsigned char lightPanel[3] = {0xef, 0xf0, 0xf1};
constexpr int smallestShownEnlarged = 8;  // times, in docs/icon-16.png

// The outline round the bodies, in pixels: a pixel and a half at the small sizes, where it
// is what a light panel shows of the teapot's bright side; in proportion from 48 pixels up.
double outlineAt(int size)
{
    return std::max(1.5, size / 32.0);
}

// The small icon (16 to 24 pixels) and the larger ones, and the larger one shrunk into the
// maskable icon's safe square. The placements are fractions of the icon's side.
struct IconBodies {
    RgbaImage torus, sphere, teapot;
    RgbaImage brightTeapot;  // lifted further, for the small sizes, where its shaded half must read too
};
constexpr double largeLift = 0.6, smallLift = 0.4;

std::vector<Placement> smallDrawing(const IconBodies& bodies)
{
    const double width = 0.96;
    const double height = width * bodies.teapot.height / bodies.teapot.width;
    return {{&bodies.brightTeapot, (1 - width) / 2, (1 - height) / 2, width}};
}

std::vector<Placement> largeDrawing(const IconBodies& bodies)
{
    return {{&bodies.torus, 0.05, 0.49, 0.42}, {&bodies.sphere, 0.56, 0.58, 0.38},
            {&bodies.teapot, 0.03, 0.05, 0.94}};
}

std::vector<Placement> withinSquare(std::vector<Placement> drawing, double side)
{
    const double margin = (1 - side) / 2;
    for (Placement& placed : drawing) {
        placed.left = margin + placed.left * side;
        placed.top = margin + placed.top * side;
        placed.width *= side;
    }
    return drawing;
}

void place(RgbaImage& canvas, const RgbaImage& picture, int left, int top)
{
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            for (int i = 0; i < 4; ++i)
                canvas.rgba[((static_cast<std::size_t>(top + y)) * canvas.width + left + x) * 4 + i] =
                    picture.rgba[(static_cast<std::size_t>(y) * picture.width + x) * 4 + i];
}

// The 16 pixel icon on a dark and on a light panel, enlarged and at its size beside it.
RgbaImage smallestOnPanels(const RgbaImage& icon)
{
    const int big = icon.width * smallestShownEnlarged, gap = icon.width;
    RgbaImage strip;
    strip.width = 2 * (gap + big + gap + icon.width + gap);
    strip.height = gap + big + gap;
    strip.rgba.resize(static_cast<std::size_t>(strip.width) * strip.height * 4);
    int left = 0;
    for (const unsigned char* panel : {darkPanel, lightPanel}) {
        RgbaImage area;
        area.width = strip.width / 2;
        area.height = strip.height;
        area.rgba.resize(static_cast<std::size_t>(area.width) * area.height * 4, 0);
        area = onPanel(area, panel);
        const RgbaImage shown = onPanel(icon, panel);
        place(area, enlarged(shown, smallestShownEnlarged), gap, gap);
        place(area, shown, gap + big + gap, (strip.height - icon.height) / 2);
        place(strip, area, left, 0);
        left += area.width;
    }
    return strip;
}

// The window's icon, the same pictures as the PNG files of its sizes, as a C++ table the program
// links and hands to XChangeProperty: _NET_WM_ICON's CARDINALs, which Xlib takes as a long each.
bool writeWindowIcon(const std::map<int, RgbaImage>& drawn, const std::string& path)
{
    std::ofstream out(path);
    out << "// The window's icon as X11's _NET_WM_ICON holds it: packaging/icons/tezmo-N.png's pixels, written\n"
           "// with them from the same pictures by `make pictures` (tools/pictures/make_pictures.cpp).\n"
           "// Do not edit.\n"
           "#include \"window_icon.h\"\n\n"
           "const unsigned long windowIcon[] = {\n";
    constexpr int perLine = 8;  // values
    for (int size : windowSizes) {
        const auto found = drawn.find(size);
        if (found == drawn.end())
            return false;
        const RgbaImage& icon = found->second;
        out << "    // " << icon.width << " x " << icon.height << "\n    " << icon.width << ", " << icon.height << ",";
        const std::size_t pixels = static_cast<std::size_t>(icon.width) * icon.height;
        for (std::size_t i = 0; i < pixels; ++i) {
            const unsigned char* rgba = &icon.rgba[i * 4];
            char value[16];
            std::snprintf(value, sizeof value, "0x%02x%02x%02x%02x,", rgba[3], rgba[0], rgba[1], rgba[2]);
            out << (i % perLine == 0 ? "\n    " : " ") << value;
        }
        out << "\n";
    }
    out << "};\n\nconst std::size_t windowIconLength = sizeof windowIcon / sizeof windowIcon[0];\n";
    return static_cast<bool>(out);
}

bool makeIcons(const std::string& folder, const std::string& icons, const std::string& table)
{
    const std::string script = "1:resize=" + std::to_string(iconWindowWidth) + "x" +
                               std::to_string(iconWindowHeight) + " " + std::to_string(overviewFrame) +
                               ":picture " + std::to_string(iconFollowFrom) + ":menu=1 " +
                               std::to_string(iconFollowFrame) + ":picture " +
                               std::to_string(iconFollowFrame + 1) + ":key=27";
    Program program = launch({}, script.c_str());
    const int status = waitForExit(program, 300.0);
    if (status != 0) {
        stopProgram(program);
        std::fprintf(stderr, "make_pictures: the program did not run to frame %ld (status %d)\n", iconFollowFrame + 1,
                     status);
        return false;
    }
    const Image overview = readPpm(program.probeFolder() + "/frame-" + std::to_string(overviewFrame) + ".ppm");
    const Image follow = readPpm(program.probeFolder() + "/frame-" + std::to_string(iconFollowFrame) + ".ppm");
    removeFolder(program.folder);
    if (overview.width != iconWindowWidth || follow.width != iconWindowWidth) {
        std::fprintf(stderr, "make_pictures: the frames are %d pixels wide, not %d\n", overview.width, iconWindowWidth);
        return false;
    }
    const IconBodies bodies = {cutOut(overview, torusPart, largeLift), cutOut(overview, spherePart, largeLift),
                               cutOut(follow, teapotPart, largeLift), cutOut(follow, teapotPart, smallLift)};
    if (bodies.torus.width == 0 || bodies.sphere.width == 0 || bodies.teapot.width == 0) {
        std::fprintf(stderr, "make_pictures: a body is missing from its part of the frame\n");
        return false;
    }
    std::map<int, RgbaImage> drawn;  // by size
    for (int size : smallSizes)
        drawn[size] = drawIcon(smallDrawing(bodies), size, outlineAt(size));
    for (int size : largeSizes)
        drawn[size] = drawIcon(largeDrawing(bodies), size, outlineAt(size));
    bool written = writePng(smallestOnPanels(drawn[smallSizes[0]]), folder + "/icon-16.png");
    for (const auto& [size, icon] : drawn)
        written = written && writePng(icon, icons + "/tezmo-" + std::to_string(size) + ".png");
    written = written && writeWindowIcon(drawn, table);
    const double side = maskableSafeSide;
    written = written && writePng(drawIcon(withinSquare(largeDrawing(bodies), side), maskableSize,
                                           outlineAt(maskableSize) * side, pageBackground),
                                  icons + "/tezmo-maskable-" + std::to_string(maskableSize) + ".png");
    if (!written)
        std::fprintf(stderr, "make_pictures: could not write the icons into %s, %s and %s\n", icons.c_str(),
                     folder.c_str(), table.c_str());
    return written;
}

std::string frameFile(const Program& program, long frame)
{
    return program.probeFolder() + "/frame-" + std::to_string(frame) + ".ppm";
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s FOLDER ICONS TABLE\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1], icons = argv[2], table = argv[3];
    if (!startPrivateXServer(iconWindowWidth, iconWindowHeight)) {
        std::fprintf(stderr, "make_pictures: Xvfb would not start\n");
        return 1;
    }

    // One run: the overview, a lap of pictures, then the follow camera chosen as the menu would
    // choose it, and Escape.
    std::string script = std::to_string(overviewFrame) + ":picture ";
    for (long frame = lapStart; frame < lapStart + lapFrames; frame += lapStride)
        script += std::to_string(frame) + ":picture ";
    script += std::to_string(followFrom) + ":menu=1 " + std::to_string(followFrame) + ":picture " +
              std::to_string(lastFrame) + ":key=27";
    Program program = launch({}, script.c_str());
    const int status = waitForExit(program, 120.0);
    if (status != 0) {
        stopProgram(program);
        std::fprintf(stderr, "make_pictures: the program did not run to frame %ld (status %d)\n", lastFrame, status);
        stopPrivateXServer();
        return 1;
    }

    std::vector<Image> lap;
    for (long frame = lapStart; frame < lapStart + lapFrames; frame += lapStride)
        lap.push_back(halfSize(readPpm(frameFile(program, frame))));
    const Image overview = readPpm(frameFile(program, overviewFrame));
    bool written = writePng(overview, folder + "/overview.png") &&
                   writePng(readPpm(frameFile(program, followFrame)), folder + "/follow.png") &&
                   writeAnimatedPng(lap, lapDelayMs, folder + "/teapot-lap.png");
    removeFolder(program.folder);
    written = written && makeIcons(folder, icons, table);
    stopPrivateXServer();
    if (!written) {
        std::fprintf(stderr, "make_pictures: could not write the pictures into %s and %s\n", folder.c_str(),
                     icons.c_str());
        return 1;
    }
    return 0;
}
