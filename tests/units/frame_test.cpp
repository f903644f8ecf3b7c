// The calls of one frame, in order and with their arguments, in both camera modes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/app_shell.h"
#include "gl_recorder.h"
#include "scene_rules.h"
#include "scene/frame_renderer.h"
#include "scene/scene_state.h"

namespace {

using Calls = std::vector<std::string>;

Calls materialCalls(const std::string& diffuse, const std::string& ambient,
                    const std::string& specular, const std::string& shininess)
{
    return {
        "glMaterialfv(GL_FRONT, GL_DIFFUSE, " + diffuse + ")",
        "glMaterialfv(GL_FRONT, GL_AMBIENT, " + ambient + ")",
        "glMaterialfv(GL_FRONT, GL_SPECULAR, " + specular + ")",
        "glMaterialf(GL_FRONT, GL_SHININESS, " + shininess + ")",
    };
}

// The whole call list of a frame from the starting poses, with the camera and the torus's
// angle as given.
Calls startingFrame(const std::string& lookAt, const std::string& torusAngle)
{
    Calls calls = {
        "glClear(0x4700)",
        "glLoadIdentity()",
        lookAt,
        "glLightfv(GL_LIGHT1, GL_POSITION, {5, 20, 20, 1})",
        "glLightfv(GL_LIGHT1, GL_AMBIENT, {1, 1, 1, 0.4})",
        "glLightfv(GL_LIGHT1, GL_DIFFUSE, {1, 1, 1, 0.4})",
        "glLightfv(GL_LIGHT1, GL_SPECULAR, {1, 1, 1, 0.4})",
    };
    auto add = [&calls](const Calls& more) { calls.insert(calls.end(), more.begin(), more.end()); };

    add(materialCalls("{0.4, 0.4, 0, 4}", "{0.25, 0.25, 0.25, 1}",
                      "{0.774597, 0.774597, 0.774597, 1}", "76.8"));
    add({"glPushMatrix()",
         "glTranslatef(0.1, 3, 2.5)",
         "glRotatef(0, 0, 1, 0)",
         "glutSolidTeapot(1)",
         "glPopMatrix()"});

    add(materialCalls("{0.780392, 0.568627, 0.113725, 1}", "{0.329412, 0.223529, 0.027451, 1}",
                      "{0.992157, 0.941176, 0.807843, 1}", "27.8974"));
    add({"glPushMatrix()",
         "glTranslatef(0, -3, 0)",
         "glTranslatef(7, 0, 0)",
         "glutSolidSphere(1, 36, 36)",
         "glPopMatrix()"});

    add(materialCalls("{0.427451, 0.470588, 0.541176, 1}", "{0.105882, 0.058824, 0.113725, 1}",
                      "{0.333333, 0.333333, 0.521569, 1}", "9.84615"));
    add({"glPushMatrix()",
         "glRotatef(" + torusAngle + ", 0, 1, 0)",
         "glTranslatef(4, 0, 0)",
         "glRotatef(45, 1, 0, 0)",
         "glutSolidTorus(0.25, 1, 36, 36)",
         "glPopMatrix()",
         "glutSwapBuffers()"});
    return calls;
}

class FrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        scene_state = SceneState{};
        clearCalls();
    }

    Calls drawOneFrame()
    {
        clearCalls();
        drawFrame();
        return recordedCalls();
    }
};

TEST_F(FrameTest, FirstFrameFromTheOverviewCamera)
{
    EXPECT_EQ(drawOneFrame(), startingFrame("gluLookAt(0, 20, 1, 0, 0, 0, 0, 1, 0)", "0"));

    // The teapot was stepped before it was drawn, the sphere and the torus after.
    EXPECT_EQ(scene_state.teapotX, 0.1);
    EXPECT_EQ(scene_state.orbitT, scene_state.orbitStep);
    EXPECT_EQ(scene_state.torusAngle, 1);
}

TEST_F(FrameTest, FollowCameraSitsOnTheTorussRayAtItsOldAngle)
{
    scene_state.followTorus = true;
    scene_state.torusAngle = 90;

    // The eye 10 units out along -Z (cos 90 degrees is not quite 0 in doubles), the torus 4 out.
    EXPECT_EQ(drawOneFrame(),
              startingFrame("gluLookAt(6.123233995736766e-16, 0, -10, 0, 0, 0, 0, 1, 0)", "90"));
    EXPECT_EQ(scene_state.torusAngle, 91);
}

TEST_F(FrameTest, SwitchingTheCameraChangesOnlyTheCamera)
{
    drawOneFrame();
    const Calls secondFrame = drawOneFrame();

    scene_state = SceneState{};
    drawOneFrame();
    handleMenu(menuFollowTorus);
    Calls followed = drawOneFrame();
    EXPECT_EQ(followed[2],
              "gluLookAt(9.998476951563912, 0, -0.17452406437283513, 0, 0, 0, 0, 1, 0)");
    followed[2] = secondFrame[2];
    EXPECT_EQ(followed, secondFrame);

    handleMenu(menuOverview);
    EXPECT_EQ(drawOneFrame()[2], "gluLookAt(0, 20, 1, 0, 0, 0, 0, 1, 0)");
}

// The numbers between the parentheses of a recorded call.
std::vector<double> numbersIn(const std::string& call)
{
    std::vector<double> numbers;
    const char* at = call.c_str() + call.find('(') + 1;
    for (char* end = nullptr;; at = end + (*end == ',' ? 1 : 0)) {
        const double value = std::strtod(at, &end);
        if (end == at)
            break;
        numbers.push_back(value);
    }
    return numbers;
}

