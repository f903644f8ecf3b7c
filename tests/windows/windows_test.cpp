// tezmo.exe, the Windows build, under wine on a private X server: its window, its menu and its
// keys as a person on Windows uses them, what it prints, and its frames set call for call and
// picture for picture against the Linux build's.
#include <X11/Xatom.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "gl_trace.h"
#include "program_session.h"
#include "scene_pictures.h"
#include "window_identity.h"
#include "x_session.h"

namespace {

constexpr double patience = 30.0;  // seconds any one condition may take to come true under wine

// The .exe the window tests run: the build's own, or a copy of it named by TEZMO_TEST_WINDOWS_EXE,
// such as the one unpacked from the release's zip.
const std::string windowsProgram =
    std::getenv("TEZMO_TEST_WINDOWS_EXE") ? std::getenv("TEZMO_TEST_WINDOWS_EXE") : TEZMO_WINDOWS_PROGRAM;

// One X server and one fresh wine prefix for the whole suite. wine's own diagnostics are
// switched off (WINEDEBUG), so what remains on standard error is the program's own; and wine
// is told not to offer its .NET and browser add-ons, which would open dialogs of their own.
class WineOnPrivateXServer : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (!startPrivateXServer())
            return;
        char pattern[] = "/tmp/tezmo-wine-XXXXXX";
        if (const char* made = mkdtemp(pattern))
            prefix = made;
        setenv("WINEPREFIX", (prefix + "/prefix").c_str(), 1);
        setenv("WINEDEBUG", "-all", 1);
        setenv("WINEDLLOVERRIDES", "mscoree,mshtml=", 1);
        // This X server has no window manager. wine 10 leaves a window that the program hides
        // mapped there (freeglut's menu stays on the screen after it closes, and after a click
        // elsewhere), as if waiting for a window manager to take it: under openbox it goes.
        // Told that no window manager manages its windows ("Managed"), wine 8 and 10 alike map
        // and unmap them themselves and draw each window's Windows frame around it, as Windows
        // does. A program that crashes ends, with wine's report of the crash on its standard
        // output, rather than waiting behind wine's dialog for someone to close it.
        ready = runCommand({"wineboot", "--init"}) == 0 && runCommand({"wineserver", "--wait"}) == 0 &&
                runCommand({"wine", "reg", "add", "HKCU\\Software\\Wine\\X11 Driver", "/v", "Managed", "/d", "N",
                            "/f"}) == 0 &&
                runCommand({"wine", "reg", "add", "HKCU\\Software\\Wine\\WineDbg", "/v", "ShowCrashDialog", "/t",
                            "REG_DWORD", "/d", "0", "/f"}) == 0 &&
                runCommand({"wineserver", "--wait"}) == 0;
    }
    void TearDown() override
    {
        runCommand({"wineserver", "--kill"});
        if (!prefix.empty())
            removeFolder(prefix);
        stopPrivateXServer();
    }

    bool ready = false;
    std::string prefix;
};

auto* const wine = static_cast<WineOnPrivateXServer*>(
    ::testing::AddGlobalTestEnvironment(new WineOnPrivateXServer));

class WineWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(xDisplay(), nullptr) << "Xvfb would not start";
        ASSERT_TRUE(wine->ready) << "wine would not make its prefix";
        ASSERT_TRUE(fileExists(windowsProgram)) << windowsProgram << " is not built";
    }
};

std::string windowsPath(std::string path)
{
    std::replace(path.begin(), path.end(), '/', '\\');
    return "Z:" + path;  // wine's drive for the Unix root
}

// A running tezmo.exe, and every wine process ended at the end of the test whatever happens.
// On Windows DISPLAY is not set; under wine it is, for wine's own connection to the X server,
// and wine hands it on to the program. So the program is started as Windows starts it, through
// a command prompt that first removes DISPLAY from its environment, unless a test asks for the
// variable to be left there. `tracer` goes in front of wine, to record its GL calls.
struct WineSession {
    Session session;
    Program& program = session.program;
    Window& window = session.window;

    explicit WineSession(bool keepDisplayVariable = false, const std::vector<std::string>& tracer = {})
        : session(start(keepDisplayVariable, tracer), patience)
    {
    }
    ~WineSession() { runCommand({"wineserver", "--kill"}); }

    static Program start(bool keepDisplayVariable, const std::vector<std::string>& tracer)
    {
        std::vector<std::string> command = tracer;
        command.push_back("/usr/bin/wine");
        if (!keepDisplayVariable)
            command.insert(command.end(), {"cmd", "/c", "set", "DISPLAY=&&"});
        command.push_back(windowsPath(windowsProgram));
        return launchProgram(command[0], {command.begin() + 1, command.end()}, nullptr);
    }

