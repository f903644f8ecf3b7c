// The Windows build under wine next to the Linux build, on one private X server in one run:
// frames per second and the time from start to the first frame shown, and their ratios.
// The native program's frames are timed by the frame probe; the .exe's by wine's own trace of
// its buffer swaps (WINEDEBUG=+timestamp,+wgl: one line per swap, stamped in milliseconds on
// the monotonic clock), which costs it one short line of output a frame.
//
//   wine_bench [RUNS]    five runs of each unless told
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "progress.h"
#include "x_session.h"

namespace {

constexpr long warmUpFrames = 300;    // drawn before the count starts
constexpr long countedFrames = 1000;  // frames the rate is taken over
constexpr double patience = 120.0;    // seconds one run may take

struct Run {
    bool ok = false;
    double framesPerSecond = 0;
    double firstFrameMs = 0;
};

Run measureNative()
{
    const long first = warmUpFrames, last = warmUpFrames + countedFrames;
    const std::string script = "1:clock " + std::to_string(first) + ":clock " + std::to_string(last) +
                               ":clock " + std::to_string(last) + ":key=27";
    Program program = launch({}, script.c_str());
    Run run;
    const bool ended = waitForExit(program, patience) == 0;
    std::map<long, long long> shownAt = frameTimes(program);
    run.ok = ended && shownAt.count(1) && shownAt.count(first) && shownAt.count(last);
    if (run.ok) {
        run.framesPerSecond = countedFrames / ((shownAt[last] - shownAt[first]) / 1e9);
        run.firstFrameMs = (shownAt[1] - program.startedNs) / 1e6;
    }
    removeFolder(program.folder);
    return run;
}

// The times, in ns, of the buffer swaps of the window swapped most often, from wine's trace.
std::vector<long long> swapTimes(const std::string& trace)
{
    std::map<std::string, std::vector<long long>> byWindow;
    std::istringstream lines(trace);
    std::string line;
    while (std::getline(lines, line)) {
        const std::size_t at = line.find(":trace:wgl:glxdrv_wglSwapBuffers ");
        if (at == std::string::npos)
            continue;
        const double seconds = std::atof(line.c_str());
        byWindow[line.substr(at)].push_back(static_cast<long long>(seconds * 1e9));
    }
    std::vector<long long> most;
    for (const auto& [window, times] : byWindow)
        if (times.size() > most.size())
            most = times;
    return most;
}

Run measureWindows()
{
    char windowsPath[] = "Z:" TEZMO_WINDOWS_PROGRAM;
    std::replace(windowsPath, windowsPath + sizeof windowsPath, '/', '\\');
    Program program = launchProgram("/usr/bin/wine", {"cmd", "/c", "set", "DISPLAY=&&", windowsPath}, nullptr,
                                    {"WINEDEBUG=+timestamp,+wgl"});
    const long needed = warmUpFrames + countedFrames + 1;
    std::vector<long long> shown;
    waitUntil([&] {
        shown = swapTimes(readFile(program.folder + "/stderr"));
        return static_cast<long>(shown.size()) >= needed;
    }, patience);
    runCommand({"wineserver", "--kill"});
    stopProgram(program);

    Run run;
    run.ok = static_cast<long>(shown.size()) >= needed;
    if (run.ok) {
        run.framesPerSecond = countedFrames / ((shown[warmUpFrames + countedFrames - 1] - shown[warmUpFrames - 1]) / 1e9);
        run.firstFrameMs = (shown[0] - program.startedNs) / 1e6;
    }
    removeFolder(program.folder);
    return run;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::string spread(std::vector<double> values, const char* format)
{
    if (values.empty())
        return "no run finished";
    std::sort(values.begin(), values.end());
    char text[96];
    const std::string f = std::string(format) + " (" + format + " .. " + format + ")";
    std::snprintf(text, sizeof text, f.c_str(), median(values), values.front(), values.back());
    return text;
}

}  // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    if (access(TEZMO_WINDOWS_PROGRAM, R_OK) != 0) {
        std::fprintf(stderr, "wine_bench: %s is not built (make windows)\n", TEZMO_WINDOWS_PROGRAM);
        return 1;
    }
    if (!startPrivateXServer()) {
        std::fprintf(stderr, "wine_bench: Xvfb would not start\n");
        return 1;
    }
    char prefix[] = "/tmp/tezmo-wine-bench-XXXXXX";
    if (!mkdtemp(prefix)) {
        std::fprintf(stderr, "wine_bench: no folder for a wine prefix\n");
        return 1;
    }
    setenv("WINEPREFIX", (std::string(prefix) + "/prefix").c_str(), 1);
    setenv("WINEDEBUG", "-all", 1);
    setenv("WINEDLLOVERRIDES", "mscoree,mshtml=", 1);
    runCommand({"wineboot", "--init"});
    runCommand({"wineserver", "--wait"});

    // Alternating, so a slow moment of the machine falls on both alike.
    std::vector<double> nativeRate, nativeFirst, wineRate, wineFirst;
    int failed = 0;
    Progress progress{"wine_bench", 2 * runs, 5.0};
    for (int round = 0; round < runs; ++round) {
        const std::string of = ", round " + std::to_string(round + 1) + " of " + std::to_string(runs);
        stepStarts(progress, "tezmo (Linux)" + of);
        const Run native = measureNative();
        stepStarts(progress, "tezmo.exe (wine)" + of);
        const Run windows = measureWindows();
        failed += !native.ok + !windows.ok;
        if (native.ok)
            nativeRate.push_back(native.framesPerSecond), nativeFirst.push_back(native.firstFrameMs);
        if (windows.ok)
            wineRate.push_back(windows.framesPerSecond), wineFirst.push_back(windows.firstFrameMs);
    }
    removeFolder(prefix);
    stopPrivateXServer();

    std::printf("tezmo.exe under wine next to tezmo: 800x600, %d runs of each, median (min .. max)\n", runs);
    std::printf("%-22s %-26s %s\n", "", "frames/s", "first frame, ms");
    std::printf("%-22s %-26s %s\n", "tezmo (Linux)", spread(nativeRate, "%.0f").c_str(),
                spread(nativeFirst, "%.0f").c_str());
    std::printf("%-22s %-26s %s\n", "tezmo.exe (wine)", spread(wineRate, "%.0f").c_str(),
                spread(wineFirst, "%.0f").c_str());
    if (median(nativeRate) > 0 && median(wineRate) > 0)
        std::printf("%-22s %-26.2f %.2f\n", "wine / Linux", median(wineRate) / median(nativeRate),
                    median(wineFirst) / median(nativeFirst));
    std::printf("The ratios measure wine's layer over the same X server and GL driver, not Windows.\n");
    if (failed)
        std::printf("%d runs did not finish as they should and are left out\n", failed);
    return failed ? 1 : 0;
}
