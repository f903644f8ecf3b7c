// The real program under a window manager (openbox) on a private X server, as a person on a
// desktop meets it: the frame and its title, the menu, iconifying and restoring, resizing by
// the frame's corner, and the close button.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "program_session.h"
#include "scene_pictures.h"
#include "x_session.h"

namespace {

const bool onXServer = runOnPrivateXServer("openbox");

class UnderOpenbox : public OnPrivateXServer {};

// The window manager's frame around a client: the client's parent below the root.
Window frameOf(Window client)
{
    const Window parent = parentOf(client);
    return parent == DefaultRootWindow(xDisplay()) ? client : parent;
}

Geometry outerGeometry(Window window)
{
    XWindowAttributes attributes;
    Geometry geometry;
    if (XGetWindowAttributes(xDisplay(), window, &attributes))
        geometry = {attributes.x, attributes.y, attributes.width + 2 * attributes.border_width,
                    attributes.height + 2 * attributes.border_width};
    return geometry;
}

long wmState(Window client)
{
    const Atom state = XInternAtom(xDisplay(), "WM_STATE", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* value = nullptr;
    long found = -1;
    if (XGetWindowProperty(xDisplay(), client, state, 0, 2, False, state, &type, &format, &count, &after,
                           &value) == Success && count >= 1)
        found = reinterpret_cast<const long*>(value)[0];
    if (value)
        XFree(value);
    return found;
}


// ---- The tests ------------------------------------------------------------------------------

TEST_F(UnderOpenbox, FramedAtTheCornerWithTheTitleInTheFrame)
{
    Session session({}, nullptr);
    ASSERT_NE(session.window, 0u);
    const Window frame = frameOf(session.window);
    ASSERT_NE(frame, session.window) << "openbox did not frame the window";

    const Geometry outer = outerGeometry(frame), client = geometryOf(session.window);
    const Geometry sides = frameExtents(session.window);
    EXPECT_EQ(outer.x, 0);
    EXPECT_EQ(outer.y, 0);
    EXPECT_EQ(client.width, 800);
    EXPECT_EQ(client.height, 600);
    EXPECT_EQ(client.x, sides.x);
    EXPECT_EQ(client.y, sides.y);
    EXPECT_GT(sides.y, 10) << "no title bar";
    EXPECT_EQ(outer.width, 800 + sides.x + sides.width);
    EXPECT_EQ(outer.height, 600 + sides.y + sides.height);

    // The title bar shows text: openbox draws the window's name in its middle third.
    char* name = nullptr;
    ASSERT_TRUE(XFetchName(xDisplay(), session.window, &name) && name);
    EXPECT_STREQ(name, "TEZMO");
    XFree(name);
    const Image bar = grabPart(DefaultRootWindow(xDisplay()), {outer.width / 3, 2, outer.width / 3, sides.y - 4});
    ASSERT_GT(bar.width, 0);
    int bright = 0;
    for (int y = 0; y < bar.height; ++y)
        for (int x = 0; x < bar.width; ++x) {
            const Rgb c = bar.at(x, y), left = bar.at(0, y);
            bright += std::abs(c.red + c.green + c.blue - left.red - left.green - left.blue) > 150;
        }
    EXPECT_GT(bright, 30) << "no title drawn in the frame";
}

TEST_F(UnderOpenbox, MenuChosenByClicksSwitchesTheCameraAndExits)
{
    Session session;
    ASSERT_NE(session.window, 0u);
    ASSERT_TRUE(session.waitForPicture(middleIsEmpty));
    checkMenuSwitchesTheCameraAndExits(session, MenuWay::clickThenClick);
}

TEST_F(UnderOpenbox, KeepsDrawingThroughIconifyAndRestore)
{
    Session session;
    ASSERT_NE(session.window, 0u);
    ASSERT_TRUE(session.waitForPicture(showsSomething));

    ASSERT_TRUE(xdotool({"windowminimize", std::to_string(session.window)}));
    EXPECT_TRUE(waitUntil([&] { return wmState(session.window) == IconicState; }, patience));
    EXPECT_FALSE(isViewable(session.window));
    // GLUT's idle routine goes on while the window is iconified: frames are still drawn.
    const long iconified = requestFrame(session.program, patience);
    EXPECT_GT(iconified, 0) << "it ended while iconified";
    EXPECT_GT(requestFrame(session.program, patience), iconified) << "it stopped drawing while iconified";

    ASSERT_TRUE(xdotool({"windowactivate", "--sync", std::to_string(session.window)}));
    EXPECT_TRUE(waitUntil([&] { return wmState(session.window) == NormalState && isViewable(session.window); },
                          patience));
    const long first = requestFrame(session.program, patience);
    const long later = requestFrame(session.program, patience);
    EXPECT_GT(later, first) << "it stopped drawing";
    EXPECT_TRUE(session.waitForPicture(showsSomething));
    const Geometry client = geometryOf(session.window);
    EXPECT_EQ(client.width, 800);
    EXPECT_EQ(client.height, 600);
}

TEST_F(UnderOpenbox, ResizedByTheFramesCornerStaysUndistorted)
{
    Session session;
    ASSERT_NE(session.window, 0u);
    const Geometry outer = outerGeometry(frameOf(session.window));

    // Drag the frame's bottom-right corner 300 to the right and 200 up, as a person would.
    const int cornerX = outer.x + outer.width - 2, cornerY = outer.y + outer.height - 2;
    ASSERT_TRUE(xdotool({"mousemove", std::to_string(cornerX), std::to_string(cornerY), "mousedown", "1"}));
    for (int step = 1; step <= 10; ++step)
        ASSERT_TRUE(xdotool({"mousemove", std::to_string(cornerX + 30 * step), std::to_string(cornerY - 20 * step)}));
    ASSERT_TRUE(xdotool({"mouseup", "1"}));
    ASSERT_TRUE(waitUntil([&] {
        const Geometry now = geometryOf(session.window);
        return now.width == 1100 && now.height == 400;
    }, patience)) << "the window is " << geometryOf(session.window).width << " x " << geometryOf(session.window).height;

    // A frame drawn at the new size fills the window and projects with the window's own aspect.
    double horizontal = 0, vertical = 0;
    ASSERT_TRUE(projectionAtSize(session, 1100, 400, horizontal, vertical)) << "no frame at the new size";
    EXPECT_NEAR(vertical / horizontal, 1100.0 / 400.0, 1e-5);
    EXPECT_NEAR(vertical, 1.0 / std::tan(45.0 / 2 * M_PI / 180), 1e-5) << "the vertical field of view changed";
}

TEST_F(UnderOpenbox, CloseButtonEndsItWithStatusZeroSayingNothing)
{
    Session session;
    ASSERT_NE(session.window, 0u);
    ASSERT_TRUE(session.waitForPicture(showsSomething));

    // openbox's default theme puts the close button at the right end of the title bar.
    const Geometry outer = outerGeometry(frameOf(session.window));
    const Geometry sides = frameExtents(session.window);
    ASSERT_TRUE(session.clickAt(outer.x + outer.width - sides.y / 2 - 1, outer.y + sides.y / 2, "1"));
    checkEndedSilently(session);
}

}  // namespace