void expectNumbers(const std::string& call, const std::vector<double>& expected, double tolerance)
{
    const std::vector<double> seen = numbersIn(call);
    ASSERT_EQ(seen.size(), expected.size()) << call;
    for (std::size_t i = 0; i < seen.size(); ++i)
        EXPECT_NEAR(seen[i], expected[i], tolerance) << call << ", number " << i + 1;
}

// Where each frame's calls carry a body's place or the camera; every other call is the same in
// every frame.
constexpr std::size_t cameraCall = 2, teapotPlace = 12, teapotYaw = 13, spherePlace = 22, torusTurn = 30;

TEST_F(FrameTest, EveryFrameOverLapsOfEachBodyFollowsTheRules)
{
    // Past the teapot's second lap (frame 1027) and the sphere's and the torus's third, with the
    // camera following the torus in every other stretch of 100 frames.
    const Calls unchanging = startingFrame("camera", "turn");
    const double place = 1e-5;  // world units: single precision, after hundreds of additions
    for (long frame = 1; frame <= 1200; ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        const bool following = frame / 100 % 2 == 1;
        handleMenu(following ? menuFollowTorus : menuOverview);
        const Calls calls = drawOneFrame();
        ASSERT_EQ(calls.size(), unchanging.size());
        for (std::size_t i = 0; i < calls.size(); ++i) {
            if (i != cameraCall && i != teapotPlace && i != teapotYaw && i != spherePlace && i != torusTurn) {
                EXPECT_EQ(calls[i], unchanging[i]);
            }
        }

        if (following) {
            const scene_rules::Point eye = scene_rules::followEyeAt(frame);
            expectNumbers(calls[cameraCall], {eye.x, 0, eye.z, 0, 0, 0, 0, 1, 0}, 1e-9);
        } else {
            EXPECT_EQ(calls[cameraCall], "gluLookAt(0, 20, 1, 0, 0, 0, 0, 1, 0)");
        }
        const scene_rules::TeapotPose teapot = scene_rules::teapotAt(frame);
        expectNumbers(calls[teapotPlace], {teapot.x, 3, teapot.z}, place);
        EXPECT_EQ(calls[teapotYaw], "glRotatef(" + std::to_string(teapot.yaw) + ", 0, 1, 0)");
        const scene_rules::Point sphere = scene_rules::sphereAt(frame);
        expectNumbers(calls[spherePlace], {sphere.x, 0, sphere.z}, place);
        EXPECT_EQ(calls[torusTurn], "glRotatef(" + std::to_string(scene_rules::torusDegrees(frame)) + ", 0, 1, 0)");
        if (HasFailure())
            break;  // one frame's story is enough
    }
}

// Frames worked by hand: the corners and the ends of the turns, the astroid's cusps and the
// frame where its parameter starts again, and the follow camera a quarter turn apart.
TEST_F(FrameTest, KeyFramesWorkedByHand)
{
    const struct {
        long frame;
        double teapotX, teapotZ;
        int teapotYaw;
        double sphereX, sphereZ;  // only where the sphere is at a cusp; NAN elsewhere
        double eyeX, eyeZ;        // the follow camera's, where the torus is a quarter turn on
    } frames[] = {
        {1, 0.1, 2.5, 0, 7, 0, 10, 0},
        {43, 4.3, 2.5, 0, NAN, NAN, NAN, NAN},          // the right corner
        {44, 4.3, 2.5, 1, NAN, NAN, NAN, NAN},          // turning there
        {91, 4.3, 2.5, 48, 0, 7, 0, -10},
        {163, 4.3, 2.5, 120, NAN, NAN, NAN, NAN},       // a third of a turn done
        {164, 4.3, 2.5, 120, NAN, NAN, NAN, NAN},       // the still frame
        {181, 2.6, 0.8, 120, -7, 0, -10, 0},
        {207, 0, -1.8, 120, NAN, NAN, NAN, NAN},        // the far corner
        {271, 0, -1.8, 184, 0, -7, 0, 10},
        {328, 0, -1.8, 240, NAN, NAN, NAN, NAN},
        {361, -3.3, 1.5, 240, 7, 0, 10, 0},             // the torus is back at 0 degrees
        {362, -3.4, 1.6, 240, 7, 0, NAN, NAN},          // the sphere's parameter is 0 again
        {371, -4.3, 2.5, 240, NAN, NAN, NAN, NAN},      // the left corner
        {491, -4.3, 2.5, 360, NAN, NAN, NAN, NAN},      // a whole turn
        {492, -4.3, 2.5, 0, NAN, NAN, NAN, NAN},        // the next lap begins at yaw 0
        {578, 4.3, 2.5, 0, NAN, NAN, NAN, NAN},         // the whole bottom side in 86 steps
        {579, 4.3, 2.5, 1, NAN, NAN, NAN, NAN},
    };
    long drawn = 0;
    for (const auto& expected : frames) {
        SCOPED_TRACE("frame " + std::to_string(expected.frame));
        Calls calls;
        while (drawn < expected.frame) {
            scene_state.followTorus = drawn + 1 == expected.frame;
            calls = drawOneFrame();
            ++drawn;
        }
        const double place = 1e-5;  // world units
        expectNumbers(calls[teapotPlace], {expected.teapotX, 3, expected.teapotZ}, place);
        EXPECT_EQ(calls[teapotYaw], "glRotatef(" + std::to_string(expected.teapotYaw) + ", 0, 1, 0)");
        if (!std::isnan(expected.sphereX))
            expectNumbers(calls[spherePlace], {expected.sphereX, 0, expected.sphereZ}, 2e-4);
        if (!std::isnan(expected.eyeX))
            expectNumbers(calls[cameraCall], {expected.eyeX, 0, expected.eyeZ, 0, 0, 0, 0, 1, 0}, 1e-9);
    }
}

}  // namespace
