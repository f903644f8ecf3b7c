// The window's names and icon as window managers, docks and task switchers read them, on a
// private X server: its class (which matches it to the desktop entry), its process and machine,
// and its icon pixel for pixel, all there before the window is first shown; and a window
// manager that draws window icons (openbox, in its title bar) drawing TEZMO's.
#include <gtest/gtest.h>

#include <X11/Xutil.h>
#include <poll.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "program_session.h"
#include "window_identity.h"
#include "x_session.h"

namespace {

constexpr double patience = 20.0;  // seconds any one condition may take to come true

class PrivateXServer : public ::testing::Environment {
public:
    void SetUp() override { ready = startPrivateXServer(); }
    void TearDown() override { stopPrivateXServer(); }

    bool ready = false;
};

auto* const xServer = static_cast<PrivateXServer*>(::testing::AddGlobalTestEnvironment(new PrivateXServer));

class WindowNames : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(xServer->ready) << "Xvfb would not start"; }
};

// A connection of its own that takes the part of a window manager: it redirects the root's
// children's map requests to itself, so a new window stays unshown until it maps it, and it
// watches every new top-level window's properties. The server sends events in the order it
// acts, so a property set after the window asked to be shown is told after the map request.
struct StandInManager {
    Display* display = XOpenDisplay(nullptr);
    Window requested = 0;
    std::vector<std::string> changedAfterRequest;  // properties set or changed since the map request

    StandInManager()
    {
        if (display) {
            XSelectInput(display, DefaultRootWindow(display), SubstructureRedirectMask | SubstructureNotifyMask);
            XSync(display, False);
        }
    }
    ~StandInManager()
    {
        if (display)
            XCloseDisplay(display);  // the redirection ends with the connection
    }

    // Takes the events that have come, waiting up to `seconds` for the first.
    void takeEvents(double seconds)
    {
        pollfd connection = {ConnectionNumber(display), POLLIN, 0};
        if (!XPending(display))
            poll(&connection, 1, static_cast<int>(seconds * 1000));
        while (XPending(display)) {
            XEvent event{};
            XNextEvent(display, &event);
            if (event.type == CreateNotify && event.xcreatewindow.parent == DefaultRootWindow(display)) {
                XSelectInput(display, event.xcreatewindow.window, PropertyChangeMask);
                XFlush(display);
            } else if (event.type == MapRequest && !requested) {
                requested = event.xmaprequest.window;
            } else if (event.type == PropertyNotify && requested && event.xproperty.window == requested) {
                char* name = XGetAtomName(display, event.xproperty.atom);
                changedAfterRequest.push_back(name ? name : "?");
                XFree(name);
            }
        }
    }

    // The window of the first map request, or 0 if none comes in time.
    Window mapRequested(double seconds)
    {
        waitUntil([&] { takeEvents(0.02); return requested != 0; }, seconds);
        return requested;
    }

    void show(Window window)
    {
        XMapWindow(display, window);
        XSync(display, False);
    }
};

// The value of a key of packaging/tezmo.desktop's [Desktop Entry] group.
std::string desktopEntry(const std::string& key)
{
    std::ifstream entry(TEZMO_DESKTOP_ENTRY);
    for (std::string line; std::getline(entry, line);)
        if (line.rfind(key + "=", 0) == 0)
            return line.substr(key.size() + 1);
    return "";
}

std::string windowName(Display* display, Window window)
{
    char* name = nullptr;
    std::string value;
    if (XFetchName(display, window, &name) && name) {
        value = name;
        XFree(name);
    }
    return value;
}

// ---- The tests ------------------------------------------------------------------------------

