// Makes the README's pictures and the program's icon from the real program's own frames, on a
// private X server: the overview camera, the camera that follows the torus, one whole lap of
// the teapot, and the three bodies of the overview cut out square at the icon's sizes.
//
//   make_pictures FOLDER ICONS    writes overview.png, follow.png and teapot-lap.png (animated)
//                                 into FOLDER, and tezmo-N.png for each icon size into ICONS
#include <cstdio>
#include <string>
#include <vector>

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
constexpr Geometry iconPart = {240, 140, 400, 400};  // pixels of the overview: the three bodies
constexpr int iconSizes[] = {16, 24, 32, 48, 64, 128, 256};  // pixels square

std::string frameFile(const Program& program, long frame)
{
    return program.probeFolder() + "/frame-" + std::to_string(frame) + ".ppm";
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s FOLDER ICONS\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1], icons = argv[2];
    if (!startPrivateXServer()) {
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
    for (int size : iconSizes)
        written = written && writePng(shrunk(overview, iconPart, size, size),
                                      icons + "/tezmo-" + std::to_string(size) + ".png");
    removeFolder(program.folder);
    stopPrivateXServer();
    if (!written) {
        std::fprintf(stderr, "make_pictures: could not write the pictures into %s and %s\n", folder.c_str(),
                     icons.c_str());
        return 1;
    }
    return 0;
}
