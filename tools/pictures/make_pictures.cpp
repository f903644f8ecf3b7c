// Makes the README's pictures from the real program's own frames, on a private X server: the
// overview camera, the camera that follows the torus, and one whole lap of the teapot.
//
//   make_pictures FOLDER    writes overview.png, follow.png and teapot-lap.png (animated) there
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

std::string frameFile(const Program& program, long frame)
{
    return program.probeFolder() + "/frame-" + std::to_string(frame) + ".ppm";
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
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
    const bool written = writePng(readPpm(frameFile(program, overviewFrame)), folder + "/overview.png") &&
                         writePng(readPpm(frameFile(program, followFrame)), folder + "/follow.png") &&
                         writeAnimatedPng(lap, lapDelayMs, folder + "/teapot-lap.png");
    removeFolder(program.folder);
    stopPrivateXServer();
    if (!written) {
        std::fprintf(stderr, "make_pictures: could not write the pictures into %s\n", folder.c_str());
        return 1;
    }
    return 0;
}
