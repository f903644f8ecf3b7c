// A private Xvfb, the program under test as a child process, and what it shows.
#include "x_session.h"

#include <X11/Xatom.h>
#include <X11/Xproto.h>
#include <X11/Xutil.h>
#include <X11/extensions/record.h>
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <set>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

// -1 stands for no such process. The tests for a positive pid before each kill matter, because
// kill(-1, ...) would signal every process this user may signal.
pid_t serverPid = -1;
pid_t windowManagerPid = -1;
Display* display = nullptr;

// The pointers lead into the strings of words, so words must outlive the result and stay unchanged
// until exec has used it.
std::vector<char*> argvOf(std::vector<std::string>& words)
{
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    // execvp finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    return argv;
}

std::string freshFolder()
{
    char pattern[] = "/tmp/tezmo-test-XXXXXX";
    const char* made = mkdtemp(pattern);
    return made ? made : "/tmp";
}

// "NAME=value" settings, in a child about to exec.
void setSettings(const std::vector<std::string>& settings)
{
    for (const std::string& setting : settings) {
        // The first '=' divides name from value, so "A=b=c" sets A to "b=c".
        const std::size_t equals = setting.find('=');
        setenv(setting.substr(0, equals).c_str(), setting.substr(equals + 1).c_str(), 1);
    }
}

// Meant for a child between fork and exec: the target descriptor stays open across exec, and the
// file is created or emptied first.
void redirect(int target, const std::string& path)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fd, target);
    close(fd);
}

}  // namespace

Rgb Image::at(int x, int y) const
{
    // Pixels lie row by row, three bytes each: in an image 800 wide, (10, 2) begins at (2 * 800 +
    // 10) * 3 = 4830. There is no range check, so x and y must lie inside the image.
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
}

