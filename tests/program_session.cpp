// The program under test as a person uses it: its window, its pictures, clicks and keys.
#include <gtest/gtest.h>  // ahead of Xlib, whose None would clash with it

#include "program_session.h"

#include <sstream>

#include "scene_pictures.h"

namespace {

constexpr int menuEntries = 3;

}  // namespace

Session::Session(const std::vector<std::string>& arguments, const char* probeScript,
                 const std::vector<std::string>& environment)
    : Session(launch(arguments, probeScript, environment), 20.0)
{
}

Session::Session(Program started, double patience) : program(std::move(started)), patience(patience)
{
    window = findWindow("TEZMO", patience);
}

Session::~Session()
{
    stopProgram(program);
    if (!::testing::Test::HasFailure())  // a failed test leaves its folder to look into
        removeFolder(program.folder);
}

bool Session::waitForPicture(const std::function<bool(const Image&)>& holds, Image* seen)
{
    Image last;
    const bool ok = waitUntil([&] { last = grab(window); return last.width > 0 && holds(last); }, patience);
    if (!ok)
        writePpm(last, program.folder + "/last-seen.ppm");
    if (seen)
        *seen = last;
    return ok;
}

bool Session::pressKey(const char* key)
{
    const Geometry at = geometryOf(window);
    return xdotool({"mousemove", std::to_string(at.x + at.width / 2), std::to_string(at.y + at.height / 2),
                    "key", key});
}

bool Session::clickAt(int x, int y, const char* button)
{
    return xdotool({"mousemove", std::to_string(x), std::to_string(y), "click", button});
}

int Session::exitStatus()
{
    return waitForExit(program, patience);
}

bool Session::chooseMenuEntry(int index, MenuWay way)
{
    const bool dragging = way == MenuWay::pressDragRelease;
    const Geometry at = geometryOf(window);
    if (!xdotool({"mousemove", std::to_string(at.x + at.width / 2), std::to_string(at.y + at.height / 2),
                  dragging ? "mousedown" : "click", "3"}))
        return false;
    const Window menu = findMenu(patience);
    if (!menu)
        return false;
    // freeglut draws the menu, and lights an entry, once the pointer moves over it.
    const Geometry box = geometryOf(menu);
    const int entryX = box.x + box.width / 2;
    const int entryY = box.y + box.height * (2 * index + 1) / (2 * menuEntries);
    return xdotool({"mousemove", std::to_string(entryX - 5), std::to_string(entryY)}) &&
           xdotool({"mousemove", std::to_string(entryX), std::to_string(entryY)}) &&
           xdotool({dragging ? "mouseup" : "click", dragging ? "3" : "1"}) &&
           waitUntil([] { return findMenu(0.0) == 0; }, patience);
}

Window findMenu(double seconds)
{
    return findWindow("freeglut menu", seconds);
}

void checkEndedSilently(Session& session)
{
    EXPECT_EQ(session.exitStatus(), 0);
    EXPECT_EQ(readFile(session.program.folder + "/stdout"), "");
    EXPECT_EQ(readFile(session.program.folder + "/stderr"), "");
}

void checkMenuSwitchesTheCameraAndExits(Session& session, MenuWay way)
{
    ASSERT_TRUE(session.chooseMenuEntry(1, way));  // "Sleduj torus"
    EXPECT_TRUE(session.waitForPicture(middleIsTorus)) << "the camera does not follow the torus";
    ASSERT_TRUE(session.chooseMenuEntry(0, way));  // "Pohyb teles"
    EXPECT_TRUE(session.waitForPicture(middleIsEmpty)) << "the overview did not come back";
    ASSERT_TRUE(session.chooseMenuEntry(2, way));  // "Exit"
    checkEndedSilently(session);  // nothing written after any of the choices either
}

bool projectionScales(const std::string& poses, long frame, double& horizontal, double& vertical)
{
    std::istringstream lines(poses);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        long at = 0;
        std::string body;
        std::vector<double> numbers;
        words >> at >> body;
        for (double value = 0; words >> value;)
            numbers.push_back(value);
        if (at == frame && numbers.size() == 18) {  // the model-view matrix, then the two scales
            horizontal = numbers[16];
            vertical = numbers[17];
            return true;
        }
    }
    return false;
}

bool projectionAtSize(Session& session, int width, int height, double& horizontal, double& vertical)
{
    for (int attempt = 0; attempt < 20; ++attempt) {
        const long frame = requestFrame(session.program, session.patience);
        if (frame <= 0)
            return false;
        const std::string probe = session.program.probeFolder();
        const Image picture = readPpm(probe + "/frame-" + std::to_string(frame) + ".ppm");
        if (picture.width == width && picture.height == height)
            return projectionScales(readFile(probe + "/poses.txt"), frame, horizontal, vertical);
    }
    return false;
}