    bool waitForPicture(const std::function<bool(const Image&)>& holds) { return session.waitForPicture(holds); }
    bool clickAt(int x, int y, const char* button) { return session.clickAt(x, y, button); }

    // Under wine the window has the keyboard only once it has been clicked (see docs/windows.md), so
    // a left click, which the program ignores, goes first.
    bool pressKey(const char* key)
    {
        const Geometry at = geometryOf(window);
        return clickAt(at.x + at.width / 2, at.y + at.height / 2, "1") && xdotool({"key", key});
    }

    int exitStatus() { return session.exitStatus(); }
};

// ---- The .exe itself ------------------------------------------------------------------------

std::string outputOf(const std::vector<std::string>& command)
{
    char pattern[] = "/tmp/tezmo-output-XXXXXX";
    const int fd = mkstemp(pattern);
    close(fd);
    runCommand(command, pattern);
    const std::string output = readFile(pattern);
    unlink(pattern);
    return output;
}

TEST(WindowsProgram, IsAConsoleProgramThatNeedsOnlyWindowsOwnLibraries)
{
    const std::string headers = outputOf({"x86_64-w64-mingw32-objdump", "-p", TEZMO_WINDOWS_PROGRAM});
    ASSERT_NE(headers.find("file format pei-x86-64"), std::string::npos) << "not a 64-bit Windows program";
    EXPECT_NE(headers.find("(Windows CUI)"), std::string::npos) << "not a console program";

    const std::vector<std::string> windowsOwn = {"ADVAPI32.dll", "GDI32.dll",  "GLU32.dll", "KERNEL32.dll",
                                                 "msvcrt.dll",   "OPENGL32.dll", "USER32.dll", "WINMM.dll"};
    std::istringstream lines(headers);
    std::string line;
    int imports = 0;
    while (std::getline(lines, line)) {
        const std::size_t at = line.find("DLL Name: ");
        if (at == std::string::npos)
            continue;
        const std::string library = line.substr(at + 10);
        EXPECT_NE(std::find(windowsOwn.begin(), windowsOwn.end(), library), windowsOwn.end())
            << "imports " << library << ", which Windows does not bring";
        ++imports;
    }
    EXPECT_GT(imports, 0);
}

TEST(WindowsProgram, StartsAndBuildsItsMenuThroughFreeglutsExitRoutineVariants)
{
    // What the program's own objects ask the linker for: on Windows freeglut's header routes the
    // three calls to the variants that are handed the program's exit.
    const std::string objects = std::string(TEZMO_WINDOWS_PROGRAM).substr(0, std::string(TEZMO_WINDOWS_PROGRAM).rfind('/'));
    const struct {
        std::string object;
        std::vector<std::string> variants, plain;
    } expected[] = {
        {objects + "/CMakeFiles/tezmo.dir/app/main.cpp.obj",
         {"__glutInitWithExit", "__glutCreateWindowWithExit"}, {"glutInit", "glutCreateWindow"}},
        {objects + "/CMakeFiles/tezmo_shell.dir/app/controls.cpp.obj",
         {"__glutCreateMenuWithExit"}, {"glutCreateMenu"}},
    };
    for (const auto& file : expected) {
        SCOPED_TRACE(file.object);
        ASSERT_TRUE(fileExists(file.object));
        std::istringstream words(outputOf({"x86_64-w64-mingw32-nm", "--undefined-only", "--format=just-symbols", file.object}));
        std::vector<std::string> needed;
        for (std::string word; words >> word;)
            needed.push_back(word);
        for (const std::string& variant : file.variants)
            EXPECT_NE(std::find(needed.begin(), needed.end(), variant), needed.end()) << variant << " is not called";
        for (const std::string& plain : file.plain)
            EXPECT_EQ(std::find(needed.begin(), needed.end(), plain), needed.end()) << plain << " is called";
    }

    // And the linked program holds them, as its symbols, kept apart in its debug file, say.
    const std::string symbols =
        outputOf({"x86_64-w64-mingw32-nm", "--defined-only", std::string(TEZMO_WINDOWS_PROGRAM) + ".debug"});
    for (const char* variant : {"__glutInitWithExit", "__glutCreateWindowWithExit", "__glutCreateMenuWithExit"})
        EXPECT_NE(symbols.find(std::string(" T ") + variant + "\n"), std::string::npos) << variant;
}

