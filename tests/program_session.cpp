// The program under test as a person uses it: its window, its pictures, clicks and keys.
#include <gtest/gtest.h>  // ahead of Xlib, whose None would clash with it

#include "program_session.h"

Session::Session(const std::vector<std::string>& arguments, const char* probeScript,
                 const std::vector<std::string>& environment)
    : Session(launch(arguments, probeScript, environment), 20.0)
{
}

Session::Session(Program started, double patience) : program(std::move(started)), patience(patience)
{
    window = findWindow("TEZMO", patience);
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
