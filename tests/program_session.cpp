// The program under test as a person uses it: its window, its pictures, clicks and keys.
#include <gtest/gtest.h>  // ahead of Xlib, whose None would clash with it

#include "program_session.h"

#include <sys/wait.h>

#include <cstdlib>
#include <sstream>

#include "scene_pictures.h"

namespace {

constexpr int menuEntries = 3;
constexpr double aLook = 1.0;  // seconds a person looks at an empty menu before moving the pointer

// Buttons and keys a person may try, all of which must do nothing.
const char* const inertButtons[] = {"1", "2"};
const char* const inertKeys[] = {"q", "Return", "space", "F1", "Up", "KP_Enter", "Tab", "BackSpace"};

struct Point {
    int x, y;
};

// The middle of entry `index` (from 0, top to bottom) of a menu on screen.
Point entryMiddle(const Geometry& box, int index)
{
    return {box.x + box.width / 2, box.y + box.height * (2 * index + 1) / (2 * menuEntries)};
}

// The entry of a menu on screen that the pointer is over, or -1 off the menu.
int entryUnderPointer(const Geometry& box)
{
    Window root = 0, child = 0;
    int x = 0, y = 0, inWindowX = 0, inWindowY = 0;
    unsigned int buttons = 0;
    if (!XQueryPointer(xDisplay(), DefaultRootWindow(xDisplay()), &root, &child, &x, &y, &inWindowX, &inWindowY,
                       &buttons))
        return -1;
    if (x < box.x || y < box.y || x >= box.x + box.width || y >= box.y + box.height)
        return -1;
    return (y - box.y) * menuEntries / box.height;
}

// The server of runOnPrivateXServer.
class PrivateXServer : public ::testing::Environment {
public:
    explicit PrivateXServer(std::string windowManager) : windowManager(std::move(windowManager)) {}
    void SetUp() override { ready = startPrivateXServer() && startWindowManager(windowManager); }
    void TearDown() override { stopPrivateXServer(); }

    const std::string windowManager;
    bool ready = false;
};

PrivateXServer* privateXServer = nullptr;

// Whether the program has ended, leaving it to be waited for as before; how, in `how`.
bool hasEnded(const Program& program, siginfo_t* how = nullptr)
{
    siginfo_t ended{};
    const bool has = waitid(P_PID, program.pid, &ended, WEXITED | WNOHANG | WNOWAIT) == 0 && ended.si_pid == program.pid;
    if (how)
        *how = ended;
    return has;
}

// What a test that waited in vain for the program's window can say of it: whether the program
// still runs, what it wrote (a crash's report among it), and the windows on the screen. A
// picture of the screen is left in the program's folder beside its output.
std::string whyNoWindow(const Program& program)
{
    std::ostringstream said;
    siginfo_t ended{};
    if (hasEnded(program, &ended))
        said << "it has ended (" << (ended.si_code == CLD_EXITED ? "status " : "signal ") << ended.si_status << ")";
    else
        said << "it is still running, " << (monotonicNs() - program.startedNs) / 1000000000 << " s after its start";
    said << "; its folder: " << program.folder << "; its standard output: \"" << readFile(program.folder + "/stdout")
         << "\"; its standard error: \"" << readFile(program.folder + "/stderr") << "\"; on the screen:";
    for (Window shown : viewableWindows())
        said << " \"" << windowName(shown) << "\"";
    writePpm(grab(DefaultRootWindow(xDisplay())), program.folder + "/screen.ppm");
    return said.str();
}

}  // namespace

bool runOnPrivateXServer(const std::string& windowManager)
{
    privateXServer = new PrivateXServer(windowManager);
    ::testing::AddGlobalTestEnvironment(privateXServer);  // which owns it from now on
    return true;
}

void OnPrivateXServer::SetUp()
{
    ASSERT_TRUE(privateXServer) << "no private X server was asked for";
    ASSERT_TRUE(privateXServer->ready) << "Xvfb" << (privateXServer->windowManager.empty() ? "" : " or ")
                                       << privateXServer->windowManager << " would not start";
}

Session::Session(const std::vector<std::string>& arguments, const char* probeScript,
                 const std::vector<std::string>& environment)
    : Session(launch(arguments, probeScript, environment), ::patience)
{
}

