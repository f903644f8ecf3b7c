// The program started at the very moment openbox starts, as a script that starts both would
// start it. openbox claims the screen before it has read its fonts; a window mapped in between
// is left unshown, and freeglut waits for its window to be shown, so the program draws nothing,
// until openbox has something else to do, such as a click on the desktop. The fonts are made
// slow to load as on a fresh system, with a font cache that is not there yet, for openbox alone.
#include <gtest/gtest.h>

#include <X11/Xproto.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <string>

#include "program_session.h"
#include "scene_pictures.h"
#include "x_session.h"

namespace {

const bool onXServer = runOnPrivateXServer();  // openbox is started by the test

class StartedAsOpenboxStarts : public OnPrivateXServer {};

// The system's fonts and font settings, with a cache folder of their own that starts empty.
std::string coldFontSettings(const std::string& folder)
{
    const std::string cache = folder + "/font-cache";
    mkdir(cache.c_str(), 0755);
    const std::string settings = folder + "/fonts.conf";
    std::ofstream(settings) << "<?xml version=\"1.0\"?>\n"
                               "<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
                               "<fontconfig>\n"
                               "  <dir>/usr/share/fonts</dir>\n"
                               "  <cachedir>" << cache << "</cachedir>\n"
                               "  <include ignore_missing=\"yes\">/etc/fonts/conf.d</include>\n"
                               "</fontconfig>\n";
    return settings;
}

// A top-level window with this title, shown or not.
Window topLevelNamed(const char* title)
{
    for (Window child : childrenOf(DefaultRootWindow(xDisplay())))
        if (windowName(child) == title)
            return child;
    return 0;
}

TEST_F(StartedAsOpenboxStarts, ShowsNothingUntilOpenboxIsWokenByAClick)
{
    char folder[] = "/tmp/tezmo-openbox-XXXXXX";
    ASSERT_TRUE(mkdtemp(folder));
    const std::string started = std::string(folder) + "/started";  // openbox runs its --startup when done
    ASSERT_TRUE(launchWindowManager("openbox", {"--startup", "touch " + started},
                                    {"FONTCONFIG_FILE=" + coldFontSettings(folder)}));
    // openbox loads its fonts in a few tenths of a second, which the program's own start can
    // outlast (on a busy machine, or built with the sanitizers). So openbox is held where it
    // claimed the screen until the program has asked for its window to be mapped, as if its
    // fonts took that long.
    ASSERT_TRUE(watchRequests(X_MapWindow)) << "the X server will not record requests";
    holdWindowManager();
    Session session(launch({}, nullptr), 0.0);  // at once, and no waiting for its window yet
    session.patience = patience;

    Window early = 0;
    const bool made = waitUntil([&] { return (early = topLevelNamed("TEZMO")) != 0; }, patience);
    const bool mapped = made && waitUntil([&] { return requestNamed(early); }, patience);
    releaseWindowManager();
    stopWatchingRequests();
    ASSERT_TRUE(made) << "no window made";
    ASSERT_TRUE(mapped) << "the program never asked for its window to be shown";
    ASSERT_TRUE(waitUntil([&] { return fileExists(started); }, patience)) << "openbox never finished starting";
    EXPECT_FALSE(waitUntil([&] { return isViewable(early); }, 1.0))
        << "openbox showed a window mapped while it was starting";
    EXPECT_EQ(waitForExit(session.program, 0.0), -1);

    // A click on the desktop, away from where the window will be, and openbox shows it.
    ASSERT_TRUE(session.clickAt(1200, 1000, "1"));
    session.window = findWindow("TEZMO", patience);
    ASSERT_EQ(session.window, early) << "openbox did not show the window after a click";
    EXPECT_GT(frameExtents(early).y, 0) << "not framed by openbox";
    EXPECT_TRUE(session.waitForPicture(showsSomething));
    // The click went to the desktop, which keeps the focus until the window is clicked.
    ASSERT_TRUE(session.clickAt(400, 300, "1"));
    ASSERT_TRUE(session.pressKey("Escape"));
    checkEndedSilently(session);
    removeFolder(folder);
}

}  // namespace