// Starts Xvfb on a display number that it picks itself and reports through a pipe, then connects
// to it. The number goes into DISPLAY, so that children started later reach the same server.
bool startPrivateXServer(int width, int height)
{
    int ready[2];
    if (pipe(ready) != 0)
        return false;
    serverPid = fork();
    if (serverPid == 0) {
        close(ready[0]);
        redirect(STDOUT_FILENO, "/dev/null");
        redirect(STDERR_FILENO, "/dev/null");
        std::vector<std::string> words = {"Xvfb", "-displayfd", std::to_string(ready[1]),
                                          "-screen", "0", std::to_string(width) + "x" + std::to_string(height) + "x24",
                                          "-nolisten", "tcp"};
        execvp("Xvfb", argvOf(words).data());
        // _exit leaves out the exit handlers and buffered output that the child copied from the
        // test process; 127 is the shell's status for a command that could not be run.
        _exit(127);
    }
    // With the parent's copy of the write end closed, read reports end of file as soon as an Xvfb
    // that failed has exited, instead of the loop sitting out its ten seconds.
    close(ready[1]);

    // Xvfb writes the number of the display it took once it accepts connections.
    std::string number;
    // The ten seconds apply to each byte rather than to the whole answer. "99" and a newline make
    // the display ":99"; no byte at all means that the server did not start.
    pollfd wait{ready[0], POLLIN, 0};
    char c = 0;
    while (poll(&wait, 1, 10000) > 0 && read(ready[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(ready[0]);
    if (number.empty())
        return false;
    setenv("DISPLAY", (":" + number).c_str(), 1);
    display = XOpenDisplay(nullptr);
    // A window can go away or be unmapped between two requests about it; such a request then
    // fails and its caller sees nothing, rather than Xlib ending the whole test.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    return display != nullptr;
}

// Moves the shared connection, and DISPLAY for later children, to another server. The pid of the
// private server is left alone, so stopPrivateXServer still ends that one. Window ids obtained
// over the old connection belong to the old server.
bool connectToDisplay(const std::string& name)
{
    if (display)
        XCloseDisplay(display);
    setenv("DISPLAY", name.c_str(), 1);
    display = XOpenDisplay(nullptr);
    return display != nullptr;
}

bool startWindowManager(const std::string& command)
{
    // An empty command asks for no window manager and succeeds at once. Otherwise the window
    // manager must have announced itself and must also have put a frame around a trial window.
    return command.empty() || (launchWindowManager(command) && framesNewWindows(patience));
}

bool launchWindowManager(const std::string& command, const std::vector<std::string>& arguments,
                         const std::vector<std::string>& environment)
{
    if (!display)
        return false;
    windowManagerPid = fork();
    if (windowManagerPid == 0) {
        redirect(STDOUT_FILENO, "/dev/null");
        redirect(STDERR_FILENO, "/dev/null");
        setSettings(environment);
        std::vector<std::string> words = {command, "--sm-disable"};
        words.insert(words.end(), arguments.begin(), arguments.end());
        execvp(command.c_str(), argvOf(words).data());
        _exit(127);
    }
    // True once the window manager has set its property on the root window, which can come before
    // it frames windows; framesNewWindows tests for that.
    return waitUntil(windowManagerRunning, 10.0);
}

// Maps a small trial window until it is seen inside a parent other than the root, which is what a
// window manager that adds frames does to it.
bool framesNewWindows(double seconds)
{
    if (!display)
        return false;
    const Window root = DefaultRootWindow(display);
    const Window trial = XCreateSimpleWindow(display, root, 0, 0, 64, 48, 0, 0, 0);
    const auto framed = [&] {
        const Window parent = parentOf(trial);
        return parent && parent != root && isViewable(trial);
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    bool ready = false;
    // The waits double, 0.5, 1, 2 seconds and so on, and the deadline is looked at between them,
    // so the last may run past it: with seconds = 3, the third wait starts at about 1.5 and can
    // end at about 3.5.
    for (double wait = 0.5; !ready && std::chrono::steady_clock::now() < deadline; wait *= 2) {
        XUnmapWindow(display, trial);  // a map the window manager has not acted on is made anew
        XMapWindow(display, trial);
        XSync(display, False);
        ready = waitUntil(framed, wait);
    }
    // Destroyed whether or not it was framed, and synced, so that the trial window is gone from
    // the server before a test looks for windows.
    XDestroyWindow(display, trial);
    XSync(display, False);
    return ready;
}

bool windowManagerRunning()
{
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* value = nullptr;
    // A property that is absent or of another type still gives Success, but with a count of 0,
    // hence the test of both.
    const bool found = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW,
                                          &type, &format, &count, &after, &value) == Success &&
                       count == 1;
    if (value)
        XFree(value);
    return found;
}

Geometry frameExtents(Window window)
{
    Geometry extents;  // x: left, y: top, width: right, height: bottom
    const Atom frame = XInternAtom(display, "_NET_FRAME_EXTENTS", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* value = nullptr;
    if (XGetWindowProperty(display, window, frame, 0, 4, False, XA_CARDINAL, &type, &format, &count, &after,
                           &value) == Success && count == 4) {
        // Xlib hands back 32-bit property items as an array of long, which is 8 bytes wide on
        // 64-bit Linux, so they can't be read as int.
        const long* sides = reinterpret_cast<const long*>(value);
        // The property's order is left, right, top, bottom. The sides 1, 1, 24, 4 therefore become
        // x 1, y 24, width 1, height 4.
        extents = {static_cast<int>(sides[0]), static_cast<int>(sides[2]), static_cast<int>(sides[1]),
                   static_cast<int>(sides[3])};
    }
    if (value)
        XFree(value);
    return extents;
}

namespace {

// RECORD delivers what it records on a connection of its own.
Display* recordingDisplay = nullptr;
XRecordContext mapRecording = 0;
// Filled by noteMapRequest while Xlib handles the recording connection's replies on the caller's
// own thread, so it needs no lock.
std::set<Window> windowsAskedToMap;

void noteMapRequest(XPointer, XRecordInterceptData* recorded)
{
    // data_len counts units of four bytes, and a map request takes 8 bytes, so at least 2 units
    // are needed. The category test leaves out the messages that mark the start and end of
    // recording, which hold no request.
    if (recorded->category == XRecordFromClient && recorded->data_len * 4 >= sz_xResourceReq) {
        const auto* request = reinterpret_cast<const xResourceReq*>(recorded->data);
        if (request->reqType == X_MapWindow)
            windowsAskedToMap.insert(request->id);
    }
    // The callback owns the record it is handed, so it is freed whether or not it held a map
    // request.
    XRecordFreeData(recorded);
}

}  // namespace

// Uses two connections: the shared one creates and later ends the recording, and recordingDisplay
// carries the data. Once this has returned true, mapRequested collects what has arrived, and
// stopWatchingMapRequests closes it all down.
bool watchMapRequests()
{
    int major = 0, minor = 0;
    if (!display || !XRecordQueryVersion(display, &major, &minor))
        return false;
    recordingDisplay = XOpenDisplay(DisplayString(display));
    XRecordRange* range = XRecordAllocRange();
    if (!recordingDisplay || !range)
        return false;
    // One request code as both ends of the range records map requests and no other core request.
    range->core_requests.first = range->core_requests.last = X_MapWindow;
    XRecordClientSpec clients = XRecordAllClients;
    mapRecording = XRecordCreateContext(display, 0, &clients, 1, &range, 1);
    XFree(range);
    // The context was created over one connection and is enabled over another. Requests on
    // different connections have no fixed order, so the server must have handled the creation
    // first.
    XSync(display, False);
    windowsAskedToMap.clear();
    // The asynchronous form returns at once and leaves the callback to run when replies are
    // processed; the plain form would block for as long as the recording lasts.
    return mapRecording && XRecordEnableContextAsync(recordingDisplay, mapRecording, noteMapRequest, nullptr);
}

// Tells whether a client has asked to map the window since watching began, even if a window
// manager has held the request back and the window isn't mapped yet.
bool mapRequested(Window window)
{
    // Handles the replies that have already arrived and doesn't wait for more, so a caller
    // expecting a request has to ask again until it shows.
    if (recordingDisplay)
        XRecordProcessReplies(recordingDisplay);
    return windowsAskedToMap.count(window) > 0;
}

void stopWatchingMapRequests()
{
    if (mapRecording) {
        // Ended over the shared connection, since the other is taken up by the recording; the sync
        // lets the server finish this before the data connection closes.
        XRecordDisableContext(display, mapRecording);
        XRecordFreeContext(display, mapRecording);
        XSync(display, False);
    }
    if (recordingDisplay)
        XCloseDisplay(recordingDisplay);
    // Cleared so that a second call does nothing and mapRequested no longer touches a closed
    // connection.
    recordingDisplay = nullptr;
    mapRecording = 0;
}

void holdWindowManager()
{
    if (windowManagerPid > 0) {
        kill(windowManagerPid, SIGSTOP);
        // WUNTRACED makes waitpid return when the child stops as well as when it ends, so on
        // return the window manager is no longer handling requests.
        waitpid(windowManagerPid, nullptr, WUNTRACED);
    }
}

void releaseWindowManager()
{
    if (windowManagerPid > 0)
        kill(windowManagerPid, SIGCONT);
}

// Takes things down in the reverse order of their start: window manager, connection, server.
// Closing the connection before the server ends matters, because Xlib by default exits the whole
// process when it loses its server. The reset pids and pointer make a second call harmless.
void stopPrivateXServer()
{
    if (windowManagerPid > 0) {
        kill(windowManagerPid, SIGTERM);
        kill(windowManagerPid, SIGCONT);  // a window manager held still acts on it only once let go
        waitpid(windowManagerPid, nullptr, 0);
    }
    windowManagerPid = -1;
    if (display)
        XCloseDisplay(display);
    display = nullptr;
    if (serverPid > 0) {
        kill(serverPid, SIGTERM);
        waitpid(serverPid, nullptr, 0);
    }
    serverPid = -1;
}

Display* xDisplay() { return display; }

Program launch(const std::vector<std::string>& arguments, const char* probeScript,
               const std::vector<std::string>& environment)
{
    return launchProgram(TEZMO_PROGRAM, arguments, probeScript, environment);
}

namespace {

// strace's record of a watched program's file calls, in its folder.
const char* const filesTrace = "/files-trace";

// The program at `path` in a fresh folder; watching its files, run under strace, which hands it
// the program's preloads rather than loading them itself: every thread and child (-f), whole
// paths (-s), descriptors shown as the files they are (-y), and the program stopped only at the
// calls watched (--seccomp-bpf).
Program start(const std::string& path, const std::vector<std::string>& arguments, const char* probeScript,
              const std::vector<std::string>& environment, bool watchFiles)
{
    Program program;
    program.folder = freshFolder();
    // The program runs in work, which starts empty, so a file it creates by a relative name shows
    // up there. Its HOME is a separate empty folder, and its output and the probe's files stay out
    // of both.
    const std::string work = program.folder + "/work";
    const std::string home = program.folder + "/home";
    mkdir(work.c_str(), 0755);
    mkdir(home.c_str(), 0755);
    mkdir(program.probeFolder().c_str(), 0755);

    // Taken before the fork, so a time measured from it includes the cost of starting the process.
    program.startedNs = monotonicNs();
    program.pid = fork();
    if (program.pid == 0) {
        if (chdir(work.c_str()) != 0)
            _exit(126);
        redirect(STDOUT_FILENO, program.folder + "/stdout");
        redirect(STDERR_FILENO, program.folder + "/stderr");
        setenv("HOME", home.c_str(), 1);
        std::vector<std::string> words;
        if (watchFiles)
            words = {"strace", "-f", "-qq", "-s", "4096", "-y", "--seccomp-bpf", "-e", "trace=%file",
                     "-o", program.folder + filesTrace};
        // TEZMO_TEST_PRELOAD names libraries to load into the program alone, not into the
        // suite or the X tools: the sanitizer run keeps the GL driver loaded with it, so that
        // the driver's own leaks are still known by its name when the leak check runs at exit.
        std::string preload = probeScript ? FRAME_PROBE_LIBRARY : "";
        // The libraries are joined with a colon if the probe is loaded too; without a probe script
        // the extra ones stand alone.
        if (const char* extra = std::getenv("TEZMO_TEST_PRELOAD"))
            preload += std::string(preload.empty() ? "" : ":") + extra;
        if (!preload.empty() && watchFiles)
            words.insert(words.end(), {"-E", "LD_PRELOAD=" + preload});
        else if (!preload.empty())
            setenv("LD_PRELOAD", preload.c_str(), 1);
        if (probeScript) {
            setenv("FRAME_PROBE_DIR", program.probeFolder().c_str(), 1);
            setenv("FRAME_PROBE_SCRIPT", probeScript, 1);
        }
        // Applied after the settings above, so a caller's environment can replace HOME or the
        // probe's variables.
        setSettings(environment);
        // Ends strace's own options, so that what follows is taken as the program and its
        // arguments.
        if (watchFiles)
            words.push_back("--");
        words.push_back(path);
        words.insert(words.end(), arguments.begin(), arguments.end());
        execvp(words[0].c_str(), argvOf(words).data());
        _exit(127);
    }
    return program;
}

// The calls that change the file system whatever their arguments; those that open a file, which
// change it when told to create or empty it, and may when told to write to it: an open to write
// to a file that is not there, or to a device (which the GL driver tries), touches no file.
const char* const changingCalls[] = {"creat", "mkdir", "mkdirat", "mknod", "mknodat", "rename", "renameat",
                                     "renameat2", "link", "linkat", "symlink", "symlinkat", "unlink",
                                     "unlinkat", "rmdir", "truncate"};
const char* const openingCalls[] = {"open", "openat", "openat2"};
const char* const creatingFlags[] = {"O_CREAT", "O_TRUNC", "O_TMPFILE"};
const char* const writingFlags[] = {"O_WRONLY", "O_RDWR"};

// The file a call names, from strace's line: its first quoted path, joined to the folder its
// directory descriptor names (strace -y shows it as 3</folder>) or to the work folder.
std::string pathOfCall(const std::string& line, const std::string& workFolder)
{
    const std::size_t open = line.find('(');
    const std::size_t quote = line.find('"', open);
    // With no quoted path the answer is empty. isDevice then finds nothing there, and an open to
    // write on such a line still counts as a write.
    if (open == std::string::npos || quote == std::string::npos)
        return "";
    const std::string path = line.substr(quote + 1, line.find('"', quote + 1) - quote - 1);
    if (!path.empty() && path[0] == '/')
        return path;
    // Only a '<' before the quoted path belongs to the directory descriptor; a later one is in the
    // result, as in "= 5</etc/hosts>". So openat(3</etc>, "hosts", ...) gives "/etc/hosts".
    const std::size_t folderStart = line.find('<', open);
    if (folderStart != std::string::npos && folderStart < quote)
        return line.substr(folderStart + 1, line.find('>', folderStart) - folderStart - 1) + "/" + path;
    return workFolder + "/" + path;
}

bool isDevice(const std::string& path)
{
    struct stat status;
    // stat follows symbolic links, so a link to a device counts as a device; a path that can't be
    // examined does not.
    return stat(path.c_str(), &status) == 0 && (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode));
}

}  // namespace

Program launchProgram(const std::string& path, const std::vector<std::string>& arguments,
                      const char* probeScript, const std::vector<std::string>& environment)
{
    return start(path, arguments, probeScript, environment, false);
}

Program launchWatchingFiles(const std::vector<std::string>& arguments, const std::vector<std::string>& environment)
{
    // LeakSanitizer cannot check for leaks under a tracer and fails instead: a program built
    // with the sanitizers leaves that check, when watched, to the tests that run it unwatched.
    const char* sanitizerOptions = std::getenv("ASAN_OPTIONS");
    std::vector<std::string> settings = environment;
    // Put last because the sanitizers let a later option override an earlier one: "verbosity=1"
    // becomes "verbosity=1:detect_leaks=0".
    settings.push_back(std::string("ASAN_OPTIONS=") + (sanitizerOptions ? sanitizerOptions : "") + ":detect_leaks=0");
    return start(TEZMO_PROGRAM, arguments, nullptr, settings, true);
}

// Adds to writes the trace lines of calls that change files, without emptying it first. The result
// tells whether the program's own execve was seen, which separates a run that wrote nothing from
// one that left no usable trace.
bool fileWrites(const Program& program, std::vector<std::string>& writes)
{
    std::ifstream trace(program.folder + filesTrace);
    bool started = false;
    for (std::string line; std::getline(trace, line);) {
        // "PID call(arguments) = result", or the start of a call another thread interrupted,
        // whose arguments it already holds; "PID <... call resumed>" lines hold only the rest.
        std::istringstream words(line);
        std::string pid, call;
        words >> pid;
        // Reads the call's name up to its parenthesis: "123 openat(AT_FDCWD, ..." gives "openat".
        // A resumed line gives text starting with "<...", which matches none of the names.
        std::getline(words >> std::ws, call, '(');
        if (call == "execve" && line.find(std::string("\"") + TEZMO_PROGRAM + "\"") != std::string::npos)
            started = true;
        const auto named = [&](const char* name) { return call == name; };
        const auto flagged = [&](const char* flag) { return line.find(flag) != std::string::npos; };
        const bool opens = std::any_of(std::begin(openingCalls), std::end(openingCalls), named);
        // A plain open to write is left out if the file was missing or is a device. An open with a
        // creating flag is judged separately below and counts whatever it named and however it
        // ended.
        const bool opensToWrite = opens && std::any_of(std::begin(writingFlags), std::end(writingFlags), flagged) &&
                                  line.find("= -1 ENOENT") == std::string::npos &&
                                  !isDevice(pathOfCall(line, program.folder + "/work"));
        if (std::any_of(std::begin(changingCalls), std::end(changingCalls), named) || opensToWrite ||
            (opens && std::any_of(std::begin(creatingFlags), std::end(creatingFlags), flagged)))
            writes.push_back(line);
    }
    return started;
}

// Returns the exit status, 128 plus the signal's number if a signal ended the program (SIGSEGV,
// 11, gives 139), or -1 if it is still running when the time is up. In that last case the pid is
// kept, so stopProgram can still end it.
int waitForExit(Program& program, double seconds)
{
    int status = 0;
    rusage usage{};
    // With WNOHANG wait4 gives 0 while the child runs and its pid once it has been reaped. It also
    // fills in the resource usage, from which the peak memory comes, in kilobytes on Linux.
    const bool ended = waitUntil([&] { return wait4(program.pid, &status, WNOHANG, &usage) == program.pid; },
                                 seconds);
    if (!ended)
        return -1;
    // Once reaped, the number may be given to another process, so it is forgotten here and
    // stopProgram has nothing to signal.
    program.pid = -1;
    program.peakResidentKb = usage.ru_maxrss;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void stopProgram(Program& program)
{
    if (program.pid > 0) {
        // SIGKILL can't be caught or ignored, so the wait that follows needs no time limit.
        kill(program.pid, SIGKILL);
        waitpid(program.pid, nullptr, 0);
        program.pid = -1;
    }
}

void removeFolder(const std::string& folder)
{
    const auto remove = [](const char* path, const struct stat*, int, FTW*) { return std::remove(path); };
    // FTW_DEPTH visits a folder's contents before the folder, which must be empty to be removed.
    // FTW_PHYS doesn't follow symbolic links: a link out of the folder, such as a wine prefix's z:
    // drive to the Unix root, is itself removed and its target left alone. A removal that fails
    // ends the walk.
    nftw(folder.c_str(), remove, 16, FTW_DEPTH | FTW_PHYS);
}

long long monotonicNs()
{
    // The monotonic clock isn't moved when the system's time is set, so differences between two
    // readings hold; its values say nothing about the date.
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}

bool waitUntil(const std::function<bool()>& condition, double seconds)
{
    // The condition is tested before the deadline, so it runs at least once even with seconds = 0,
    // which makes that a plain test without waiting. The time limit can't interrupt a condition
    // that itself takes long.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

void pauseFor(double seconds)
{
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

std::string readFile(const std::string& path)
{
    // Binary mode keeps line ends as they are, such as the "\r\n" a Windows program writes. A file
    // that can't be opened reads as empty text, which callers waiting for a file to appear rely
    // on.
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

bool fileExists(const std::string& path)
{
    struct stat status;
    return stat(path.c_str(), &status) == 0;
}

std::vector<std::string> filesIn(const std::string& folder)
{
    // Names come in the directory's own order, unsorted, and a folder that can't be opened gives
    // the same empty list as an empty one.
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(dir))
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                names.push_back(entry->d_name);
        closedir(dir);
    }
    return names;
}

namespace {

// XQueryTree's answer for a window: false if the window is gone.
bool queryTree(Window window, Window& parent, std::vector<Window>& children)
{
    Window root = 0;
    Window* listed = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, window, &root, &parent, &listed, &count))
        return false;
    // Xlib allocates the list of children, so it is copied and then freed; a window without
    // children has a null list and a count of 0.
    children.assign(listed, listed + count);
    if (listed)
        XFree(listed);
    return true;
}

}  // namespace

Window parentOf(Window window)
{
    Window parent = 0;
    std::vector<Window> children;
    // 0 means either that the window is gone or that it is the root, which has no parent.
    return queryTree(window, parent, children) ? parent : 0;
}

std::vector<Window> childrenOf(Window window)
{
    Window parent = 0;
    std::vector<Window> children;
    queryTree(window, parent, children);
    return children;
}

bool isViewable(Window window)
{
    XWindowAttributes attributes;
    // IsViewable requires the window and all its ancestors to be mapped, so a mapped client inside
    // an unmapped frame gives false.
    return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

// Lists the root's direct children that are on show, in the stacking order XQueryTree uses, lowest
// first. Under a window manager these are the frames rather than the clients inside them.
std::vector<Window> viewableWindows()
{
    std::vector<Window> windows;
    XSync(display, False);
    for (Window child : childrenOf(DefaultRootWindow(display))) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, child, &attributes) && attributes.map_state == IsViewable)
            windows.push_back(child);
    }
    return windows;
}

std::string windowName(Window window, Display* server)
{
    char* name = nullptr;
    std::string value;
    // A null server means the shared connection. A window without a name, or one already gone,
    // gives an empty string.
    if (XFetchName(server ? server : display, window, &name) && name) {
        value = name;
        XFree(name);
    }
    return value;
}

// Looks for an exact title among the viewable top-level windows and one level below them, and
// returns the client rather than its frame. The answer is 0 if none appears in time.
Window findWindow(const char* title, double seconds)
{
    const auto named = [&](Window window) { return windowName(window) == title; };
    Window found = 0;
    waitUntil(
        [&] {
            for (Window window : viewableWindows()) {
                if (named(window)) {
                    found = window;
                    return true;
                }
                // A window manager's frame holds the client it decorates.
                for (Window child : childrenOf(window))
                    if (named(child)) {
                        found = child;
                        return true;
                    }
            }
            return false;
        },
        seconds);
    return found;
}

Geometry geometryOf(Window window)
{
    Geometry geometry;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes))
        return geometry;
    Window child = 0;
    // The attributes give a position relative to the parent, which may be a window manager's
    // frame. Translating the window's own corner gives screen coordinates: a client at (1, 24)
    // inside a borderless frame at (100, 50) comes out at (101, 74).
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &geometry.x,
                          &geometry.y, &child);
    geometry.width = attributes.width;
    geometry.height = attributes.height;
    return geometry;
}

