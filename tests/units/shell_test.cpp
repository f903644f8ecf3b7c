// The application shell: start-up, reshape, keys and the menu.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <tuple>
#include <vector>

#include "app/app_shell.h"
#include "exit_guard.h"
#include "gl_recorder.h"
#include "scene/scene_state.h"

// Drives the program's main function and its callbacks directly and checks what they leave behind:
// the recorded GL calls, the scene's fields and the text they print. The fixture resets the scene
// and the call list before each of its tests, and tests that loop over a table clear what they
// need again for each row. Choices that end the program run in a child process, so the exit does
// not take the test run with it. The removal of Czech marks depends on none of this and is tested
// without the fixture.
int runTezmo(int argc, char** argv);  // the program's main, renamed for this test

namespace {

using Calls = std::vector<std::string>;

class ShellTest : public ::testing::Test {
protected:
    // Both the scene and the call list are globals that outlive a test, so without this a result
    // would depend on which tests ran before.
    void SetUp() override
    {
        scene_state = SceneState{};
        clearCalls();
    }
};

// Every field of the record, as a tuple to compare and print. The structured binding must name
// each field, so a field added to SceneState stops this compiling until it is compared too.
auto fieldsOf(const SceneState& state)
{
    const auto& [followTorus, teapotLeg, teapotX, teapotZ, teapotTurn, orbitT, orbitStep, torusAngle] = state;
    // make_tuple copies the values, so the result is a snapshot that later changes to the scene do
    // not touch.
    return std::make_tuple(followTorus, teapotLeg, teapotX, teapotZ, teapotTurn, orbitT, orbitStep, torusAngle);
}

const auto initialFields = fieldsOf(SceneState{});

TEST_F(ShellTest, MainOpensTheWindowSetsTheSceneAndHandsOverToGlut)
{
    // Writable arrays, because argv is an array of char* and string literals are const.
    char program[] = "tezmo";
    char unknownOption[] = "--frobnicate";
    char glutOption[] = "-iconic";
    // The null at the end follows the rule for main that argv[argc] is null; the count of 3 leaves
    // it out.
    char* argv[] = {program, unknownOption, glutOption, nullptr};

    // This returns only because the recorder's glutMainLoop does.
    EXPECT_EQ(runTezmo(3, argv), 0);
    const Calls expected = {
        "glutInitDisplayMode(18)",
        "glutInit(3, {\"tezmo\", \"--frobnicate\", \"-iconic\"})",
        "glutInitWindowPosition(0, 0)",
        "glutInitWindowSize(800, 600)",
        "glutCreateWindow(\"TEZMO\")",
        // initScene
        "glMatrixMode(GL_PROJECTION)",
        "gluPerspective(45, 1, 1, 1000)",
        "glMatrixMode(GL_MODELVIEW)",
        "glLoadIdentity()",
        "gluLookAt(0, 5, 20, 0, 0, 0, 0, 1, 0)",
        "glClearColor(0, 0, 0, 1)",
        "glShadeModel(GL_SMOOTH)",
        "glEnable(GL_DEPTH_TEST)",
        "glEnable(GL_LIGHTING)",
        "glEnable(GL_LIGHT1)",
        // buildMenu
        "glutCreateMenu(handleMenu)",
        "glutAddMenuEntry(\"Pohyb teles\", 0)",
        "glutAddMenuEntry(\"Sleduj torus\", 1)",
        "glutAddMenuEntry(\"Exit\", 2)",
        "glutAttachMenu(2)",
        // callbacks
        "glutKeyboardFunc(handleKey)",
        "glutIdleFunc(drawFrame)",
        "glutDisplayFunc(drawFrame)",
        "glutReshapeFunc(reshapeWindow)",
        "glutMainLoop()",
    };
    // The whole list is compared, so a call that is missing, added or moved fails. Any deliberate
    // change to the start-up sequence must be made in the list above as well.
    EXPECT_EQ(recordedCalls(), expected);
    // Compares addresses, not words: glutInit must get this very array, not a copy of it.
    EXPECT_EQ(lastGlutInitArgv(), argv);
    EXPECT_EQ(fieldsOf(scene_state), initialFields) << "the first frame must see the starting state";
}

// viewport and perspective are complete recorded lines, spelled exactly as the recorder writes
// them.
struct WindowSize {
    int width, height;
    const char* viewport;
    const char* perspective;
};

// A height of 0 is expected to act as 1, so 640 x 0 has an aspect of 640. The long decimals are
// float quotients widened to double: 800/600 in double would read 1.3333333333333333.
const WindowSize windowSizes[] = {
    {800, 600, "glViewport(0, 0, 800, 600)", "gluPerspective(45, 1.3333333730697632, 1, 1000)"},
    {640, 0, "glViewport(0, 0, 640, 1)", "gluPerspective(45, 640, 1, 1000)"},
    {1, 1, "glViewport(0, 0, 1, 1)", "gluPerspective(45, 1, 1, 1000)"},
    {10000, 3, "glViewport(0, 0, 10000, 3)", "gluPerspective(45, 3333.333251953125, 1, 1000)"},
    {3, 10000, "glViewport(0, 0, 3, 10000)", "gluPerspective(45, 0.0003000000142492354, 1, 1000)"},
};

TEST_F(ShellTest, ReshapeFillsTheWindowAndKeepsItsAspectInSinglePrecision)
{
    for (const WindowSize& size : windowSizes) {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        // SetUp runs once per test, not once per row, so the previous size's calls must be dropped
        // here.
        clearCalls();
        reshapeWindow(size.width, size.height);
        const Calls expected = {
            "glMatrixMode(GL_PROJECTION)",
            "glLoadIdentity()",
            size.viewport,
            size.perspective,
            "glMatrixMode(GL_MODELVIEW)",
            "glLoadIdentity()",
        };
        EXPECT_EQ(recordedCalls(), expected);
    }
    EXPECT_EQ(fieldsOf(scene_state), initialFields);
}

TEST_F(ShellTest, EscapeEndsTheProgramWithStatusZeroAndSaysNothing)
{
    // The braces run in a child process, which must exit with status 0. The pattern is matched
    // against the child's error output, and ^$ demands that it be empty.
    EXPECT_EXIT({ expectProcessEnd(); handleKey(27, 400, 300); }, ::testing::ExitedWithCode(0), "^$");
}

TEST_F(ShellTest, EveryOtherKeyDoesNothingAndSaysNothing)
{
    startCapture();
    // The counter is an int because an unsigned char never exceeds 255 and the loop would not end.
    for (int key = 0; key <= 255; ++key) {
        if (key == 27)
            continue;
        // The pointer position changes with the key and goes negative, so a handler that used it
        // would have more chances to show.
        handleKey(static_cast<unsigned char>(key), key, -key);
    }
    EXPECT_EQ(endCapture(), "");
    EXPECT_TRUE(recordedCalls().empty());
    EXPECT_EQ(fieldsOf(scene_state), initialFields);
}

TEST_F(ShellTest, MenuChoosesTheCameraIgnoresUnknownValuesAndSaysNothing)
{
    // Both real choices are tried from both states, so each must set the camera and not toggle it.
    // The others must change nothing: -1 and 3 lie just outside the menu's 0 to 2, 27 is the
    // Escape key's code, and the int limits are the extremes.
    const struct {
        bool following;  // before the choice
        int value;
        bool followingAfter;
    } choices[] = {
        {false, menuFollowTorus, true}, {true, menuFollowTorus, true},
        {true, menuOverview, false},    {false, menuOverview, false},
        {true, -1, true},       {false, -1, false},      {true, 3, true},   {false, 3, false},
        {true, 27, true},       {false, 1000, false},    {true, INT_MIN, true}, {false, INT_MAX, false},
    };
    for (const auto& choice : choices) {
        SCOPED_TRACE("value " + std::to_string(choice.value) + " while following: " +
                     std::to_string(choice.following));
        scene_state = SceneState{};
        scene_state.followTorus = choice.following;
        clearCalls();
        startCapture();
        handleMenu(choice.value);
        EXPECT_EQ(endCapture(), "");
        EXPECT_EQ(scene_state.followTorus, choice.followingAfter);
        // The flag has been checked by now. Putting it back to its starting value lets the
        // comparison below cover the remaining fields.
        scene_state.followTorus = false;
        EXPECT_EQ(fieldsOf(scene_state), initialFields) << "a menu choice moved a body";
        EXPECT_TRUE(recordedCalls().empty());
    }
}

TEST_F(ShellTest, MenuExitEndsTheProgramWithStatusZeroAndSaysNothing)
{
    EXPECT_EXIT({ expectProcessEnd(); handleMenu(menuExit); }, ::testing::ExitedWithCode(0), "^$");
}

// capacity counts bytes with the terminator included, and shown is the text expected to fit in it.
struct Spelling {
    const char* text;
    std::size_t capacity;
    const char* shown;
};

// A capacity of 8 leaves room for seven letters and the terminator, and 1 for the terminator
// alone. A hex escape takes in every hex digit that follows, so \xEC can stand before l, but
// before a letter from a to f the literal would have to be split.
const Spelling spellings[] = {
    {"Pohyb t\xECles", 32, "Pohyb teles"},
    {"Sleduj torus", 32, "Sleduj torus"},
    {"\xE1\xE8\xEF\xE9\xEC\xED\xF2\xF3\xF8\x9A\x9D\xFA\xF9\xFD\x9E", 32, "acdeeinorstuuyz"},
    {"\xC1\xC8\xCF\xC9\xCC\xCD\xD2\xD3\xD8\x8A\x8D\xDA\xD9\xDD\x8E", 32, "ACDEEINORSTUUYZ"},
    {"\xE4\xF6\xFC", 32, "\xE4\xF6\xFC"},  // not Czech: left as it is
    {"Pohyb t\xECles", 8, "Pohyb t"},      // cut to fit, still terminated
    {"Exit", 1, ""},
};

TEST(CzechMarks, LettersLoseTheirMarksAndTheRestStays)
{
    for (const Spelling& spelling : spellings) {
        // The buffer must be at least as large as the largest capacity in the table, now 32.
        char shown[32] = {};
        removeCzechMarks(spelling.text, shown, spelling.capacity);
        EXPECT_STREQ(shown, spelling.shown) << spelling.text;
    }
}

}  // namespace
