// Reads apitrace's text dump of a trace into the frames of the program's main window.
#include "gl_trace.h"

#include <cctype>
#include <cstdlib>
#include <map>
#include <sstream>

#include "x_session.h"

namespace {

// The drawable a GLX call names after `key`, for the calls that make one current or swap one.
void drawableIn(const std::string& call, const std::string& key, std::string& drawable)
{
    const std::size_t at = call.find(key);
    // Without the key the drawable keeps the value it had, so a call that doesn't name one changes
    // nothing.
    if (at == std::string::npos)
        return;
    // Takes the run of decimal digits after the key: "drawable = 4194306, ..." gives "4194306". If
    // the digits reach the end of the call, substr's oversized length is cut to what is there.
    const std::size_t start = at + key.size();
    drawable = call.substr(start, call.find_first_not_of("0123456789", start) - start);
}

std::string dumpOf(const std::string& tracePath)
{
    const std::string dumpPath = tracePath + ".txt";
    runCommand({"apitrace", "dump", "--color=never", tracePath}, dumpPath);
    return readFile(dumpPath);
}

}  // namespace

// Works in two passes, because the main window is known only once every swap in the dump has been
// counted. The first pass notes each call with its drawable; the second keeps the main window's
// calls and cuts them into frames.
TracedCalls readTrace(const std::string& tracePath)
{
    struct Line {
        std::string drawable;  // current when the call was made
        long number;
        std::string call;
    };
    std::vector<Line> lines;
    std::map<std::string, int> swaps;
    std::istringstream dump(dumpOf(tracePath));
    std::string text, current;
    while (std::getline(dump, text)) {
        char* rest = nullptr;
        const long number = std::strtol(text.c_str(), &rest, 10);
        // Accepts a line such as "12 glClear(...)": a number, one space, then "gl", which lets the
        // glX calls through as well.
        if (rest == text.c_str() || *rest != ' ' || text.compare(rest - text.c_str() + 1, 2, "gl") != 0)
            continue;
        const std::string call = rest + 1;
        const auto startsWith = [&](const char* name) { return call.rfind(name, 0) == 0; };
        if (startsWith("glXSwapBuffers")) {
            std::string drawable;
            drawableIn(call, "drawable = ", drawable);
            // A swap counts for the drawable it names, which need not be the one current at that
            // moment.
            ++swaps[drawable];
            lines.push_back({drawable, number, "swap"});
        } else if (startsWith("glXMakeCurrent")) {
            drawableIn(call, "drawable = ", current);
        } else if (startsWith("glXMakeContextCurrent")) {
            drawableIn(call, "draw = ", current);
        } else if (!startsWith("glX") && call.find("// fake") == std::string::npos) {
            lines.push_back({current, number, call});
        }
    }

    std::string mainWindow;
    int most = 0;
    // With equal counts the drawable that sorts first as text wins, since a later one must have
    // strictly more swaps.
    for (const auto& [drawable, count] : swaps)
        if (count > most)
            mainWindow = drawable, most = count;

    // Every frame begins with its clear; what comes before the first one is start-up.
    TracedCalls traced;
    // This start-up entry exists before any clear, so back() below has an element to add to.
    traced.frames.emplace_back();
    for (const Line& line : lines) {
        if (line.drawable != mainWindow)
            continue;
        if (line.call == "swap") {
            traced.swapCalls.push_back(line.number);
        } else {
            // The parenthesis keeps glClearColor and its like from starting a frame.
            if (line.call.rfind("glClear(", 0) == 0)
                traced.frames.emplace_back();
            traced.frames.back().push_back(line.call);
        }
    }
    // With 3 swaps there should be 4 entries, start-up and three frames; a fifth is a frame that
    // has no swap.
    if (traced.frames.size() > traced.swapCalls.size() + 1)
        traced.frames.pop_back();  // a frame cut short before its swap
    return traced;
}

std::vector<std::string> pictureSums(const std::string& tracePath, const std::vector<long>& calls)
{
    std::string callSet;
    for (long call : calls)
        callSet += (callSet.empty() ? "" : ",") + std::to_string(call);
    const std::string sumsPath = tracePath + ".md5";
    // The prefix "-" sends the sums to standard output, which goes to the file read back below.
    runCommand({"apitrace", "replay", "--snapshot-prefix=-", "--snapshot-format=MD5",
                "--snapshot=" + callSet, tracePath}, sumsPath);
    std::vector<std::string> sums;
    std::istringstream lines(readFile(sumsPath));
    std::string line;
    // Whatever else the replay prints is passed over: a sum is a line of exactly 32 hexadecimal
    // digits.
    while (std::getline(lines, line))
        if (line.size() == 32 && line.find_first_not_of("0123456789ABCDEFabcdef") == std::string::npos)
            sums.push_back(line);
    return sums;
}

CallShape shapeOf(const std::string& call)
{
    CallShape shape;
    for (std::size_t i = 0; i < call.size();) {
        // A digit straight after a letter or digit belongs to a name, so the 3 of glVertex3f stays
        // in the text. An underscore doesn't count as either: GL_TEXTURE_2D becomes
        // "GL_TEXTURE_#D" with the number 2.
        const bool startsNumber = (std::isdigit(static_cast<unsigned char>(call[i])) ||
                                   ((call[i] == '-' || call[i] == '.') && i + 1 < call.size() &&
                                    std::isdigit(static_cast<unsigned char>(call[i + 1])))) &&
                                  (i == 0 || !std::isalnum(static_cast<unsigned char>(call[i - 1])));
        if (!startsNumber) {
            shape.text += call[i++];
            continue;
        }
        char* end = nullptr;
        // strtod takes sign, fraction and exponent together, so "-1.5e-16" is one number, and end
        // says where the text resumes.
        shape.numbers.push_back(std::strtod(call.c_str() + i, &end));
        shape.text += '#';
        i = static_cast<std::size_t>(end - call.c_str());
    }
    return shape;
}