Image grab(Window window)
{
    const Geometry size = geometryOf(window);
    // Reads from the window itself, starting at its own corner; what X returns for parts covered
    // by other windows is undefined.
    return grabPart(window, {0, 0, size.width, size.height});
}

Image grabScreen(Window window)
{
    // Reads the window's area from the root instead, so whatever lies over it on the screen, a
    // menu for instance, is in the picture.
    return grabPart(DefaultRootWindow(display), geometryOf(window));
}

// The rectangle is relative to the given window. XGetImage refuses a window that isn't viewable or
// a rectangle reaching outside it, and the caller then gets an image without pixels.
Image grabPart(Window window, const Geometry& size, Display* server)
{
    Image image;
    XImage* shot = XGetImage(server ? server : display, window, size.x, size.y, static_cast<unsigned>(size.width),
                             static_cast<unsigned>(size.height), AllPlanes, ZPixmap);
    if (!shot)
        return image;
    image.width = size.width;
    image.height = size.height;
    image.rgb.reserve(static_cast<std::size_t>(size.width) * size.height * 3);
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x) {
            const unsigned long pixel = XGetPixel(shot, x, y);
            // The fixed shifts fit pixels laid out as red, green, blue from the top byte down, as
            // on a usual 24-bit screen: 0x336699 gives 0x33, 0x66 and 0x99.
            image.rgb.push_back(static_cast<unsigned char>((pixel & shot->red_mask) >> 16));
            image.rgb.push_back(static_cast<unsigned char>((pixel & shot->green_mask) >> 8));
            image.rgb.push_back(static_cast<unsigned char>(pixel & shot->blue_mask));
        }
    XDestroyImage(shot);
    return image;
}

