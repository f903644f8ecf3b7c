// The window's names and icon as window managers, docks and task switchers read them, on a
// private X server: its class (which matches it to the desktop entry), its process and machine,
// and its icon pixel for pixel, all there before the window is first shown; and a window
// manager that draws window icons (openbox, in its title bar) drawing TEZMO's.
#include <gtest/gtest.h>

#include <X11/Xutil.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "program_session.h"
#include "window_identity.h"
#include "x_session.h"

namespace {

const bool onXServer = runOnPrivateXServer();  // openbox is started by the last test

class WindowNames : public OnPrivateXServer {};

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

// ---- The tests ------------------------------------------------------------------------------

TEST_F(WindowNames, NamedBeforeItIsShownAsTheDesktopEntryAndICCCMSay)
{
    // ICCCM: the instance is RESOURCE_NAME if set, else the name the program was started by,
    // without its folder; the class is the application's, which the desktop entry names. A name
    // that is there but empty says nothing and is passed over; where neither says anything, the
    // instance is the name the program is installed by, the desktop entry's.
    // In a folder of its own, which no other run of the suite on the machine shares.
    char folder[] = "/tmp/tezmo-names-XXXXXX";
    ASSERT_TRUE(mkdtemp(folder));
    const std::string renamed = std::string(folder) + "/tezmo-demo";
    ASSERT_EQ(symlink(TEZMO_PROGRAM, renamed.c_str()), 0);
    const struct {
        const char* how;
        std::string path;
        std::vector<std::string> environment;
        std::string instance;
        const char* startedAs = nullptr;  // argv[0], where it is not the path
    } starts[] = {
        {"as the desktop entry starts it", TEZMO_PROGRAM, {}, desktopEntry("Exec")},
        {"by another name", renamed, {}, "tezmo-demo"},
        {"with RESOURCE_NAME", TEZMO_PROGRAM, {"RESOURCE_NAME=teapots"}, "teapots"},
        {"with RESOURCE_NAME set but empty", TEZMO_PROGRAM, {"RESOURCE_NAME="}, desktopEntry("Exec")},
        {"with RESOURCE_NAME set but empty, by another name", renamed, {"RESOURCE_NAME="}, "tezmo-demo"},
        {"with an empty argv[0]", TEZMO_PROGRAM, {}, desktopEntry("Exec"), ""},
        {"with argv[0] a folder", TEZMO_PROGRAM, {}, desktopEntry("Exec"), "/usr/bin/"},
        {"with argv[0] a name of its own", TEZMO_PROGRAM, {}, "teapot-show", "/opt/teapot-show"},
        {"with RESOURCE_NAME set but empty and an empty argv[0]", TEZMO_PROGRAM, {"RESOURCE_NAME="},
         desktopEntry("Exec"), ""},
        // A longer name is cut to 255 bytes, before a character that would be cut in two: libX11
        // drops the whole WM_CLASS, class too, from 65,530 bytes of name with the class's 5 on.
        {"with a RESOURCE_NAME of 255 bytes", TEZMO_PROGRAM, {"RESOURCE_NAME=" + std::string(255, 'n')},
         std::string(255, 'n')},
        {"with a RESOURCE_NAME of 256 bytes", TEZMO_PROGRAM, {"RESOURCE_NAME=" + std::string(256, 'n')},
         std::string(255, 'n')},
        {"with a RESOURCE_NAME of 65,529 bytes", TEZMO_PROGRAM, {"RESOURCE_NAME=" + std::string(65529, 'n')},
         std::string(255, 'n')},
        {"with a RESOURCE_NAME of 65,530 bytes", TEZMO_PROGRAM, {"RESOURCE_NAME=" + std::string(65530, 'n')},
         std::string(255, 'n')},
        {"with \"\xc3\xa9\" (2 bytes) at bytes 255 and 256", TEZMO_PROGRAM,
         {"RESOURCE_NAME=" + std::string(254, 'n') + "\xc3\xa9" + "nn"}, std::string(254, 'n')},
        {"with \"\xe2\x82\xac\" (3 bytes) at bytes 254 to 256", TEZMO_PROGRAM,
         {"RESOURCE_NAME=" + std::string(253, 'n') + "\xe2\x82\xac"}, std::string(253, 'n')},
        {"with \"\xc3\xa9\" as bytes 254 and 255", TEZMO_PROGRAM,
         {"RESOURCE_NAME=" + std::string(253, 'n') + "\xc3\xa9" + "n"}, std::string(253, 'n') + "\xc3\xa9"},
    };
    for (const auto& start : starts) {
        SCOPED_TRACE(start.how);
        StandInManager manager;
        ASSERT_TRUE(manager.display);
        // bash's exec -a starts a program by any argv[0], as a launcher may.
        Program program = start.startedAs ? launchProgram("/bin/bash", {"-c", "exec -a \"$1\" \"$0\"", start.path,
                                                                        start.startedAs}, nullptr, start.environment)
                                          : launchProgram(start.path, {}, nullptr, start.environment);
        const Window window = manager.mapRequested(patience);
        if (!window)
            stopProgram(program);
        ASSERT_NE(window, 0u) << "the program asked for no window to be shown";
        EXPECT_EQ(windowName(window, manager.display), "TEZMO");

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
    removeFolder(folder);
}

// freeglut's menu is an override-redirect window: no window manager manages it or reads its
// class or icon (ICCCM 4.1.10, EWMH), and an icon there would send its 361 KB at each opening.
// So the program names its main window alone; the menu carries only what freeglut gives it.
TEST_F(WindowNames, TheMenuIsGivenNoNamesOrIconAndTheWindowKeepsItsOwn)
{
    Session session({}, nullptr);
    ASSERT_NE(session.window, 0u);
    const Geometry at = geometryOf(session.window);
    for (int opening = 1; opening <= 2; ++opening) {
        SCOPED_TRACE("opening " + std::to_string(opening));
        ASSERT_TRUE(session.clickAt(at.x + at.width / 2, at.y + at.height / 2, "3"));
        const Window menu = findMenu(patience);
        ASSERT_NE(menu, 0u) << "the right button opened no menu";
        const WindowIdentity shown = identityOf(xDisplay(), menu);
        EXPECT_FALSE(shown.hasClass) << "the menu has a WM_CLASS: \"" << shown.instance << "\", \""
                                     << shown.windowClass << "\"";
        EXPECT_TRUE(shown.iconWidths.empty()) << "the menu has an icon";
        EXPECT_EQ(shown.pid, -1) << "the menu has a _NET_WM_PID, with no window manager running";
        ASSERT_TRUE(session.clickAt(at.x + at.width / 4, at.y + at.height * 3 / 4, "1"));  // beside it: closes it
        ASSERT_TRUE(waitUntil([] { return findMenu(0.0) == 0; }, patience));
    }
    checkIdentity(identityOf(xDisplay(), session.window), desktopEntry("Exec"), session.program.pid);
    ASSERT_TRUE(session.pressKey("Escape"));
    checkEndedSilently(session);
}

// ---- The icon files ---------------------------------------------------------------------------

// WCAG 2's relative luminance of an sRGB colour, and the contrast ratio of two (1 to 21).
double luminance(double red, double green, double blue)
{
    const auto linear = [](double channel) {
        channel /= 255;
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(red) + 0.7152 * linear(green) + 0.0722 * linear(blue);
}

double contrast(double first, double second)
{
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

unsigned channel(unsigned long argb, int shift) { return static_cast<unsigned>(argb >> shift & 255); }

TEST_F(WindowNames, IconsAreTransparentSquaresAtEverySize)
{
    // The sizes the desktop, the window, the .exe's icon group and the web manifest take.
    for (int size : {16, 20, 24, 32, 40, 48, 64, 128, 192, 256, 512}) {
        SCOPED_TRACE(std::to_string(size) + " pixels");
        const std::vector<unsigned long> pixels = iconPixels(size);
        ASSERT_EQ(pixels.size(), static_cast<std::size_t>(size) * size) << "not an RGBA picture of this size";
        int transparent = 0, opaque = 0;
        for (unsigned long argb : pixels) {
            transparent += channel(argb, 24) == 0;
            opaque += channel(argb, 24) == 255;
        }
        for (std::size_t corner : {std::size_t{0}, std::size_t(size - 1), pixels.size() - size, pixels.size() - 1})
            EXPECT_EQ(channel(pixels[corner], 24), 0u) << "a corner is not transparent";
        EXPECT_GE(transparent, size * size / 8) << "no transparent background round the bodies";
        EXPECT_GE(opaque, size * size / 4) << "the bodies cover too little of it";
    }
}

TEST_F(WindowNames, SmallestIconStandsOutFromDarkAndLightPanels)
{
    // At 16 pixels, a fifth of the icon at least stands out from the panel behind it by WCAG's
    // 3:1 contrast for graphics, on panels dark and light: its bright bodies on the dark ones,
    // their dark outline on the light ones.
    const std::vector<unsigned long> pixels = iconPixels(16);
    ASSERT_EQ(pixels.size(), 256u);
    const struct {
        const char* name;
        double red, green, blue;
    } panels[] = {{"black", 0, 0, 0}, {"Breeze Dark", 0x31, 0x36, 0x3b}, {"Breeze", 0xef, 0xf0, 0xf1},
                  {"white", 255, 255, 255}};
    for (const auto& panel : panels) {
        SCOPED_TRACE(panel.name);
        const double behind = luminance(panel.red, panel.green, panel.blue);
        int standingOut = 0;
        for (unsigned long argb : pixels) {
            const double alpha = channel(argb, 24) / 255.0;
            const double shown = luminance(channel(argb, 16) * alpha + panel.red * (1 - alpha),
                                           channel(argb, 8) * alpha + panel.green * (1 - alpha),
                                           channel(argb, 0) * alpha + panel.blue * (1 - alpha));
            standingOut += contrast(shown, behind) >= 3.0;
        }
        EXPECT_GE(standingOut, 256 / 5) << "pixels that stand out from the panel";
    }
}

TEST_F(WindowNames, MaskableIconIsOpaqueWithItsDrawingInTheSafeCircle)
{
    // A maskable icon is cut to any shape holding the circle of 80 % of its side about its
    // middle: opaque throughout, the page's background colour (black) wherever the cut may fall.
    const int size = 512;
    const std::vector<unsigned long> pixels = iconPixels("maskable-512", size);
    ASSERT_EQ(pixels.size(), static_cast<std::size_t>(size) * size);
    int notOpaque = 0, drawnOutside = 0, drawnInside = 0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const unsigned long argb = pixels[static_cast<std::size_t>(y) * size + x];
            notOpaque += channel(argb, 24) != 255;
            const bool background = (argb & 0xffffff) == 0;
            const double dx = x + 0.5 - size / 2.0, dy = y + 0.5 - size / 2.0;
            if (std::hypot(dx, dy) > 0.4 * size)
                drawnOutside += !background;
            else
                drawnInside += !background;
        }
    EXPECT_EQ(notOpaque, 0);
    EXPECT_EQ(drawnOutside, 0) << "pixels drawn outside the safe circle";
    EXPECT_GT(drawnInside, size * size / 10) << "hardly anything drawn";
}

// ---- A window manager showing it ------------------------------------------------------------

// Pixels of the teapot's warm cream in a picture (red and green well above blue): the small
// icon's one body, unlike the blue of openbox's title bar and the grey of its default icon.
int creamPixels(const Image& picture)
{
    int count = 0;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const Rgb c = picture.at(x, y);
            count += c.red > 120 && c.green > 120 && c.red >= c.blue + 24 && c.green >= c.blue + 24;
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
    EXPECT_EQ(creamPixels(seen), 0) << "openbox's own icon is cream already";
    XDestroyWindow(display, plain);
    XSync(display, False);

    Session session({}, nullptr);
    ASSERT_NE(session.window, 0u);
    ASSERT_GT(frameExtents(session.window).y, 10) << "no title bar";
    // openbox draws it at the title bar's icon size, scaled from the nearest image: the teapot's
    // bright side, over a dozen pixels and more.
    const bool drawn = waitUntil([&] { seen = titleBarStart(session.window); return creamPixels(seen) >= 12; },
                                 patience);
    if (!drawn)
        writePpm(seen, session.program.folder + "/title-bar.ppm");
    EXPECT_TRUE(drawn) << "the title bar shows " << creamPixels(seen) << " cream pixels";
    ASSERT_TRUE(session.pressKey("Escape"));
    checkEndedSilently(session);
}

}  // namespace
