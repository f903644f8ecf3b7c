// The portable build as a person runs it, from its unpacked folder: in a fresh system of its
// own (tests/portable/try-portable starts it there) with nothing but an OpenGL driver and Xlib,
// on this suite's private X server. Its frames are this build's program's, pixel for pixel; its
// menu and keys work; Escape and "Exit" end it with status 0, and it prints nothing.
//
//   TEZMO_PORTABLE_RUN   the command that runs the portable program (tests/portable/run-in-system
//                        and the program's path in the fresh system, or the program itself to try
//                        it on this machine), its words apart by spaces
//   TEZMO_PORTABLE_REFERENCE_RUN
//                        the command that runs the program the frames are set against, where not
//                        this build's: the build's program run in the same fresh system, so that
//                        both are drawn by the same OpenGL driver
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "program_session.h"
#include "x_session.h"

namespace {

const bool onXServer = runOnPrivateXServer();

class PortableProgram : public OnPrivateXServer {};

std::vector<std::string> commandIn(const char* setting)
{
    std::vector<std::string> words;
    std::istringstream command(std::getenv(setting) ? std::getenv(setting) : "");
    for (std::string word; command >> word;)
        words.push_back(word);
    return words;
}

Program launchCommand(const std::vector<std::string>& command, const char* probeScript)
{
    return launchProgram(command.front(), {command.begin() + 1, command.end()}, probeScript);
}

const std::vector<std::string> portableProgram = commandIn("TEZMO_PORTABLE_RUN");
const std::vector<std::string> referenceProgram = commandIn("TEZMO_PORTABLE_REFERENCE_RUN");

Program launchPortable(const char* probeScript)
{
    return launchCommand(portableProgram, probeScript);
}

Program launchReference(const char* probeScript)
{
    return referenceProgram.empty() ? launch({}, probeScript) : launchCommand(referenceProgram, probeScript);
}

// The frames set side by side: the first, the first moves of each body, a teapot's stop and turn
// at the first corner (frames 120 to 200 hold its whole turn), the torus's full circle (360) and one
// past it.
const long comparedFrames[] = {1, 2, 3, 60, 121, 150, 181, 240, 360, 361};
const char* const comparedScript = "1:picture 2:picture 3:picture 60:picture 121:picture 150:picture "
                                   "181:picture 240:picture 360:picture 361:picture";
const long lastCompared = 361;

TEST_F(PortableProgram, DrawsTheBuildsFramesPixelForPixel)
{
    ASSERT_FALSE(portableProgram.empty()) << "TEZMO_PORTABLE_RUN names no program";
    Session built(launchReference(comparedScript), patience);
    ASSERT_NE(built.window, 0u);
    ASSERT_TRUE(waitForFrame(built.program, lastCompared + 1, patience)) << "the build's program stopped drawing";
    Session portable(launchPortable(comparedScript), patience);
    ASSERT_NE(portable.window, 0u);
    ASSERT_TRUE(waitForFrame(portable.program, lastCompared + 1, patience)) << "the portable program stopped drawing";
    for (long frame : comparedFrames) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        const Image expected = readPpm(framePicture(built.program, frame));
        const Image drawn = readPpm(framePicture(portable.program, frame));
        ASSERT_GT(expected.width, 0);
        EXPECT_EQ(drawn.width, expected.width);
        EXPECT_EQ(drawn.height, expected.height);
        long differing = 0;
        for (std::size_t i = 0; i < expected.rgb.size() && i < drawn.rgb.size(); ++i)
            differing += expected.rgb[i] != drawn.rgb[i];
        EXPECT_EQ(differing, 0) << "of " << expected.rgb.size() << " colour values differ";
        if (differing != 0)
            writePpm(drawn, portable.program.folder + "/differing-frame-" + std::to_string(frame) + ".ppm");
    }
    ASSERT_TRUE(portable.pressKey("Escape"));
    checkEndedSilently(portable);
    ASSERT_TRUE(built.pressKey("Escape"));
    checkEndedSilently(built);
}

TEST_F(PortableProgram, MenuSwitchesTheCameraAndExitEndsIt)
{
    ASSERT_FALSE(portableProgram.empty()) << "TEZMO_PORTABLE_RUN names no program";
    Session portable(launchPortable(nullptr), patience);
    ASSERT_NE(portable.window, 0u);
    checkMenuSwitchesTheCameraAndExits(portable, MenuWay::clickThenClick);
}

TEST_F(PortableProgram, OtherButtonsAndKeysDoNothingAndEscapeEndsIt)
{
    ASSERT_FALSE(portableProgram.empty()) << "TEZMO_PORTABLE_RUN names no program";
    Session portable(launchPortable(nullptr), patience);
    ASSERT_NE(portable.window, 0u);
    checkOtherButtonsAndKeysDoNothing(portable);
    ASSERT_TRUE(portable.pressKey("Escape"));
    checkEndedSilently(portable);
}

}  // namespace