// ---- The window, the keys and the menu ------------------------------------------------------

TEST_F(WineWindow, OpensTitledWithItsFrameAtTheCornerAndEndsOnEscapeSayingNothing)
{
    WineSession session;
    ASSERT_NE(session.window, 0u) << "no window titled TEZMO";

    // wine draws the Windows frame itself, so the X window is the whole window, which Windows
    // places at (0, 0); its one child is the client area the program draws in, 800 x 600, one
    // border in and one border and the title bar down, with one border to the right and below.
    const Geometry frame = geometryOf(session.window);
    EXPECT_EQ(frame.x, 0);
    EXPECT_EQ(frame.y, 0);
    const std::vector<Window> inside = childrenOf(session.window);
    ASSERT_EQ(inside.size(), 1u) << "not one client area inside the frame";
    const Geometry client = geometryOf(inside[0]);
    EXPECT_EQ(client.width, 800);
    EXPECT_EQ(client.height, 600);
    const int border = client.x - frame.x, top = client.y - frame.y;
    EXPECT_GT(border, 0);
    EXPECT_LE(border, 12) << "more than a border to the left";
    EXPECT_GT(top, border + 10) << "no title bar above";
    EXPECT_LE(top, border + 40) << "more than a title bar above";
    EXPECT_EQ(frame.width, border + client.width + border) << "not one border on each side";
    EXPECT_EQ(frame.height, top + client.height + border) << "not one border below";
    EXPECT_TRUE(session.waitForPicture(showsSomething));

    ASSERT_TRUE(session.pressKey("Escape"));
    checkEndedSilently(session.session);
    EXPECT_TRUE(filesIn(session.program.folder + "/work").empty()) << "created a file";
}

TEST_F(WineWindow, FreeglutTakesADisplayVariableForAWindowsDisplayName)
{
    // freeglut reads DISPLAY on Windows too and hands it to CreateDC as a display device name.
    // ":N" names none, so freeglut warns and carries on; the program itself says nothing. The C
    // run-time library writes its line ends as Windows text.
    WineSession session(true);
    ASSERT_NE(session.window, 0u);
    EXPECT_TRUE(session.waitForPicture(showsSomething));
    ASSERT_TRUE(session.pressKey("Escape"));
    EXPECT_EQ(session.exitStatus(), 0);
    EXPECT_EQ(readFile(session.program.folder + "/stdout"), "");
    EXPECT_EQ(readFile(session.program.folder + "/stderr"),
              "freeglut (" + windowsPath(windowsProgram) +
                  "): fgPlatformInitialize: CreateDC failed, Screen size info may be incorrect\r\n"
                  "This is quite likely caused by a bad '-display' parameter\r\n");
}

// The menu's first opening shows its entries with the pointer left still. Under wine freeglut's
// first picture of the menu is seen already, so the .exe has no mend of its own; this holds it so.
TEST_F(WineWindow, FirstMenuShowsItsEntriesWithThePointerStillInEachOfThreeFreshStarts)
{
    for (int start = 1; start <= 3; ++start) {
        SCOPED_TRACE("fresh start " + std::to_string(start));
        WineSession session;
        ASSERT_NE(session.window, 0u);
        ASSERT_TRUE(session.waitForPicture(showsSomething));
        checkFirstMenuShowsItsEntries(session.session);
        ASSERT_TRUE(session.pressKey("Escape"));
        EXPECT_EQ(session.exitStatus(), 0);
    }
}

// freeglut for Windows shows its menu without taking the keyboard from the window (SW_SHOWNA),
// and the right click that opens it gives the window the keyboard, as any click does under wine
// (see WineSession::pressKey); so the .exe needs no mend of its own here, and this holds it so.
TEST_F(WineWindow, EscapeWithTheMenuOpenEndsItWhereverThePointerRests)
{
    for (const PointerPlaceCase& place : pointerPlaces) {
        SCOPED_TRACE(place.said);
        WineSession session;
        ASSERT_NE(session.window, 0u);
        ASSERT_TRUE(session.waitForPicture(showsSomething));
        checkEscapeEndsItWithTheMenuOpen(session.session, place.place);
    }
}