Image readPpm(const std::string& path)
{
    Image image;
    std::ifstream file(path, std::ios::binary);
    std::string magic;
    int maximum = 0;
    file >> magic >> image.width >> image.height >> maximum;
    // Takes the single whitespace character that ends the header. Reading on with >> would also
    // skip pixel bytes that happen to look like whitespace.
    file.get();
    if (magic != "P6" || maximum != 255)
        return Image{};
    image.rgb.resize(static_cast<std::size_t>(image.width) * image.height * 3);
    file.read(reinterpret_cast<char*>(image.rgb.data()), static_cast<std::streamsize>(image.rgb.size()));
    return image;
}

// Runs a command found on the PATH to its end, with no time limit. The result is its exit status,
// 127 if it could not be started, or 128 plus the number of the signal that ended it. With an
// output path, standard output replaces that file's contents; standard error stays the test's own.
int runCommand(const std::vector<std::string>& command, const std::string& outputPath)
{
    std::vector<std::string> words = command;
    const pid_t pid = fork();
    if (pid == 0) {
        if (!outputPath.empty())
            redirect(STDOUT_FILENO, outputPath);
        execvp(words[0].c_str(), argvOf(words).data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool xdotool(const std::vector<std::string>& arguments)
{
    std::vector<std::string> words = {"xdotool"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    const bool ok = runCommand(words) == 0;
    XSync(display, False);
    return ok;
}

std::string framePicture(const Program& program, long frame)
{
    return program.probeFolder() + "/frame-" + std::to_string(frame) + ".ppm";
}

// Exchanges files with the probe: the old answer is deleted, a request is put in place, and a
// positive frame number is awaited. It returns 0 if none comes in time.
long requestFrame(const Program& program, double seconds, long first)
{
    const std::string answer = program.probeFolder() + "/answer";
    // Must come before the request, or the number left from an earlier request could be taken for
    // the new answer.
    unlink(answer.c_str());
    // Written whole under another name first, so the probe never reads half a number.
    const std::string request = program.probeFolder() + "/request";
    std::ofstream(request + ".part") << (first > 0 ? std::to_string(first) : "") << '\n';
    std::rename((request + ".part").c_str(), request.c_str());
    long frame = 0;
    waitUntil(
        [&] {
            // While the answer is missing or empty, atol gives 0 and the wait goes on.
            frame = std::atol(readFile(answer).c_str());
            return frame > 0;
        },
        seconds);
    return frame;
}

// The limit is on time without progress, not on the whole wait: a slow program may take as long as
// it needs while its frame number keeps rising. It gives up when no higher number has come for
// more than stall seconds.
bool waitForFrame(const Program& program, long frame, double stall)
{
    long reached = 0;
    long long progressedAt = monotonicNs();
    while (true) {
        // A request that times out gives 0, which is no progress, so the time since the last rise
        // is tested next.
        const long now = requestFrame(program, stall);
        if (now >= frame)
            return true;
        if (now > reached) {
            reached = now;
            progressedAt = monotonicNs();
        } else if (static_cast<double>(monotonicNs() - progressedAt) > stall * 1e9) {
            return false;
        }
        pauseFor(0.2);
    }
}

std::map<long, long long> frameTimes(const Program& program)
{
    std::map<long, long long> shownAt;
    std::istringstream lines(readFile(program.probeFolder() + "/clock.txt"));
    long frame = 0;
    long long ns = 0;
    // Reads pairs of frame and nanoseconds until one can't be read. A frame listed twice keeps its
    // later time, and a missing file gives an empty map.
    while (lines >> frame >> ns)
        shownAt[frame] = ns;
    return shownAt;
}

void writePpm(const Image& image, const std::string& path)
{
    std::ofstream file(path, std::ios::binary);
    // Writes the header form readPpm accepts, then the raw bytes: an 800 x 600 image has 800 * 600
    // * 3 = 1440000 of them after "255" and its newline.
    file << "P6\n" << image.width << " " << image.height << "\n255\n";
    file.write(reinterpret_cast<const char*>(image.rgb.data()), static_cast<std::streamsize>(image.rgb.size()));
}
