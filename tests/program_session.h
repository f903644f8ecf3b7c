// A running program under test and its window, ended at the end of the test whatever happens,
// with the few things a test does to it as a person would.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "x_session.h"

struct Session {
    Program program;
    Window window = 0;
    double patience = 20.0;  // seconds any one condition may take to come true

    // The real program with these arguments; a probe script (even an empty one) preloads the
    // frame probe.
    explicit Session(const std::vector<std::string>& arguments = {}, const char* probeScript = "",
                     const std::vector<std::string>& environment = {});
    // A program already started, with the patience it needs.
    Session(Program started, double patience);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Waits for a picture of the window in which `holds` is true; a failed wait leaves the
    // last picture seen in the program's folder.
    bool waitForPicture(const std::function<bool(const Image&)>& holds, Image* seen = nullptr);

    // A key pressed with the pointer over the middle of the window.
    bool pressKey(const char* key);
    bool clickAt(int x, int y, const char* button);

    int exitStatus();
};
