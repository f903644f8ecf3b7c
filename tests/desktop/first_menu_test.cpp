// The menu's first opening as a person meets it: a fresh start, a right click, the pointer left
// still, and the menu read from the screen. Run bare and under each window manager that
// TEZMO_TEST_WINDOW_MANAGER names (openbox, icewm); through Xwayland in wayland_test.cpp.
#include <gtest/gtest.h>

#include <cstdlib>

#include "program_session.h"
#include "scene_pictures.h"
#include "x_session.h"

namespace {

const bool onXServer = runOnPrivateXServer(std::getenv("TEZMO_TEST_WINDOW_MANAGER") ?
                                           std::getenv("TEZMO_TEST_WINDOW_MANAGER") : "");

class FirstMenu : public OnPrivateXServer {};

TEST_F(FirstMenu, ShowsItsEntriesWithThePointerStillInEachOfThreeFreshStarts)
{
    for (int start = 1; start <= 3; ++start) {
        SCOPED_TRACE("fresh start " + std::to_string(start));
        Session session({}, nullptr);
        ASSERT_NE(session.window, 0u);
        ASSERT_TRUE(session.waitForPicture(showsSomething));  // what a person waits for before a click
        checkFirstMenuShowsItsEntries(session);
        ASSERT_TRUE(session.pressKey("Escape"));
        checkEndedSilently(session);
    }
}

}  // namespace
