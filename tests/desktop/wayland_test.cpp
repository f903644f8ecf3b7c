// The real program on Wayland: through Xwayland in a weston compositor, with no display of its
// own. weston runs on its X11 backend inside a private Xvfb, which gives its seat a pointer and
// a keyboard (its headless backend has no seat, and Xwayland crashes when XTEST moves a pointer
// there: see docs/linux-desktop.md). The tests talk to the Xwayland server as an X client would.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "program_session.h"
#include "scene_pictures.h"
#include "window_identity.h"
#include "x_session.h"

namespace {

// Xvfb, weston on it with Xwayland, and this process connected to Xwayland. `xvfbDisplay` is
// the Xvfb underneath, for pictures made without Wayland to set against.
class WestonWithXwayland : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (!startPrivateXServer(screenWidth, screenHeight))
            return;
        xvfbDisplay = std::getenv("DISPLAY");
        // weston's pointer follows the Xvfb's, and whenever weston gives one of Xwayland's windows
        // the pointer, Xwayland puts its own pointer where weston's is: resting in the middle of
        // the screen, over the window, weston's takes back the tests' moves of Xwayland's pointer
        // (xdotool's), and over a menu it lights an entry. So it rests, from before weston starts,
        // where no window or menu of the tests comes.
        XWarpPointer(xDisplay(), 0, DefaultRootWindow(xDisplay()), 0, 0, 0, 0, parkedX, parkedY);
        XSync(xDisplay(), False);
        char pattern[] = "/tmp/tezmo-weston-XXXXXX";
        if (!mkdtemp(pattern))
            return;
        folder = pattern;
        chmod(folder.c_str(), 0700);  // as a runtime folder must be
        const std::string log = folder + "/weston.log";
        weston = fork();
        if (weston == 0) {
            setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
            const int quiet = open("/dev/null", O_WRONLY);
            dup2(quiet, STDOUT_FILENO);
            dup2(quiet, STDERR_FILENO);
            execlp("weston", "weston", "--backend=x11-backend.so", "--xwayland", "--no-config",
                   "--socket=tezmo-test", ("--width=" + std::to_string(screenWidth)).c_str(),
                   ("--height=" + std::to_string(screenHeight)).c_str(), "--idle-time=0",
                   ("--log=" + log).c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        // weston names the display it listens on for Xwayland, which starts at the first client.
        std::string xwayland;
        waitUntil([&] {
            std::istringstream lines(readFile(log));
            for (std::string line; std::getline(lines, line);)
                if (const std::size_t at = line.find("xserver listening on display "); at != std::string::npos)
                    xwayland = line.substr(at + 29);
            return !xwayland.empty();
        }, patience);
        underneath = XOpenDisplay(xvfbDisplay.c_str());
        // Xwayland is there once it answers; weston manages its windows once it frames one.
        parked = underneath && pointerParked();
        ready = underneath && !xwayland.empty() && connectToDisplay(xwayland) && framesNewWindows(patience);
    }
    void TearDown() override
    {
        // Off Xwayland first: it ends with weston, and Xlib ends a process whose server goes.
        if (!xvfbDisplay.empty())
            connectToDisplay(xvfbDisplay);
        if (underneath)
            XCloseDisplay(underneath);
        if (weston > 0) {
            kill(weston, SIGTERM);
            waitpid(weston, nullptr, 0);
        }
        stopPrivateXServer();
        if (!folder.empty())
            removeFolder(folder);
    }

    // weston's screen fills the Xvfb. Its pointer rests at the top-right corner, on weston's
    // panel: the tests' windows open below the panel (weston 10) or at the top-left corner
    // (weston 14), none wider than 1000 pixels, and their menus open in their middle.
    static constexpr int screenWidth = 1280, screenHeight = 1024;  // pixels
    static constexpr int parkedX = screenWidth - 1, parkedY = 0;

    // The Xvfb's pointer, which weston's follows, is where it was parked, on weston's screen.
    bool pointerParked() const
    {
        Window root = 0, child = 0;
        int x = -1, y = -1, inWindowX = 0, inWindowY = 0;
        unsigned int buttons = 0;
        return XQueryPointer(underneath, DefaultRootWindow(underneath), &root, &child, &x, &y, &inWindowX,
                             &inWindowY, &buttons) &&
               x == parkedX && y == parkedY && child != 0;
    }

    bool ready = false, parked = false;
    std::string xvfbDisplay, folder;
    Display* underneath = nullptr;  // the Xvfb, where weston's screen is seen
    pid_t weston = -1;
};

auto* const wayland = static_cast<WestonWithXwayland*>(::testing::AddGlobalTestEnvironment(new WestonWithXwayland));

class ThroughXwayland : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(wayland->ready) << "weston with Xwayland would not start";
        ASSERT_TRUE(wayland->parked) << "the pointer is not where it was parked, off the tests' windows";
    }

    // weston maps a new window's frame at the origin and places and raises it a moment later,
    // once its shell shows the window: a menu opened before then opens in the wrong place and
    // ends up under the frame. The window has its place when weston's screen, on the Xvfb
    // underneath, shows the scene's black where the window is; weston's desktop is not black.
    static bool placedByWeston(Window window)
    {
        return waitUntil([&] {
            const Geometry at = geometryOf(window);
            const Image seen = grabPart(DefaultRootWindow(wayland->underneath), at, wayland->underneath);
            const int inset = 8;  // pixels in from the edges
            return seen.width > 2 * inset && seen.height > 2 * inset &&
                   isBlack(seen, inset, inset, 2) && isBlack(seen, seen.width - inset, inset, 2) &&
                   isBlack(seen, inset, seen.height - inset, 2) &&
                   isBlack(seen, seen.width - inset, seen.height - inset, 2);
        }, patience);
    }
};