TEST_F(WindowNames, NamedBeforeItIsShownAsTheDesktopEntryAndICCCMSay)
{
    // ICCCM: the instance is RESOURCE_NAME if set, else the name the program was started by,
    // without its folder; the class is the application's, which the desktop entry names.
    const std::string renamed = ::testing::TempDir() + "tezmo-demo";
    unlink(renamed.c_str());
    ASSERT_EQ(symlink(TEZMO_PROGRAM, renamed.c_str()), 0);
    const struct {
        const char* how;
        std::string path;
        std::vector<std::string> environment;
        std::string instance;
    } starts[] = {
        {"as the desktop entry starts it", TEZMO_PROGRAM, {}, desktopEntry("Exec")},
        {"by another name", renamed, {}, "tezmo-demo"},
        {"with RESOURCE_NAME", TEZMO_PROGRAM, {"RESOURCE_NAME=teapots"}, "teapots"},
    };
    for (const auto& start : starts) {
        SCOPED_TRACE(start.how);
        StandInManager manager;
        ASSERT_TRUE(manager.display);
        Program program = launchProgram(start.path, {}, nullptr, start.environment);
        const Window window = manager.mapRequested(patience);
        if (!window)
            stopProgram(program);
        ASSERT_NE(window, 0u) << "the program asked for no window to be shown";
        EXPECT_EQ(windowName(manager.display, window), "TEZMO");

        const WindowIdentity identity = identityOf(manager.display, window);
        checkIdentity(identity, start.instance, program.pid);
        EXPECT_EQ(identity.windowClass, desktopEntry("StartupWMClass"));
        EXPECT_NE(identity.pid, static_cast<long>(getpid())) << "the pid of the process that started it";

        // Shown, it runs as ever, and Escape ends it with nothing said; none of those
        // properties was set after it asked to be shown.
        manager.show(window);
        Session session(std::move(program), patience);
        ASSERT_EQ(session.window, window);
        ASSERT_TRUE(session.pressKey("Escape"));
        checkEndedSilently(session);
        manager.takeEvents(0);
        for (const std::string& property : manager.changedAfterRequest)
            EXPECT_TRUE(property != "WM_CLASS" && property != "_NET_WM_PID" && property != "_NET_WM_ICON")
                << property << " was set after the window asked to be shown";
    }
    unlink(renamed.c_str());
}

// Pixels of the teapot's yellow in a picture: the icon's largest body, unlike the blue of
// openbox's title bar and the grey of its default icon.
int yellowPixels(const Image& picture)
{
    int count = 0;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const Rgb c = picture.at(x, y);
            count += c.red > 140 && c.green > 140 && c.blue < c.red - 40;
        }
    return count;
}

// The left end of the title bar of a framed window, where openbox's default layout puts the icon.
Image titleBarStart(Window client)
{
    const Geometry client_at = geometryOf(client), sides = frameExtents(client);
    const Geometry part = {client_at.x - sides.x, client_at.y - sides.y, 3 * sides.y, sides.y};
    return grabPart(DefaultRootWindow(xDisplay()), part);
}

// Run after the tests above, which need no window manager on the server.
TEST_F(WindowNames, OpenboxDrawsTheIconInTheTitleBar)
{
    ASSERT_TRUE(startWindowManager("openbox")) << "openbox would not start";

    // A window with no icon of its own, for what openbox draws in its place.
    Display* display = xDisplay();
    const Window plain = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 300, 200, 0, 0, 0);
    XStoreName(display, plain, "plain");
    XMapWindow(display, plain);
    XSync(display, False);
    ASSERT_TRUE(waitUntil([&] { return frameExtents(plain).y > 10; }, patience)) << "openbox framed no window";
    Image seen;
    ASSERT_TRUE(waitUntil([&] { seen = titleBarStart(plain); return seen.width > 0; }, patience));
    EXPECT_EQ(yellowPixels(seen), 0) << "openbox's own icon is yellow already";
    XDestroyWindow(display, plain);
    XSync(display, False);

    Session session({}, nullptr);
    ASSERT_NE(session.window, 0u);
    ASSERT_GT(frameExtents(session.window).y, 10) << "no title bar";
    // openbox draws it at the title bar's icon size, scaled from the nearest image: the teapot's
    // body, bright, over a few dozen pixels.
    const bool drawn = waitUntil([&] { seen = titleBarStart(session.window); return yellowPixels(seen) >= 20; },
                                 patience);
    if (!drawn)
        writePpm(seen, session.program.folder + "/title-bar.ppm");
    EXPECT_TRUE(drawn) << "the title bar shows " << yellowPixels(seen) << " yellow pixels";
    ASSERT_TRUE(session.pressKey("Escape"));
    checkEndedSilently(session);
}

}  // namespace