Session::Session(Program started, double patience) : program(std::move(started)), patience(patience)
{
    // A program that has ended will show no window: the wait ends with it. A test that asks for
    // no patience looks for the window itself, later.
    waitUntil([&] { return (window = findWindow("TEZMO", 0)) != 0 || hasEnded(program); }, patience);
    if (window == 0 && patience > 0)
        ADD_FAILURE() << "no window titled TEZMO: " << whyNoWindow(program);
}

Session::~Session()
{
    stopProgram(program);
    if (!::testing::Test::HasFailure())  // a failed test leaves its folder to look into
        removeFolder(program.folder);
}

bool Session::waitForPicture(const std::function<bool(const Image&)>& holds, Image* seen)
{
    Image last;
    const bool ok = waitUntil([&] { last = grab(window); return last.width > 0 && holds(last); }, patience);
    if (!ok)
        writePpm(last, program.folder + "/last-seen.ppm");
    if (seen)
        *seen = last;
    return ok;
}

bool Session::pressKey(const char* key)
{
    const Geometry at = geometryOf(window);
    return xdotool({"mousemove", std::to_string(at.x + at.width / 2), std::to_string(at.y + at.height / 2),
                    "key", key});
}

bool Session::clickAt(int x, int y, const char* button)
{
    return xdotool({"mousemove", std::to_string(x), std::to_string(y), "click", button});
}

int Session::exitStatus()
{
    return waitForExit(program, patience);
}

bool Session::chooseMenuEntry(int index, MenuWay way)
{
    const bool dragging = way == MenuWay::pressDragRelease;
    const Geometry at = geometryOf(window);
    if (!xdotool({"mousemove", std::to_string(at.x + at.width / 2), std::to_string(at.y + at.height / 2),
                  dragging ? "mousedown" : "click", "3"}))
        return false;
    const Window menu = findMenu(patience);
    if (!menu)
        return false;
    // freeglut lights an entry once the pointer moves over it.
    const Point entry = entryMiddle(geometryOf(menu), index);
    return xdotool({"mousemove", std::to_string(entry.x - 5), std::to_string(entry.y)}) &&
           xdotool({"mousemove", std::to_string(entry.x), std::to_string(entry.y)}) &&
           xdotool({dragging ? "mouseup" : "click", dragging ? "3" : "1"}) &&
           waitUntil([] { return findMenu(0.0) == 0; }, patience);
}

Window findMenu(double seconds)
{
    return findWindow("freeglut menu", seconds);
}

bool lookAtMenu(Window menu, Image& shown, double seconds)
{
    const auto showsItsEntries = [&] {
        shown = grabScreen(menu);
        return textLines(shown) == menuEntries;
    };
    const long long giveUpNs = monotonicNs() + static_cast<long long>(seconds * 1e9);
    while (!waitUntil(showsItsEntries, aLook)) {
        if (monotonicNs() > giveUpNs)
            return false;
        const Geometry box = geometryOf(menu);
        const Point next = entryMiddle(box, (entryUnderPointer(box) + 1) % menuEntries);
        if (!xdotool({"mousemove", std::to_string(next.x), std::to_string(next.y)}))
            return false;
    }
    return true;
}

void checkFirstMenuShowsItsEntries(Session& session, Display* screen)
{
    ASSERT_NE(session.window, 0u);
    const Geometry at = geometryOf(session.window);
    const Point click = {at.x + at.width / 2, at.y + at.height / 2};
    ASSERT_TRUE(session.clickAt(click.x, click.y, "3"));
    const Window menu = findMenu(session.patience);
    ASSERT_NE(menu, 0u) << "the right button opened no menu";
    Image shown;
    const bool read = waitUntil([&] {
        shown = grabPart(DefaultRootWindow(screen ? screen : xDisplay()), geometryOf(menu), screen);
        return textLines(shown) == menuEntries;
    }, session.patience);
    if (!read)
        writePpm(shown, session.program.folder + "/first-menu.ppm");
    EXPECT_TRUE(read) << "the first menu shows " << textLines(shown) << " lines, not " << menuEntries
                      << ", with the pointer still; see first-menu.ppm";
    Window root = 0, child = 0;
    Point pointer = {-1, -1};
    int inWindowX = 0, inWindowY = 0;
    unsigned int buttons = 0;
    XQueryPointer(xDisplay(), DefaultRootWindow(xDisplay()), &root, &child, &pointer.x, &pointer.y, &inWindowX,
                  &inWindowY, &buttons);
    EXPECT_TRUE(pointer.x == click.x && pointer.y == click.y) << "the pointer moved";

    ASSERT_TRUE(session.clickAt(at.x + at.width / 4, at.y + at.height * 3 / 4, "1"));  // beside it: closes it
    EXPECT_TRUE(waitUntil([] { return findMenu(0.0) == 0; }, session.patience));
}