TEST_F(WineWindow, MenuSwitchesTheCameraAndExits)
{
    WineSession session;
    ASSERT_NE(session.window, 0u);
    ASSERT_TRUE(session.waitForPicture(middleIsEmpty)) << "the overview's middle is not empty";

    // A right click opens three entries, freeglut's own drawing on Windows too.
    const Geometry window = geometryOf(session.window);
    ASSERT_TRUE(session.clickAt(window.x + 300, window.y + 200, "3"));
    const Window menu = findMenu(patience);
    ASSERT_NE(menu, 0u) << "the right button opened no menu";
    Image shown;
    ASSERT_TRUE(lookAtMenu(menu, shown, patience))
        << "the menu shows " << textLines(shown) << " lines"
        << (writePpm(shown, session.program.folder + "/menu.ppm"), "; see menu.ppm");
    // A click outside it closes it and chooses nothing.
    ASSERT_TRUE(session.clickAt(window.x + 100, window.y + 500, "1"));
    EXPECT_TRUE(waitUntil([] { return !findMenu(0.0); }, patience));
    EXPECT_TRUE(session.waitForPicture(middleIsEmpty));

    checkMenuSwitchesTheCameraAndExits(session.session, MenuWay::clickThenClick);
}

TEST_F(WineWindow, KeysOtherThanEscapeAndOtherButtonsDoNothing)
{
    WineSession session;
    ASSERT_NE(session.window, 0u);
    ASSERT_TRUE(session.waitForPicture(middleIsEmpty));
    checkOtherButtonsAndKeysDoNothing(session.session, true);

    // After the menu has been used, Escape still ends it.
    ASSERT_TRUE(session.session.chooseMenuEntry(1));
    ASSERT_TRUE(session.pressKey("Escape"));
    checkEndedSilently(session.session);
}

// ---- What Windows shows of the program ------------------------------------------------------

TEST_F(WineWindow, CarriesTezmosIconForTheWindowAndTheTaskbar)
{
    // wine's X11 driver puts the window class's icon on the window as _NET_WM_ICON, its large
    // and small images: what a Windows taskbar and title bar would show.
    WineSession session;
    ASSERT_NE(session.window, 0u);
    std::map<int, std::vector<unsigned long>> images;
    ASSERT_TRUE(waitUntil([&] { return (images = identityOf(xDisplay(), session.window).icons).size() >= 2; },
                          patience))
        << "the window carries " << images.size() << " icon images";
    for (int size : {32, 16}) {
        SCOPED_TRACE(std::to_string(size) + " pixels");
        ASSERT_EQ(images.count(size), 1u) << "no image of this size";
        // The PNG's pixels as PIL reads them, alpha and all.
        const std::vector<unsigned long> expected = iconPixels(size);
        ASSERT_EQ(expected.size(), static_cast<std::size_t>(size) * size);
        int differing = 0;
        for (std::size_t i = 0; i < expected.size(); ++i)
            differing += images[size][i] == expected[i] ? 0 : 1;
        EXPECT_EQ(differing, 0) << "pixels unlike TEZMO's icon, out of " << size * size;
    }
    ASSERT_TRUE(session.pressKey("Escape"));
    EXPECT_EQ(session.exitStatus(), 0);
}

// ---- The same frames as the Linux build -----------------------------------------------------

// How far apart two traced calls' numbers are, relative to their size and at least to 1; -1 if
// the calls differ in anything but their numbers.
double differenceBetween(const std::string& a, const std::string& b)
{
    const CallShape left = shapeOf(a), right = shapeOf(b);
    if (left.text != right.text || left.numbers.size() != right.numbers.size())
        return -1;
    double largest = 0;
    for (std::size_t i = 0; i < left.numbers.size(); ++i) {
        // Near zero, an absolute difference: a sine of 1e-16 against one of 1.0001e-16 is no
        // difference in a matrix whose other entries are near 1.
        const double scale = std::max({1.0, std::fabs(left.numbers[i]), std::fabs(right.numbers[i])});
        largest = std::max(largest, std::fabs(left.numbers[i] - right.numbers[i]) / scale);
    }
    return largest;
}

// Where initScene begins: what comes before it, inside glutCreateWindow, is wine's and freeglut's.
std::vector<std::string> fromInitScene(const std::vector<std::string>& calls)
{
    const auto first = std::find(calls.begin(), calls.end(), "glMatrixMode(mode = GL_PROJECTION)");
    return {first, calls.end()};
}

