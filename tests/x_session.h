// Helpers for tests of the real program: a private X server, the program's process and its
// window, pictures of it, and input through xdotool as a person would give it.
#pragma once

#include <X11/Xlib.h>
#include <sys/types.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

// Seconds any one condition a test waits for may take to come true: what a person waits for,
// on a machine busy at twice its cores.
constexpr double patience = 20.0;

struct Rgb {
    int red, green, blue;
};

// A picture, rows from the top.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;

    Rgb at(int x, int y) const;
};

// Starts Xvfb on a free display of its own and points DISPLAY at it; false if it would not start.
bool startPrivateXServer(int width = 1280, int height = 1024);
void stopPrivateXServer();

// Points DISPLAY, and this process's own connection, at another X server, such as an Xwayland
// running inside a compositor on the private server; false if it cannot be reached.
bool connectToDisplay(const std::string& name);

// Starts a window manager (such as "openbox") on the private server and waits until it frames
// new windows; an empty name starts none. It ends with the server.
bool startWindowManager(const std::string& command);
// Only starts it, with more arguments and with "NAME=value" settings for it alone, and returns as
// soon as it has claimed the screen: a window manager does that before it has finished
// starting, and a window mapped in between may not be shown.
bool launchWindowManager(const std::string& command, const std::vector<std::string>& arguments = {},
                         const std::vector<std::string>& environment = {});
// Stops the window manager just where it is, until it is let go again, as a window manager busy
// with its start-up for as long as a test needs.
void holdWindowManager();
void releaseWindowManager();
// From watchMapRequests on, notes each window a client asks the X server to map (its MapWindow
// requests, through the RECORD extension): a request a window manager has not acted on shows
// nowhere else. False if the server will not record.
bool watchMapRequests();
bool mapRequested(Window window);
void stopWatchingMapRequests();
// True while a window manager has claimed the screen (_NET_SUPPORTING_WM_CHECK).
bool windowManagerRunning();
// Maps a throwaway window, anew whenever it goes unframed for a while, until the window manager (or a
// compositor's X window manager) puts it in a frame: the sign that it manages new windows.
bool framesNewWindows(double seconds);
Display* xDisplay();

struct Program {
    pid_t pid = -1;
    std::string folder;  // holds work/ (its current folder), home/, probe/, stdout and stderr
    long long startedNs = 0;   // CLOCK_MONOTONIC just before it was started
    long peakResidentKb = 0;   // its peak resident memory, known once it has ended
    std::string probeFolder() const { return folder + "/probe"; }
};

// Runs the program with these arguments in a fresh folder; with a probe script (even an empty
// one) the frame probe is preloaded. `environment` holds "NAME=value" settings for it alone.
Program launch(const std::vector<std::string>& arguments = {}, const char* probeScript = nullptr,
               const std::vector<std::string>& environment = {});
// The same for another program.
Program launchProgram(const std::string& path, const std::vector<std::string>& arguments,
                      const char* probeScript, const std::vector<std::string>& environment = {});
// The real program, without the probe, run under strace, which writes down every call it makes,
// in any of its threads or processes, that names a file: for fileWrites once it has ended.
Program launchWatchingFiles(const std::vector<std::string>& arguments,
                            const std::vector<std::string>& environment = {});
// Each attempt the watched program made to create, write, truncate, rename, link or remove a
// file anywhere, successful or not, as strace wrote the call down; devices are not files.
// False if strace's record is missing or does not show the program started.
bool fileWrites(const Program& program, std::vector<std::string>& writes);

// The exit status, 128 + the signal for a killed process, or -1 if it is still running.
int waitForExit(Program& program, double seconds);
void stopProgram(Program& program);
void removeFolder(const std::string& folder);

// CLOCK_MONOTONIC in nanoseconds, the clock the frame probe's times are on.
long long monotonicNs();
bool waitUntil(const std::function<bool()>& condition, double seconds);
void pauseFor(double seconds);
std::string readFile(const std::string& path);
bool fileExists(const std::string& path);
std::vector<std::string> filesIn(const std::string& folder);

// The window's parent (a window manager's frame, or the root), or 0 if the window is gone; and
// its children, from the bottom of the stack up.
Window parentOf(Window window);
std::vector<Window> childrenOf(Window window);

// True if the window is mapped and so are all its ancestors.
bool isViewable(Window window);

// A window's name, its title: "" if it has none. On this X server, or on `server`.
std::string windowName(Window window, Display* server = nullptr);

// Top-level windows that are on screen now (a window manager's frames, not their clients).
std::vector<Window> viewableWindows();
// The window on screen with this title, a top-level one or a client in a window manager's frame.
Window findWindow(const char* title, double seconds);

struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;
};
Geometry geometryOf(Window window);  // client area, in screen coordinates

// The widths of the frame a window manager put around a window: x left, y top, width right,
// height bottom; all 0 when there is none.
Geometry frameExtents(Window window);

// What a window shows: its own contents, or what the screen shows where it is. grabPart reads
// from another X server when given its connection.
Image grab(Window window);
Image grabScreen(Window window);
Image grabPart(Window window, const Geometry& part, Display* server = nullptr);
Image readPpm(const std::string& path);
// The picture of frame `frame` that a program's probe saved, as the probe names it.
std::string framePicture(const Program& program, long frame);

// Runs a command found on the PATH and waits for it; its standard output goes to outputPath
// when one is given. Returns its exit status, as waitForExit does.
int runCommand(const std::vector<std::string>& command, const std::string& outputPath = "");

// Runs xdotool with these arguments and waits for it; true if it succeeded.
bool xdotool(const std::vector<std::string>& arguments);

// Asks the probe of a running program for its next frame, or for frame `first` when that is
// still to come; returns the number of the frame it saved, or 0 on time-out.
long requestFrame(const Program& program, double seconds, long first = 0);
// Waits until the program has drawn frame `frame`, however long that takes while it keeps
// drawing; false once it has drawn no new frame for `stall` seconds.
bool waitForFrame(const Program& program, long frame, double stall);

// When the frames the probe was told to time were shown: CLOCK_MONOTONIC, ns, by frame.
std::map<long, long long> frameTimes(const Program& program);

// Writes a picture as binary PPM, to look at when a test fails.
void writePpm(const Image& image, const std::string& path);