void checkEndedSilently(Session& session)
{
    EXPECT_EQ(session.exitStatus(), 0);
    EXPECT_EQ(readFile(session.program.folder + "/stdout"), "");
    EXPECT_EQ(readFile(session.program.folder + "/stderr"), "");
}

void checkOtherButtonsAndKeysDoNothing(Session& session, bool keysNeedAClick)
{
    const Geometry at = geometryOf(session.window);
    const int middleX = at.x + at.width / 2, middleY = at.y + at.height / 2;
    const int menuX = at.x + at.width / 4, menuY = at.y + at.height / 4;
    for (const char* button : inertButtons) {
        SCOPED_TRACE(std::string("button ") + button);
        ASSERT_TRUE(session.clickAt(middleX, middleY, button));
        // Input is handled in order, so a right click after it opens the menu where that right
        // click was, once this button's click has been handled; had this one opened a menu, the
        // right click would only close it.
        ASSERT_TRUE(session.clickAt(menuX, menuY, "3"));
        const Window menu = findMenu(session.patience);
        ASSERT_NE(menu, 0u) << "the right button opened no menu";
        const Geometry box = geometryOf(menu);
        EXPECT_LT(std::abs(box.x - menuX) + std::abs(box.y - menuY), 40)
            << "a menu is open at " << box.x << ", " << box.y << ", not where the right button was";
        ASSERT_TRUE(session.clickAt(at.x + at.width * 3 / 4, at.y + at.height * 3 / 4, "1"));  // closes it
        ASSERT_TRUE(waitUntil([] { return findMenu(0.0) == 0; }, session.patience));
    }
    for (const char* key : inertKeys) {
        if (keysNeedAClick) {
            ASSERT_TRUE(session.clickAt(middleX, middleY, "1"));
        }
        ASSERT_TRUE(xdotool({"mousemove", std::to_string(middleX), std::to_string(middleY), "key", key}));
    }
    // A menu choice after the keys is handled after them, so the program is seen to live on.
    ASSERT_TRUE(session.chooseMenuEntry(0)) << "a key other than Escape ended it";  // "Pohyb teles"
    EXPECT_EQ(waitForExit(session.program, 0.0), -1) << "a key other than Escape ended it";
    EXPECT_TRUE(session.waitForPicture(middleIsEmpty)) << "the camera changed";
}

void checkMenuSwitchesTheCameraAndExits(Session& session, MenuWay way)
{
    ASSERT_TRUE(session.chooseMenuEntry(1, way));  // "Sleduj torus"
    EXPECT_TRUE(session.waitForPicture(middleIsTorus)) << "the camera does not follow the torus";
    ASSERT_TRUE(session.chooseMenuEntry(0, way));  // "Pohyb teles"
    EXPECT_TRUE(session.waitForPicture(middleIsEmpty)) << "the overview did not come back";
    ASSERT_TRUE(session.chooseMenuEntry(2, way));  // "Exit"
    checkEndedSilently(session);  // nothing written after any of the choices either
}

bool projectionScales(const std::string& poses, long frame, double& horizontal, double& vertical)
{
    std::istringstream lines(poses);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        long at = 0;
        std::string body;
        std::vector<double> numbers;
        words >> at >> body;
        for (double value = 0; words >> value;)
            numbers.push_back(value);
        if (at == frame && numbers.size() == 18) {  // the model-view matrix, then the two scales
            horizontal = numbers[16];
            vertical = numbers[17];
            return true;
        }
    }
    return false;
}

long frameAtSize(Session& session, int width, int height)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const long frame = requestFrame(session.program, session.patience);
        if (frame <= 0)
            return 0;
        const Image picture = readPpm(framePicture(session.program, frame));
        if (picture.width == width && picture.height == height)
            return frame;
    }
    return 0;
}

bool projectionAtSize(Session& session, int width, int height, double& horizontal, double& vertical)
{
    const long frame = frameAtSize(session, width, height);
    return frame > 0 &&
           projectionScales(readFile(session.program.probeFolder() + "/poses.txt"), frame, horizontal, vertical);
}
