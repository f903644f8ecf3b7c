// The calls of one frame, in order and with their arguments, in both camera modes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app_shell.h"
#include "gl_recorder.h"
#include "scene/frame_renderer.h"
#include "scene/scene_state.h"

namespace {

using Calls = std::vector<std::string>;

// Each argument is the text of a whole value, compared as a string, so it must be spelled exactly
// as the recorder prints it. The order of the four calls matters too.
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
    // These strings hold only for the first frame after a reset, since later frames move the
    // bodies. Only the camera call and the torus's angle vary between callers.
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
    // The 0.1 is the teapot's x after one step, as it moves before it is drawn.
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
    // Turning before moving out puts the torus on a circle of radius 4 around the origin: at 90
    // degrees it stands at (0, 0, -4).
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
    // The scene state is global, so without this reset the poses and camera of one test would
    // carry over into the next.
    void SetUp() override
    {
        scene_state = SceneState{};
        clearCalls();
    }

    Calls drawOneFrame()
    {
        // Clearing here as well lets a test draw several frames and get each one's calls alone.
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
    // The camera and the torus were both drawn with 90; the step to 91 came after them.
    EXPECT_EQ(scene_state.torusAngle, 91);
}

TEST_F(FrameTest, SwitchingTheCameraChangesOnlyTheCamera)
{
    drawOneFrame();
    const Calls secondFrame = drawOneFrame();

    // The second run starts afresh and also draws one frame before the compared one, so the bodies
    // stand where they did in secondFrame.
    scene_state = SceneState{};
    drawOneFrame();
    handleMenu(menuFollowTorus);
    Calls followed = drawOneFrame();
    // Index 2 is the camera, after the clear and the identity. One frame has brought the angle to
    // 1 degree, so the eye is at (10 cos 1, 0, -10 sin 1).
    EXPECT_EQ(followed[2],
              "gluLookAt(9.998476951563912, 0, -0.17452406437283513, 0, 0, 0, 0, 1, 0)");
    // With the camera call made equal, the comparison covers all the other calls.
    followed[2] = secondFrame[2];
    EXPECT_EQ(followed, secondFrame);

    handleMenu(menuOverview);
    EXPECT_EQ(drawOneFrame()[2], "gluLookAt(0, 20, 1, 0, 0, 0, 0, 1, 0)");
}

}  // namespace
