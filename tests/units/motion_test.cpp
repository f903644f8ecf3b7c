// The motion rules, frame by frame, from the scene's starting state.
#include <gtest/gtest.h>

#include <cmath>

#include "scene/body_motion.h"
#include "scene/scene_state.h"

namespace {

enum class TeapotDoes { moves, turns, switchesLeg };

struct TeapotFrame {
    int frame;
    TeapotDoes does;
    int leg;     // after the frame
    int turn;    // after the frame, degrees
    double x;    // after the frame, world units
    double z;    // after the frame, world units
};

// The corners are reached with the rounding of 43 additions of the double 0.1: one unit in the
// last place above 4.3, a tiny negative X near the far corner, two units in the last place
// below -4.3 coming back.
constexpr double pastRightCorner = 0x1.1333333333334p+2;  // 4.300000000000001
constexpr double pastFarCornerX = -0x1.7p-51;            // about -6.4e-16
constexpr double pastFarCornerZ = -0x1.cccccccccccd5p+0; // just below -1.8
constexpr double pastLeftCorner = -0x1.1333333333335p+2;  // -4.300000000000002

const TeapotFrame teapotFrames[] = {
    {1, TeapotDoes::moves, 0, 0, 0.1, 2.5},
    {43, TeapotDoes::moves, 0, 0, pastRightCorner, 2.5},
    {44, TeapotDoes::turns, 0, 1, pastRightCorner, 2.5},
    {163, TeapotDoes::turns, 0, 120, pastRightCorner, 2.5},
    {164, TeapotDoes::switchesLeg, 1, 120, pastRightCorner, 2.5},
    {165, TeapotDoes::moves, 1, 120, 0x1.0cccccccccccep+2, 0x1.3333333333333p+1},
    {207, TeapotDoes::moves, 1, 120, pastFarCornerX, pastFarCornerZ},
    {208, TeapotDoes::turns, 1, 121, pastFarCornerX, pastFarCornerZ},
    {327, TeapotDoes::turns, 1, 240, pastFarCornerX, pastFarCornerZ},
    {328, TeapotDoes::switchesLeg, 2, 240, pastFarCornerX, pastFarCornerZ},
    {329, TeapotDoes::moves, 2, 240, -0x1.99999999999c8p-4, -0x1.b33333333333bp+0},
    {371, TeapotDoes::moves, 2, 240, pastLeftCorner, 2.5},
    {372, TeapotDoes::turns, 2, 241, pastLeftCorner, 2.5},
    {491, TeapotDoes::turns, 2, 360, pastLeftCorner, 2.5},
    {492, TeapotDoes::switchesLeg, 0, 0, pastLeftCorner, 2.5},
    {493, TeapotDoes::moves, 0, 0, pastLeftCorner + 0.1, 2.5},
    {578, TeapotDoes::moves, 0, 0, pastRightCorner, 2.5},
    {579, TeapotDoes::turns, 0, 1, pastRightCorner, 2.5},
};

class MotionTest : public ::testing::Test {
protected:
    void SetUp() override { scene_state = SceneState{}; }
};

bool samePose(const SceneState& a, const SceneState& b)
{
    return a.teapotLeg == b.teapotLeg && a.teapotX == b.teapotX && a.teapotZ == b.teapotZ &&
           a.teapotTurn == b.teapotTurn;
}

TEST_F(MotionTest, TeapotRunsItsTriangleFrameByFrame)
{
    int frame = 0;
    for (const TeapotFrame& expected : teapotFrames) {
        SceneState before = scene_state;
        while (frame < expected.frame) {
            before = scene_state;
            advanceTeapot();
            ++frame;
        }
        SCOPED_TRACE("frame " + std::to_string(frame));

        const bool moved = scene_state.teapotX != before.teapotX;
        const bool turned = scene_state.teapotTurn == before.teapotTurn + 1;
        const bool switched = scene_state.teapotLeg != before.teapotLeg;
        EXPECT_EQ(moved, expected.does == TeapotDoes::moves);
        EXPECT_EQ(turned, expected.does == TeapotDoes::turns);
        EXPECT_EQ(switched, expected.does == TeapotDoes::switchesLeg);
        if (switched) {
            EXPECT_EQ(scene_state.teapotX, before.teapotX);
            EXPECT_EQ(scene_state.teapotZ, before.teapotZ);
        }

        EXPECT_EQ(scene_state.teapotLeg, expected.leg);
        EXPECT_EQ(scene_state.teapotTurn, expected.turn);
        EXPECT_EQ(scene_state.teapotX, expected.x);
        EXPECT_EQ(scene_state.teapotZ, expected.z);
    }
}

TEST_F(MotionTest, TeapotLapsEvery535FramesFromFrame492WithoutDrift)
{
    for (int frame = 1; frame <= 492; ++frame)
        advanceTeapot();
    const SceneState lapStart = scene_state;

    for (int lap = 1; lap <= 20; ++lap) {
        for (int frame = 1; frame <= 535; ++frame) {
            advanceTeapot();
            ASSERT_TRUE(frame == 535 || !samePose(scene_state, lapStart))
                << "lap " << lap << " closed early, at frame " << frame;
            ASSERT_GE(scene_state.teapotTurn, 0);
            ASSERT_LE(scene_state.teapotTurn, 360);
        }
        ASSERT_TRUE(samePose(scene_state, lapStart)) << "lap " << lap;
    }
}

TEST_F(MotionTest, SphereStartsAtItsCuspAndReturnsToItEvery361Frames)
{
    for (int frame = 1; frame <= 3 * 361 + 1; ++frame) {
        const double t = scene_state.orbitT;
        const SpherePosition sphere = advanceSphere();
        SCOPED_TRACE("frame " + std::to_string(frame));

        // On the astroid |x|^(2/3) + |z|^(2/3) = 7^(2/3), at the angle whose cosine and sine are
        // the cube roots of x/7 and z/7: one degree further each frame.
        EXPECT_NEAR(std::cbrt(sphere.x * sphere.x) + std::cbrt(sphere.z * sphere.z), std::cbrt(49.0), 1e-12);
        const double degrees = std::atan2(std::cbrt(sphere.z), std::cbrt(sphere.x)) * 180 / M_PI;
        EXPECT_NEAR(std::remainder(degrees - (frame - 1) % 361, 360.0), 0.0, 1e-9);
        const bool lapStarts = frame % 361 == 1;
        EXPECT_EQ(t == 0.0, lapStarts);
        if (lapStarts) {
            EXPECT_EQ(sphere.x, 7.0);
            EXPECT_EQ(sphere.z, 0.0);
        }
        EXPECT_GE(scene_state.orbitT, 0.0);
        EXPECT_LT(scene_state.orbitT, 6.283185307179586);
    }
}

TEST_F(MotionTest, SpherePassesTheCuspsInOrder)
{
    // Seen from above (+X right, -Z up) the sphere goes clockwise: +X, +Z, -X, -Z.
    const struct { int frame; double x, z; } cusps[] = {{1, 7, 0}, {91, 0, 7}, {181, -7, 0}, {271, 0, -7}};
    int frame = 0;
    for (const auto& cusp : cusps) {
        SpherePosition sphere{};
        while (frame < cusp.frame) {
            sphere = advanceSphere();
            ++frame;
        }
        EXPECT_NEAR(sphere.x, cusp.x, 1e-9) << "frame " << frame;
        EXPECT_NEAR(sphere.z, cusp.z, 1e-9) << "frame " << frame;
    }
}

TEST_F(MotionTest, TorusCountsWholeDegreesAndNeverReaches360)
{
    for (int frame = 1; frame <= 3 * 360; ++frame) {
        advanceTorus();
        ASSERT_EQ(scene_state.torusAngle, frame % 360) << "frame " << frame;
    }
}

}  // namespace