// ---- The tests ------------------------------------------------------------------------------

TEST_F(ThroughXwayland, OpensDrawsAndEndsOnEscapeSayingNothing)
{
    Session session({"--no-such-option"}, nullptr);
    ASSERT_NE(session.window, 0u) << "no window titled TEZMO";
    // A Wayland compositor places windows itself: the size is the program's, the place weston's.
    const Geometry client = geometryOf(session.window);
    EXPECT_EQ(client.width, 800);
    EXPECT_EQ(client.height, 600);
    EXPECT_TRUE(session.waitForPicture(showsSomething));
    // Keys reach the window once weston shows it and gives it the focus: on a fresh system
    // weston's shell loads its fonts first, and a key pressed before then goes nowhere.
    ASSERT_TRUE(placedByWeston(session.window)) << "weston never showed the window";
    ASSERT_TRUE(session.pressKey("Escape"));
    checkEndedSilently(session);
}

TEST_F(ThroughXwayland, DrawsTheVeryPicturesItDrawsOnAPlainXServer)
{
    // The same frames, both cameras, once through Xwayland and once on the Xvfb underneath.
    const char* script = "1:picture 140:picture 140:menu=1 141:picture 500:picture 500:key=27";
    Session throughWayland({}, script);
    Session onXvfb({}, script, {"DISPLAY=" + wayland->xvfbDisplay});
    checkEndedSilently(throughWayland);
    checkEndedSilently(onXvfb);
    for (const long frame : {1, 140, 141, 500}) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        const std::string wayland = readFile(framePicture(throughWayland.program, frame));
        ASSERT_FALSE(wayland.empty());
        EXPECT_TRUE(wayland == readFile(framePicture(onXvfb.program, frame))) << "the pictures differ";
    }
    EXPECT_TRUE(middleIsTorus(readPpm(framePicture(throughWayland.program, 141))));
}

TEST_F(ThroughXwayland, ResizedItFillsTheWindowUndistorted)
{
    Session session;
    ASSERT_NE(session.window, 0u);
    ASSERT_TRUE(placedByWeston(session.window)) << "weston never showed the window";
    const struct {
        int width, height;
    } sizes[] = {{1000, 400}, {300, 700}, {1, 1}, {640, 480}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        ASSERT_TRUE(xdotool({"windowsize", std::to_string(session.window), std::to_string(size.width),
                             std::to_string(size.height)}));
        ASSERT_TRUE(waitUntil([&] {
            const Geometry now = geometryOf(session.window);
            return now.width == size.width && now.height == size.height;
        }, patience));
        double horizontal = 0, vertical = 0;
        ASSERT_TRUE(projectionAtSize(session, size.width, size.height, horizontal, vertical))
            << "no frame at the new size";
        EXPECT_NEAR(vertical / horizontal, static_cast<double>(size.width) / size.height, 1e-5);
    }
    ASSERT_TRUE(session.pressKey("Escape"));
    checkEndedSilently(session);
}

TEST_F(ThroughXwayland, MenuSwitchesTheCameraAndExits)
{
    Session session;
    ASSERT_NE(session.window, 0u);
    ASSERT_TRUE(placedByWeston(session.window)) << "weston never showed the window";
    ASSERT_TRUE(session.waitForPicture(middleIsEmpty));
    checkMenuSwitchesTheCameraAndExits(session, MenuWay::clickThenClick);
}

TEST_F(ThroughXwayland, FirstMenuShowsItsEntriesWithThePointerStillInEachOfThreeFreshStarts)
{
    for (int start = 1; start <= 3; ++start) {
        SCOPED_TRACE("fresh start " + std::to_string(start));
        Session session;
        ASSERT_NE(session.window, 0u);
        ASSERT_TRUE(placedByWeston(session.window)) << "weston never showed the window";
        checkFirstMenuShowsItsEntries(session, wayland->underneath);  // on weston's screen
        ASSERT_TRUE(session.pressKey("Escape"));
        checkEndedSilently(session);
    }
}

TEST_F(ThroughXwayland, EscapeWithTheMenuOpenEndsItWhereverThePointerRests)
{
    for (const PointerPlaceCase& place : pointerPlaces) {
        SCOPED_TRACE(place.said);
        Session session;
        ASSERT_NE(session.window, 0u);
        ASSERT_TRUE(placedByWeston(session.window)) << "weston never showed the window";
        checkEscapeEndsItWithTheMenuOpen(session, place.place, wayland->underneath);  // seen on weston's screen
    }
}

TEST_F(ThroughXwayland, NamesItsClassProcessAndIcon)
{
    Session session;
    ASSERT_NE(session.window, 0u);
    checkIdentity(identityOf(xDisplay(), session.window), "tezmo", session.program.pid);
    ASSERT_TRUE(placedByWeston(session.window)) << "weston never showed the window";
    ASSERT_TRUE(session.pressKey("Escape"));
    checkEndedSilently(session);
}

}  // namespace
