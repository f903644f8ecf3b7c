// A running program under test and its window, ended at the end of the test whatever happens,
// with the few things a test does to it as a person would.
#pragma once

#include <gtest/gtest.h>  // ahead of Xlib, whose None would clash with it

#include <functional>
#include <string>
#include <vector>

#include "x_session.h"

// One private X server for the whole of a test program, started before its first test and
// stopped after its last, with the window manager `windowManager` framing new windows on it
// (none if it is empty). Called once, at namespace scope, where gtest's environments are added.
bool runOnPrivateXServer(const std::string& windowManager = "");

// A test on that server. A server that would not start fails every test rather than skipping
// it: a suite that quietly tests nothing must not look green.
class OnPrivateXServer : public ::testing::Test {
protected:
    void SetUp() override;
};

// How a person picks an entry of the pop-up menu: pressing the right button, dragging onto the
// entry and letting go; or clicking to open the menu and clicking the entry. Under a window
// manager freeglut takes a press-drag-release for another entry (see docs/linux-desktop.md).
enum class MenuWay { pressDragRelease, clickThenClick };

struct Session {
    Program program;
    Window window = 0;
    double patience = ::patience;  // seconds any one condition may take to come true

    // The real program with these arguments; a probe script (even an empty one) preloads the
    // frame probe.
    explicit Session(const std::vector<std::string>& arguments = {}, const char* probeScript = "",
                     const std::vector<std::string>& environment = {});
    // A program already started, with the patience it needs. A window that does not come in that
    // time fails the test, saying whether the program still runs and what it wrote; with no
    // patience, the test looks for the window itself.
    Session(Program started, double patience);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Waits for a picture of the window in which `holds` is true; a failed wait leaves the
    // last picture seen in the program's folder.
    bool waitForPicture(const std::function<bool(const Image&)>& holds, Image* seen = nullptr);

    // A key pressed with the pointer over the middle of the window.
    bool pressKey(const char* key);
    bool clickAt(int x, int y, const char* button);

    // Opens the menu with the right button at the middle of the window and picks entry
    // `index` (from 0, top to bottom); true once the menu has closed again.
    bool chooseMenuEntry(int index, MenuWay way = MenuWay::clickThenClick);

    int exitStatus();
};

// freeglut's menu on screen.
Window findMenu(double seconds);

// Looks at an open menu until it shows all its entries, as a person does: one who finds it
// empty, or half drawn, moves the pointer onto another entry and looks again. Lighting another
// entry makes freeglut draw the menu anew (see docs/linux-desktop.md on its first picture, which
// checkFirstMenuShowsItsEntries tests). False if it has not shown them after `seconds`; `shown`
// is the last picture seen.
bool lookAtMenu(Window menu, Image& shown, double seconds);

// With gtest's checks: the menu's first opening shows its entries with the pointer left still, as
// a person meets it in a fresh start of the program: a right click in the middle of the window
// once the window shows the scene, and the menu read from the screen, this X server's or that of
// `screen`, a server that shows this one's windows where they are (weston's, on the Xvfb beneath
// Xwayland). The menu is closed again with a click beside it.
void checkFirstMenuShowsItsEntries(Session& session, Display* screen = nullptr);

// With gtest's checks: the program ended with status 0 and wrote nothing, out or err.
void checkEndedSilently(Session& session);

// With gtest's checks: the left and middle buttons open no menu, and keys other than Escape
// (a table of the ones a person tries) neither end the program nor change the camera. Where the
// window takes the keyboard only once clicked (wine), keysNeedAClick clicks before each key.
void checkOtherButtonsAndKeysDoNothing(Session& session, bool keysNeedAClick = false);

// With gtest's checks: "Sleduj torus" follows the torus, "Pohyb teles" brings the overview
// back, and "Exit" ends the program with status 0, the program having written nothing.
void checkMenuSwitchesTheCameraAndExits(Session& session, MenuWay way);

// The projection's horizontal and vertical scales the frame probe noted for a frame; their
// ratio is the aspect the frame was drawn with. False if the frame has no pose.
bool projectionScales(const std::string& poses, long frame, double& horizontal, double& vertical);

// The first frame the probe shows drawn at width x height, asking it for up to 100 frames,
// since the frames just after a resize may still have the old size; 0 if no such frame comes, or
// the program stops drawing.
long frameAtSize(Session& session, int width, int height);

// The same scales for frameAtSize's frame; false where it gives none.
bool projectionAtSize(Session& session, int width, int height, double& horizontal, double& vertical);
