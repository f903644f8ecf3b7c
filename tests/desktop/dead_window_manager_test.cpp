// The program started after a window manager died, on a private X server: the root window's
// _NET_SUPPORTING_WM_CHECK still names the dead window manager's check window, which is gone.
// TEZMO starts and runs as it does with no window manager, and as it does under one started
// after the dead one.
#include <gtest/gtest.h>

#include <X11/Xatom.h>

#include "program_session.h"
#include "scene_pictures.h"
#include "x_session.h"

namespace {

const bool onXServer = runOnPrivateXServer();  // the window manager is started by the last test

class AfterADeadWindowManager : public OnPrivateXServer {};

// What a window manager that crashed leaves behind, made by a connection of its own: the root's
// _NET_SUPPORTING_WM_CHECK naming its check window, which went with the connection. Returns
// the window it names.
Window leaveDeadWindowManagersCheck()
{
    Display* manager = XOpenDisplay(nullptr);
    if (!manager)
        return 0;
    const Window root = DefaultRootWindow(manager);
    const Window checkWindow = XCreateSimpleWindow(manager, root, -1, -1, 1, 1, 0, 0, 0);
    const Atom check = XInternAtom(manager, "_NET_SUPPORTING_WM_CHECK", False);
    const auto* named = reinterpret_cast<const unsigned char*>(&checkWindow);
    XChangeProperty(manager, root, check, XA_WINDOW, 32, PropModeReplace, named, 1);
    XChangeProperty(manager, checkWindow, check, XA_WINDOW, 32, PropModeReplace, named, 1);
    XCloseDisplay(manager);  // its windows go with it; the root's property stays
    return checkWindow;
}

TEST_F(AfterADeadWindowManager, StartsAndRunsAsWithNoWindowManager)
{
    const Window gone = leaveDeadWindowManagersCheck();
    ASSERT_NE(gone, 0u);
    XSync(xDisplay(), False);
    ASSERT_TRUE(windowManagerRunning()) << "the root names no check window";
    ASSERT_EQ(parentOf(gone), 0u) << "the check window is still there";

    Session session;
    ASSERT_NE(session.window, 0u) << "no window: " << readFile(session.program.folder + "/stderr");
    const Geometry at = geometryOf(session.window);
    EXPECT_TRUE(at.x == 0 && at.y == 0 && at.width == 800 && at.height == 600)
        << at.width << " x " << at.height << " at " << at.x << ", " << at.y;
    EXPECT_EQ(parentOf(session.window), DefaultRootWindow(xDisplay())) << "framed, with no window manager";
    ASSERT_TRUE(session.waitForPicture(middleIsEmpty));
    checkMenuSwitchesTheCameraAndExits(session, MenuWay::pressDragRelease);  // and says nothing
}

// Run last: the window manager stays on the server.
TEST_F(AfterADeadWindowManager, RunsUnderAWindowManagerStartedAfterIt)
{
    ASSERT_NE(leaveDeadWindowManagersCheck(), 0u);
    ASSERT_TRUE(startWindowManager("openbox")) << "openbox would not start";

    Session session;
    ASSERT_NE(session.window, 0u) << "no window: " << readFile(session.program.folder + "/stderr");
    EXPECT_GT(frameExtents(session.window).y, 0) << "not framed by openbox";
    ASSERT_TRUE(session.waitForPicture(middleIsEmpty));
    checkMenuSwitchesTheCameraAndExits(session, MenuWay::clickThenClick);
}

}  // namespace
