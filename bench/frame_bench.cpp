// How fast the real program draws, on a private X server, next to a bare program that only
// clears and swaps; with the time from start to the first frame shown and the peak memory.
// Prints one table of medians with the minimum and maximum of several runs.
//
//   frame_bench [RUNS]    five runs of each case unless told
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "progress.h"
#include "x_session.h"

namespace {

constexpr long warmUpFrames = 300;    // drawn before the count starts, the resize among them
constexpr long countedFrames = 1000;  // frames the rate is taken over
constexpr double patience = 120.0;    // seconds one run may take

struct Size {
    int width, height;
};
constexpr Size sizes[] = {{800, 600}, {1920, 1080}};

struct Subject {
    const char* name;
    const char* title;  // of its window
    bool isTezmo;
};
constexpr Subject subjects[] = {{"tezmo", "TEZMO", true}, {"bare", "bare clear and swap", false}};

struct Run {
    bool ok = false;
    double framesPerSecond = 0;
    double firstFrameMs = 0;
    double peakMb = 0;
};

// One run of one program at one size; the probe notes when frames are shown and ends the run
// with Escape, so the program exits as a person would end it.
Run measure(const Subject& subject, Size size, std::string* renderer)
{
    const long first = warmUpFrames, last = warmUpFrames + countedFrames;
    const std::string script = "1:clock 1:renderer " + std::to_string(first) + ":clock " +
                               std::to_string(last) + ":clock " + std::to_string(last) + ":key=27";
    Program program = subject.isTezmo ? launch({}, script.c_str())
                                      : launchProgram(BARE_PROGRAM, {}, script.c_str());
    Run run;
    const Window window = findWindow(subject.title, 20.0);
    long long resizedNs = 0;
    if (window && (size.width != 800 || size.height != 600)) {
        xdotool({"windowsize", std::to_string(window), std::to_string(size.width), std::to_string(size.height)});
        waitUntil([&] {
            const Geometry now = geometryOf(window);
            return now.width == size.width && now.height == size.height;
        }, 20.0);
        resizedNs = monotonicNs();
    }
    const int status = waitForExit(program, patience);
    stopProgram(program);

    const std::map<long, long long> shownAt = frameTimes(program);
    // A count that began before the window had its size would mix two sizes: not a valid run.
    run.ok = window && status == 0 && shownAt.count(1) && shownAt.count(first) && shownAt.count(last) &&
             shownAt.at(first) > resizedNs;
    if (run.ok) {
        run.framesPerSecond = countedFrames / ((shownAt.at(last) - shownAt.at(first)) / 1e9);
        run.firstFrameMs = (shownAt.at(1) - program.startedNs) / 1e6;
        run.peakMb = program.peakResidentKb / 1024.0;
        if (renderer && renderer->empty()) {
            *renderer = readFile(program.probeFolder() + "/renderer.txt");
            renderer->erase(std::remove(renderer->begin(), renderer->end(), '\n'), renderer->end());
        }
    }
    removeFolder(program.folder);
    return run;
}

struct Spread {
    double median = 0, least = 0, most = 0;
};

Spread spreadOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    if (values.empty())
        return {};
    const std::size_t n = values.size();
    const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return {median, values.front(), values.back()};
}

std::string shown(const Spread& spread, const char* format)
{
    char text[96];
    const std::string f = std::string(format) + " (" + format + " .. " + format + ")";
    std::snprintf(text, sizeof text, f.c_str(), spread.median, spread.least, spread.most);
    return text;
}

std::string processorName()
{
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::string line;
    while (std::getline(cpuinfo, line))
        if (line.rfind("model name", 0) == 0)
            return line.substr(line.find(':') + 2);
    return "unknown processor";
}

}  // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    if (!startPrivateXServer(2560, 1440)) {
        std::fprintf(stderr, "frame_bench: Xvfb would not start\n");
        return 1;
    }

    // Cases alternate run by run, so a slow moment of the machine falls on all of them alike.
    std::map<std::string, std::vector<Run>> results;
    std::string renderer;
    int failed = 0;
    Progress progress{"frame_bench", runs * static_cast<int>(std::size(sizes) * std::size(subjects)), 5.0};
    for (int round = 0; round < runs; ++round)
        for (const Size& size : sizes)
            for (const Subject& subject : subjects) {
                stepStarts(progress, std::string(subject.name) + " at " + std::to_string(size.width) + "x" +
                                         std::to_string(size.height) + ", round " + std::to_string(round + 1) +
                                         " of " + std::to_string(runs));
                const Run run = measure(subject, size, &renderer);
                if (run.ok)
                    results[std::string(subject.name) + std::to_string(size.width)].push_back(run);
                else
                    ++failed;
            }
    stopPrivateXServer();

    std::printf("TEZMO frame benchmark: %d runs of each case, median (min .. max)\n", runs);
    std::printf("machine:  %u processors online, %s\n", std::thread::hardware_concurrency(), processorName().c_str());
    std::printf("renderer: %s\n", renderer.empty() ? "unknown" : renderer.c_str());
    std::printf("display:  a private Xvfb, frames counted by their buffer swaps; %ld counted after %ld\n\n",
                countedFrames, warmUpFrames);
    std::printf("%-11s %-6s %-26s %-24s %-22s %s\n", "size", "", "frames/s", "ms/frame (median)",
                "first frame, ms", "peak memory, MB");
    for (const Size& size : sizes) {
        double medianMs[2] = {};
        for (int i = 0; i < 2; ++i) {
            const std::vector<Run>& found = results[std::string(subjects[i].name) + std::to_string(size.width)];
            std::vector<double> fps, first, peak;
            for (const Run& run : found) {
                fps.push_back(run.framesPerSecond);
                first.push_back(run.firstFrameMs);
                peak.push_back(run.peakMb);
            }
            const Spread rate = spreadOf(fps);
            medianMs[i] = rate.median > 0 ? 1000.0 / rate.median : 0;
            char msText[32];
            std::snprintf(msText, sizeof msText, "%.3f", medianMs[i]);
            const std::string sizeText = std::to_string(size.width) + "x" + std::to_string(size.height);
            std::printf("%-11s %-6s %-26s %-24s %-22s %s\n", i == 0 ? sizeText.c_str() : "", subjects[i].name,
                        shown(rate, "%.0f").c_str(), msText, shown(spreadOf(first), "%.0f").c_str(),
                        shown(spreadOf(peak), "%.1f").c_str());
        }
        if (medianMs[0] > 0 && medianMs[1] > 0)
            std::printf("%-11s of a tezmo frame: clear and swap %.0f %%, camera, light, materials and "
                        "the three solids %.0f %%\n",
                        "", 100 * medianMs[1] / medianMs[0], 100 * (medianMs[0] - medianMs[1]) / medianMs[0]);
    }
    if (failed)
        std::printf("\n%d runs did not finish as they should and are left out\n", failed);
    return failed ? 1 : 0;
}