TEST_F(WineWindow, DrawsFrameForFrameTheCallsAndPicturesOfTheLinuxBuild)
{
    char pattern[] = "/tmp/tezmo-traces-XXXXXX";
    const std::string folder = mkdtemp(pattern);
    const std::string windowsTrace = folder + "/windows.trace", linuxTrace = folder + "/linux.trace";

    // On Windows: a person watches, follows the torus, goes back to the overview and leaves.
    {
        WineSession session(false, {"/usr/bin/apitrace", "trace", "--output=" + windowsTrace});
        ASSERT_NE(session.window, 0u);
        ASSERT_TRUE(session.waitForPicture(middleIsEmpty));
        pauseFor(1.0);
        ASSERT_TRUE(session.session.chooseMenuEntry(1));
        ASSERT_TRUE(session.waitForPicture(middleIsTorus));
        pauseFor(0.5);
        ASSERT_TRUE(session.session.chooseMenuEntry(0));
        ASSERT_TRUE(session.waitForPicture(middleIsEmpty));
        ASSERT_TRUE(session.pressKey("Escape"));
        ASSERT_EQ(session.exitStatus(), 0);
    }
    const TracedCalls onWindows = readTrace(windowsTrace);
    const long frames = static_cast<long>(onWindows.frames.size()) - 1;
    ASSERT_GT(frames, 10) << "no frames traced";

    // The frames the follow camera drew: their third call, the camera's matrix, is not the
    // overview's of frame 1.
    const auto camera = [&](long frame) { return onWindows.frames[frame].at(2); };
    long followFrom = 1;
    while (followFrom <= frames && camera(followFrom) == camera(1))
        ++followFrom;
    long overviewFrom = followFrom;
    while (overviewFrom <= frames && camera(overviewFrom) != camera(1))
        ++overviewFrom;
    ASSERT_LT(overviewFrom, frames) << "the traced run never followed the torus and came back";

    // On Linux: the same choices between the same frames, made by the frame probe, and one
    // frame more, so that the last one compared is whole.
    const std::string script = std::to_string(followFrom - 1) + ":menu=1 " + std::to_string(overviewFrom - 1) +
                               ":menu=0 " + std::to_string(frames + 1) + ":key=27";
    Program linux = launchProgram("/usr/bin/apitrace", {"trace", "--output=" + linuxTrace, TEZMO_PROGRAM},
                                  script.c_str());
    ASSERT_EQ(waitForExit(linux, 120), 0);
    removeFolder(linux.folder);
    const TracedCalls onLinux = readTrace(linuxTrace);
    ASSERT_GE(static_cast<long>(onLinux.frames.size()) - 1, frames);

    // Start-up from initScene on, then every frame, call for call. The numbers are compared as
    // apitrace prints them; the largest relative difference found is reported.
    double largest = 0;
    const auto compareCalls = [&](const std::vector<std::string>& windows, const std::vector<std::string>& linux,
                                  long frame) {
        ASSERT_EQ(windows.size(), linux.size()) << "frame " << frame << " has another number of calls";
        for (std::size_t i = 0; i < windows.size(); ++i) {
            const double difference = differenceBetween(windows[i], linux[i]);
            ASSERT_GE(difference, 0) << "frame " << frame << ", call " << i << ":\n  " << windows[i]
                                     << "\n  " << linux[i];
            EXPECT_LE(difference, 1e-12) << "frame " << frame << ":\n  " << windows[i] << "\n  " << linux[i];
            largest = std::max(largest, difference);
        }
    };
    compareCalls(fromInitScene(onWindows.frames[0]), fromInitScene(onLinux.frames[0]), 0);
    for (long frame = 1; frame <= frames && !HasFatalFailure(); ++frame)
        compareCalls(onWindows.frames[frame], onLinux.frames[frame], frame);
    RecordProperty("largest_relative_difference", std::to_string(largest));
    std::printf("%ld frames, followed the torus in frames %ld to %ld; largest relative difference %g\n",
                frames, followFrom, overviewFrom - 1, largest);

    // The pictures, replayed from both traces here: the first frame, the first and the last of
    // the follow camera, the first overview after it, and the last frame.
    const std::vector<long> named = {1, followFrom, overviewFrom - 1, overviewFrom, frames};
    std::vector<long> windowsCalls, linuxCalls;
    for (long frame : named) {
        windowsCalls.push_back(onWindows.swapCalls[frame - 1]);
        linuxCalls.push_back(onLinux.swapCalls[frame - 1]);
    }
    const std::vector<std::string> windowsPictures = pictureSums(windowsTrace, windowsCalls);
    const std::vector<std::string> linuxPictures = pictureSums(linuxTrace, linuxCalls);
    ASSERT_EQ(windowsPictures.size(), named.size());
    EXPECT_EQ(windowsPictures, linuxPictures);
    EXPECT_NE(windowsPictures[1], windowsPictures[3]) << "the follow camera drew the overview's picture";

    if (!HasFailure())
        removeFolder(folder);
}

}  // namespace
