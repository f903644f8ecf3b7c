// The menu as a person meets it: its first opening in a fresh start, a right click, the pointer
// left still, and the menu read from the screen; and Escape pressed while it is open, wherever
// the pointer rests. Run bare and under each window manager that TEZMO_TEST_WINDOW_MANAGER names
// (openbox, icewm); through Xwayland in wayland_test.cpp, under wine in windows_test.cpp.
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

// Where no window manager gives the window the keyboard, keys go where the pointer is, and
// over the menu or the desktop they would reach no window of the program's.
TEST_F(FirstMenu, EscapeWithTheMenuOpenEndsItWhereverThePointerRests)
{
    for (const PointerPlaceCase& place : pointerPlaces) {
        SCOPED_TRACE(place.said);
        Session session({}, nullptr);
        ASSERT_NE(session.window, 0u);
        ASSERT_TRUE(session.waitForPicture(showsSomething));
        checkEscapeEndsItWithTheMenuOpen(session, place.place);
    }
}

}  // namespace
