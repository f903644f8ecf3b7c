// apitrace for the window tests: recording a program's GL calls, and reading them back as the
// calls one window drew with, frame by frame.
#pragma once

#include <string>
#include <vector>

// The calls made while the main window's drawable was current, without their call numbers:
// frames[0] holds the start-up calls, frames[N] those of frame N, from its clear to its buffer
// swap. The main window is the drawable swapped most often; GLX calls and apitrace's own
// stand-ins (the calls it marks "fake") are left out.
struct TracedCalls {
    std::vector<std::vector<std::string>> frames;
    std::vector<long> swapCalls;  // swapCalls[N - 1]: the call number of frame N's swap
};

TracedCalls readTrace(const std::string& tracePath);

// One MD5 sum for each call named, of the picture the trace shows there, replayed on the
// current display.
std::vector<std::string> pictureSums(const std::string& tracePath, const std::vector<long>& calls);

// The numbers in a traced call, and the call with each number replaced by '#'.
struct CallShape {
    std::string text;
    std::vector<double> numbers;
};
CallShape shapeOf(const std::string& call);
