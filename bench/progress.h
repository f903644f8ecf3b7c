// A benchmark's progress, told on standard error as each of its steps starts, so that a person
// sees it working while its table on standard output stays clean: the step, its number, and the
// time left, reckoned from the steps so far (from the benchmark's own guess before the first ends).
#pragma once

#include <chrono>
#include <cstdio>
#include <string>

struct Progress {
    const char* bench;     // the benchmark's name, which starts each line
    int steps;             // in all
    double guessSeconds;   // a step's time before one has been timed
    int started = 0;
    std::chrono::steady_clock::time_point begun = std::chrono::steady_clock::now();
};

inline std::string timeLeft(double seconds)
{
    const long whole = seconds < 0 ? 0 : static_cast<long>(seconds + 0.5);
    char text[48];
    if (whole >= 60)
        std::snprintf(text, sizeof text, "%ld min %02ld s", whole / 60, whole % 60);
    else
        std::snprintf(text, sizeof text, "%ld s", whole);
    return text;
}

// Tells that the next step, `what` (the case and its round), starts now.
inline void stepStarts(Progress& progress, const std::string& what)
{
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - progress.begun).count();
    const double perStep = progress.started ? elapsed / progress.started : progress.guessSeconds;
    ++progress.started;
    std::fprintf(stderr, "%s: %s, step %d of %d, about %s left\n", progress.bench, what.c_str(),
                 progress.started, progress.steps,
                 timeLeft(perStep * (progress.steps - progress.started + 1)).c_str());
}
