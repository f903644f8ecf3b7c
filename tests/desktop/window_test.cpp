// The real program in a private X server, used as a person would use it: its window, its
// pictures, the menu, the keys, resizing and leaving.
#include <gtest/gtest.h>

#include <X11/Xproto.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <map>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "program_session.h"
#include "scene_pictures.h"
#include "scene_rules.h"
#include "x_session.h"

namespace {

// TEZMO_TEST_WINDOW_MANAGER names a window manager to run the suite under, such as openbox.
const bool onXServer = runOnPrivateXServer(std::getenv("TEZMO_TEST_WINDOW_MANAGER") ?
                                           std::getenv("TEZMO_TEST_WINDOW_MANAGER") : "");

class RealWindow : public OnPrivateXServer {};

// ---- Where a world point lands in the picture -----------------------------------------------

struct Vec {
    double x, y, z;
};
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec cross(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
Vec unit(Vec a) { const double n = std::sqrt(dot(a, a)); return {a.x / n, a.y / n, a.z / n}; }

struct Pixel {
    int x, y;  // from the top-left corner
};

// A camera at `eye` looking at the origin with +Y up, through a 45-degree vertical field of view
// onto a picture of width x height pixels.
Pixel project(Vec point, Vec eye, int width, int height)
{
    const Vec forward = unit(Vec{0, 0, 0} - eye);
    const Vec side = unit(cross(forward, {0, 1, 0}));
    const Vec up = cross(side, forward);
    const Vec relative = point - eye;
    const double depth = dot(relative, forward);
    const double focal = 1.0 / std::tan(45.0 / 2 * M_PI / 180);
    const double aspect = static_cast<double>(width) / height;
    const double ndcX = focal / aspect * dot(relative, side) / depth;
    const double ndcY = focal * dot(relative, up) / depth;
    return {static_cast<int>(std::lround((ndcX + 1) / 2 * width)),
            static_cast<int>(std::lround((1 - ndcY) / 2 * height))};
}

const Vec overviewEye = {0, 20, 1};

// ---- Driving the program --------------------------------------------------------------------


// Press, drag and release on a bare X server; under a window manager, where freeglut takes
// that for another entry, clicks.
MenuWay personsWay()
{
    return windowManagerRunning() ? MenuWay::clickThenClick : MenuWay::pressDragRelease;
}

constexpr int menuEntries = 3;

// ---- The tests ------------------------------------------------------------------------------

// The program writes none of its own files, anywhere: every file call it makes, in any thread,
// is watched, not only its folders. The GL driver's shader cache is the driver's, and its user's
// to move or turn off: turned off here, as a user may, so that whatever is written is the program's.
TEST_F(RealWindow, OpensTitledAtTheCornerAndEndsOnEscapeSayingNothing)
{
    Session session(launchWatchingFiles({"--no-such-option", "stray-word"}, {"MESA_SHADER_CACHE_DISABLE=true"}),
                    patience);  // not even the probe
    ASSERT_NE(session.window, 0u) << "no window titled TEZMO";
    // The window, with a window manager's frame where there is one, starts at the screen's corner.
    const Geometry geometry = geometryOf(session.window);
    const Geometry frame = frameExtents(session.window);
    EXPECT_EQ(geometry.x - frame.x, 0);
    EXPECT_EQ(geometry.y - frame.y, 0);
    EXPECT_EQ(geometry.width, 800);
    EXPECT_EQ(geometry.height, 600);
    EXPECT_TRUE(session.waitForPicture(showsSomething));

    ASSERT_TRUE(session.pressKey("Escape"));
    checkEndedSilently(session);
    std::vector<std::string> writes;
    EXPECT_TRUE(fileWrites(session.program, writes)) << "strace saw no start of the program";
    for (const std::string& write : writes)
        ADD_FAILURE() << "wrote a file: " << write;
    EXPECT_TRUE(filesIn(session.program.folder + "/work").empty()) << "created a file in its folder";
    EXPECT_TRUE(filesIn(session.program.folder + "/home").empty()) << "created a file in its home";
}

// A window manager gives the keyboard to the windows it shows; the program's window takes it
// only where none runs, and then as soon as it is shown, once. Under a window manager it asks
// for it never, not even in vain before the window manager has shown it.
TEST_F(RealWindow, AsksForTheKeyboardOnlyWhereNoWindowManagerGivesIt)
{
    const bool managed = windowManagerRunning();
    ASSERT_TRUE(watchRequests(X_SetInputFocus, true)) << "the X server will not record requests";  // the program's
    Session session({}, nullptr);
    ASSERT_NE(session.window, 0u);
    ASSERT_TRUE(session.waitForPicture(showsSomething));
    if (!managed) {
        EXPECT_TRUE(waitUntil([&] { return requestNamed(session.window); }, patience))
            << "the program never asked for the keyboard";
    }
    const std::vector<Window> asked = windowsRequested();
    stopWatchingRequests();
    EXPECT_EQ(asked, managed ? std::vector<Window>{} : std::vector<Window>{session.window})
        << "the windows the program asked to be given the keyboard";
    Window focus = 0;
    int revertTo = 0;
    XGetInputFocus(xDisplay(), &focus, &revertTo);
    if (!managed) {
        EXPECT_EQ(focus, session.window) << "the window does not have the keyboard";
        EXPECT_EQ(revertTo, RevertToPointerRoot) << "the keyboard does not go back where it was when the window goes";
    }
    ASSERT_TRUE(session.pressKey("Escape"));
    checkEndedSilently(session);
}

TEST_F(RealWindow, FirstFrameShowsEachBodyWhereItsPositionProjects)
{
    // Frame 1 from the overview; then the camera is switched to follow the torus for frame 2.
    // The test ends the program itself once frame 2 is taken: ended by the script, it could be
    // gone before a window manager had shown its window to the session looking for it.
    Session session({}, "1:picture 1:menu=1 2:picture");
    ASSERT_NE(session.window, 0u);
    ASSERT_TRUE(waitUntil([&] { return fileExists(framePicture(session.program, 2)); }, session.patience))
        << "the program never drew frame 2";
    ASSERT_TRUE(session.pressKey("Escape"));
    checkEndedSilently(session);
    const std::string probe = session.program.probeFolder();

    const Image first = readPpm(framePicture(session.program, 1));
    ASSERT_EQ(first.width, 800);
    ASSERT_EQ(first.height, 600);
    for (const Pixel corner : {Pixel{2, 2}, Pixel{797, 2}, Pixel{2, 597}, Pixel{797, 597}})
        EXPECT_TRUE(isBlack(first, corner.x, corner.y, 2)) << corner.x << ", " << corner.y;

    const struct {
        const char* body;
        Vec at;
        Hue hue;
    } expected[] = {
        {"teapot", {0.1, 3, 2.5}, Hue::teapot},
        {"sphere", {7, -3, 0}, Hue::sphere},
        {"torus's ring, inside", {3, 0, 0}, Hue::torus},   // the ring's centre (4, 0, 0) is its hole
        {"torus's ring, outside", {5, 0, 0}, Hue::torus},
        {"torus's hole", {4, 0, 0}, Hue::black},
    };
    for (const auto& body : expected) {
        const Pixel pixel = project(body.at, overviewEye, first.width, first.height);
        EXPECT_EQ(hueAround(first, pixel.x, pixel.y), body.hue) << body.body << " at " << pixel.x << ", " << pixel.y;
    }

    const Image followed = readPpm(framePicture(session.program, 2));
    EXPECT_TRUE(middleIsTorus(followed)) << "the torus is not in front in the follow camera";
    EXPECT_EQ(readFile(probe + "/menu.txt"), "0 Pohyb teles\n1 Sleduj torus\n2 Exit\n");
}

TEST_F(RealWindow, RightButtonMenuSwitchesTheCameraAndExits)
{
    Session session;
    ASSERT_NE(session.window, 0u);
    ASSERT_TRUE(session.waitForPicture(middleIsEmpty)) << "the overview's middle is not empty";

    // Three entries, labelled for freeglut's Latin-1 font.
    ASSERT_TRUE(xdotool({"mousemove", "400", "300", "mousedown", "3"}));
    const Window menu = findMenu(patience);
    ASSERT_NE(menu, 0u) << "the right button opened no menu";
    ASSERT_TRUE(xdotool({"mousemove", "420", "310"}));  // onto the first entry
    Image shown;
    ASSERT_TRUE(lookAtMenu(menu, shown, patience))
        << "the menu shows " << textLines(shown) << " lines, not " << menuEntries
        << (writePpm(shown, session.program.folder + "/menu.ppm"), "; see menu.ppm");
    // Let go outside it: nothing is chosen and the menu stays until a click elsewhere.
    ASSERT_TRUE(xdotool({"mousemove", "100", "100", "mouseup", "3"}));
    ASSERT_TRUE(xdotool({"click", "1"}));
    EXPECT_TRUE(waitUntil([] { return findMenu(0.0) == 0; }, patience));
    EXPECT_EQ(readFile(session.program.probeFolder() + "/menu.txt"), "0 Pohyb teles\n1 Sleduj torus\n2 Exit\n");
    EXPECT_TRUE(session.waitForPicture(middleIsEmpty));

    checkMenuSwitchesTheCameraAndExits(session, personsWay());
}

TEST_F(RealWindow, OtherButtonsAndKeysChangeNothing)
{
    Session session;
    ASSERT_NE(session.window, 0u);
    ASSERT_TRUE(session.waitForPicture(middleIsEmpty));
    checkOtherButtonsAndKeysDoNothing(session);
    ASSERT_TRUE(session.pressKey("Escape"));
    checkEndedSilently(session);
}

// How far the lit pixels reach from a point in each of the four directions, the point itself
// not counted.
struct Reach {
    int left, right, up, down;
};
Reach litReach(const Image& image, Pixel from)
{
    auto run = [&](int dx, int dy) {
        int length = 0;
        for (int x = from.x + dx, y = from.y + dy; x >= 0 && y >= 0 && x < image.width && y < image.height;
             x += dx, y += dy, ++length)
            if (hueOf(image.at(x, y)) == Hue::black)
                break;
        return length;
    };
    return {run(-1, 0), run(1, 0), run(0, -1), run(0, 1)};
}

// The probe's pose lines "frame body m0 .. m15 ...": each body's model-view matrix, by frame and body.
using Matrix = std::array<double, 16>;
std::map<std::pair<long, std::string>, Matrix> posesIn(const std::string& poses)
{
    std::map<std::pair<long, std::string>, Matrix> found;
    std::istringstream lines(poses);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        long frame = 0;
        std::string body;
        Matrix m{};
        words >> frame >> body;
        for (double& value : m)
            words >> value;
        found[{frame, body}] = m;
    }
    return found;
}

// Where the sphere's centre lands in a width x height picture of frame `frame`, seen from the
// overview camera; and whether, by the rules, it is well inside the picture there and clear of
// the teapot and the torus, so that the lit runs through it are the sphere's alone. The sphere
// reaches about a twentieth of the height from its centre and the teapot a tenth, so centres a
// quarter of the height apart leave black between them.
bool sphereStandsClear(long frame, int width, int height, Pixel& sphere)
{
    const scene_rules::TeapotPose teapot = scene_rules::teapotAt(frame);
    const scene_rules::Point sphereAt = scene_rules::sphereAt(frame), torus = scene_rules::torusCentreAt(frame);
    sphere = project({sphereAt.x, -3, sphereAt.z}, overviewEye, width, height);
    const int margin = height / 6;
    bool clear = sphere.x > margin && sphere.y > margin && sphere.x < width - margin && sphere.y < height - margin;
    for (const Pixel other : {project({teapot.x, 3, teapot.z}, overviewEye, width, height),
                              project({torus.x, 0, torus.z}, overviewEye, width, height)})
        clear = clear && std::hypot(other.x - sphere.x, other.y - sphere.y) > height / 4.0;
    return clear;
}

// The first frame after `after` in which the sphere stands clear at this size.
long nextClearFrame(long after, int width, int height)
{
    Pixel sphere{};
    long frame = after + 1;
    while (!sphereStandsClear(frame, width, height, sphere))
        ++frame;
    return frame;
}

TEST_F(RealWindow, ResizingKeepsThePictureUndistortedAndFillingTheWindow)
{
    Session session;
    ASSERT_NE(session.window, 0u);
    const std::string window = std::to_string(session.window);
    // A busy machine still draws this scene at this many frames a second, at any of these sizes.
    constexpr double slowestFrameRate = 5.0;

    const struct {
        int width, height;
    } sizes[] = {{400, 600}, {1200, 300}, {1, 1}, {2000, 1100}, {640, 480}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        ASSERT_TRUE(xdotool({"windowsize", window, std::to_string(size.width), std::to_string(size.height)}));
        ASSERT_TRUE(waitUntil([&] {
            const Geometry now = geometryOf(session.window);
            return now.width == size.width && now.height == size.height;
        }, patience));

        // A frame drawn after the resize fills the window.
        const long resized = frameAtSize(session, size.width, size.height);
        ASSERT_GT(resized, 0) << "no frame filled the window at its new size, or the program stopped drawing";
        if (size.width < 100)
            continue;

        // In the next frame in which the sphere stands clear of the others, it is round and where
        // its centre projects with the window's own aspect. The frame is chosen by the rules, not
        // by the clock, so a slow machine checks as much as a fast one; it is asked for again if
        // the program has drawn it before the request came.
        bool checked = false;
        for (long after = resized; !checked && after < resized + 10000;) {
            const long wanted = nextClearFrame(after, size.width, size.height);
            const long frame =
                requestFrame(session.program, patience + (wanted - after) / slowestFrameRate, wanted);
            ASSERT_GT(frame, 0) << "the program stopped drawing before frame " << wanted;
            Pixel sphere{};
            if (!sphereStandsClear(frame, size.width, size.height, sphere)) {
                after = frame;
                continue;
            }
            const Image picture = readPpm(framePicture(session.program, frame));
            ASSERT_EQ(picture.width, size.width);
            ASSERT_EQ(picture.height, size.height);
            // Its highlight is paler than its gold, so "lit, and not the torus" is the test here.
            const Hue there = hueAround(picture, sphere.x, sphere.y, 1);
            ASSERT_TRUE(there != Hue::black && there != Hue::torus)
                << "no sphere where it projects in frame " << frame << ", at " << sphere.x << ", " << sphere.y;
            // Round, and centred there: the lit runs through the point are as long across as down,
            // and reach as far to either side of it (within 3 pixels, its shading included).
            const Reach reach = litReach(picture, sphere);
            const int across = reach.left + 1 + reach.right, down = reach.up + 1 + reach.down;
            EXPECT_NEAR(static_cast<double>(across) / down, 1.0, 0.12)
                << across << " by " << down << " in frame " << frame;
            EXPECT_LE(std::abs(reach.right - reach.left), 6) << "off centre across in frame " << frame;
            EXPECT_LE(std::abs(reach.down - reach.up), 6) << "off centre down in frame " << frame;
            checked = true;
        }
        EXPECT_TRUE(checked) << "the program drew past every frame asked for in which the sphere stands clear";
    }
    ASSERT_TRUE(session.pressKey("Escape"));
    checkEndedSilently(session);
}

TEST_F(RealWindow, SurvivesThousandsOfFramesOfResizesKeysAndMenuValues)
{
    // Between the frames of 5000: a reshape every 10 frames (no height, 1 x 1 and the very wide and
    // tall among them), every other key but Escape four times over, and menu values known and not.
    std::string script;
    const char* shapes[] = {"800x0", "1x1", "0x0", "1x600", "4000x3", "3x4000", "640x480", "1x0"};
    for (int frame = 10, i = 0; frame <= 5000; frame += 10, ++i)
        script += std::to_string(frame) + ":reshape=" + shapes[i % 8] + " ";
    for (int i = 0; i < 1020; ++i) {
        const int key = i % 255 < 27 ? i % 255 : i % 255 + 1;  // every code but 27
        script += std::to_string(3 + i * 4) + ":key=" + std::to_string(key) + " ";
    }
    const int menuValues[] = {0, 1, 3, -1, 1000, INT_MIN, INT_MAX, 1, 0};
    for (int i = 0; i < 450; ++i)
        script += std::to_string(5 + i * 11) + ":menu=" + std::to_string(menuValues[i % 9]) + " ";
    script += "5001:reshape=800x600 5001:menu=0 5002:mark";

    Session session({}, script.c_str());
    ASSERT_NE(session.window, 0u);
    const std::string lastMark = session.program.probeFolder() + "/frame-5002.mark";
    ASSERT_TRUE(waitForFrame(session.program, 5002, patience)) << "it stopped drawing before frame 5002";
    EXPECT_TRUE(fileExists(lastMark));
    EXPECT_GT(requestFrame(session.program, patience), 5002) << "it stopped drawing";
    EXPECT_TRUE(session.waitForPicture(showsSomething));
    ASSERT_TRUE(session.pressKey("Escape"));
    checkEndedSilently(session);
}

// Where the rules put a body's centre in a frame, in the world.
Vec bodyCentreAt(const std::string& body, long frame)
{
    if (body == "teapot") {
        const scene_rules::TeapotPose teapot = scene_rules::teapotAt(frame);
        return {teapot.x, 3, teapot.z};
    }
    if (body == "sphere") {
        const scene_rules::Point sphere = scene_rules::sphereAt(frame);
        return {sphere.x, -3, sphere.z};
    }
    const scene_rules::Point torus = scene_rules::torusCentreAt(frame);
    return {torus.x, 0, torus.z};
}

// A world point as the overview camera's eye space has it: +X right, +Y up, looking down -Z.
Vec inOverviewEyeSpace(Vec point)
{
    const Vec forward = unit(Vec{0, 0, 0} - overviewEye);
    const Vec side = unit(cross(forward, {0, 1, 0}));
    const Vec up = cross(side, forward);
    const Vec relative = point - overviewEye;
    return {dot(relative, side), dot(relative, up), -dot(relative, forward)};
}

TEST_F(RealWindow, RunsTensOfThousandsOfFramesWithoutDriftOrGrowth)
{
    // Poses do not depend on the window's size, and a small window makes frames quick; so the
    // program runs in one, long enough for dozens of laps of every body.
    constexpr long lastFrame = 20000;
    constexpr long settled = 5000;  // frames after which memory must stay flat
    const struct {
        const char* body;
        long early;  // a frame from which the body's path repeats
        long lap;    // frames in one lap
    } laps[] = {{"teapot", 492, 535}, {"sphere", 1, 361}, {"torus", 1, 360}};

    const auto lateFrame = [&](const auto& lap) { return lap.early + (lastFrame - lap.early) / lap.lap * lap.lap; };
    std::string script;
    for (const auto& lap : laps)
        script += std::to_string(lap.early) + ":pose " + std::to_string(lateFrame(lap)) + ":pose ";
    for (long frame = 1000; frame <= lastFrame; frame += 1000)
        script += std::to_string(frame) + ":rss ";
    script += std::to_string(lastFrame) + ":mark";

    // glibc raises its threshold for giving a large block a mapping of its own each time such a
    // block is freed; from then on the large blocks the GL libraries take while drawing come from
    // the heap, which in some runs grows a megabyte at a time for a minute before it settles.
    // With the threshold fixed, that settling stays out of the readings; a leak still shows, in
    // the heap or in mappings that are never given back.
    Session session({}, script.c_str(), {"MALLOC_MMAP_THRESHOLD_=131072"});
    ASSERT_NE(session.window, 0u);
    ASSERT_TRUE(xdotool({"windowsize", std::to_string(session.window), "80", "60"}));
    const std::string probe = session.program.probeFolder();
    ASSERT_TRUE(waitForFrame(session.program, lastFrame, patience)) << "it stopped drawing before frame " << lastFrame;
    ASSERT_TRUE(fileExists(probe + "/frame-" + std::to_string(lastFrame) + ".mark"));

    const auto poses = posesIn(readFile(probe + "/poses.txt"));
    for (const auto& lap : laps) {
        SCOPED_TRACE(lap.body);
        const auto early = std::make_pair(lap.early, std::string(lap.body));
        const auto late = std::make_pair(lateFrame(lap), std::string(lap.body));
        ASSERT_TRUE(poses.count(early) && poses.count(late));
        EXPECT_GE(late.first - early.first, 30 * lap.lap);
        EXPECT_EQ(poses.at(early), poses.at(late)) << "frame " << early.first << " and frame " << late.first;
        // ... and where the rules put the body then, in the overview camera's eye space.
        for (const auto& key : {early, late}) {
            const Matrix& m = poses.at(key);
            const Vec expected = inOverviewEyeSpace(bodyCentreAt(lap.body, key.first));
            EXPECT_NEAR(m[12], expected.x, 1e-4) << "frame " << key.first;
            EXPECT_NEAR(m[13], expected.y, 1e-4) << "frame " << key.first;
            EXPECT_NEAR(m[14], expected.z, 1e-4) << "frame " << key.first;
        }
    }

    // Memory may rise for a moment and fall back (the allocator's own business); what must not
    // happen is a rise that stays. So the typical reading of the last stretch is set against
    // that of the first stretch after settling: a leak of even 30 bytes a frame would show.
    std::vector<long> readings;
    std::istringstream rss(readFile(probe + "/rss.txt"));
    long frame = 0, kilobytes = 0;
    while (rss >> frame >> kilobytes)
        if (frame >= settled)
            readings.push_back(kilobytes);
    ASSERT_EQ(readings.size(), std::size_t((lastFrame - settled) / 1000 + 1));
    const auto medianOf = [](std::vector<long> values) {
        std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
        return values[values.size() / 2];
    };
    const long early = medianOf({readings.begin(), readings.begin() + 5});
    const long late = medianOf({readings.end() - 5, readings.end()});
    EXPECT_LE(late - early, 256) << "resident memory grew from " << early << " kB to " << late << " kB";

    ASSERT_TRUE(session.pressKey("Escape"));
    checkEndedSilently(session);
}

}  // namespace
