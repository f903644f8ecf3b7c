// The motion rules of the teapot, the sphere and the torus, counted in frames.
#include "body_motion.h"

#include <cmath>

#include "scene_state.h"

namespace {

// One side of the teapot's triangle. The teapot steps along it until X passes boundX (upwards on
// leg 0, downwards on the others), then turns on the spot one degree per frame until its yaw
// reaches turnAtCorner, then spends one still frame switching to the next leg.
struct TeapotLeg {
    bool runsTowardsPlusX;
    double boundX;    // world units
    double stepX;     // world units per frame
    double stepZ;     // world units per frame
    int turnAtCorner; // degrees
};

constexpr TeapotLeg teapotLegs[] = {
    {true, 4.3, 0.1, 0.0, 120},     // along Z = 2.5 towards +X
    {false, 0.0, -0.1, -0.1, 240},  // diagonally to the corner near (0, -1.8)
    {false, -4.3, -0.1, 0.1, 360},  // diagonally back to Z = 2.5
};
constexpr int teapotLegCount = sizeof teapotLegs / sizeof teapotLegs[0];

constexpr double fullTurn = 6.283185307179586;  // radians
constexpr double astroidRadius = 7.0;           // world units
constexpr int torusDegreesPerLap = 360;

}  // namespace

void advanceTeapot()
{
    const TeapotLeg& leg = teapotLegs[scene_state.teapotLeg];
    const bool pastBound = scene_state.teapotX > leg.boundX;
    const bool stillRunning = leg.runsTowardsPlusX ? !pastBound : pastBound;

    if (stillRunning) {
        scene_state.teapotX += leg.stepX;
        scene_state.teapotZ += leg.stepZ;
    } else if (scene_state.teapotTurn < leg.turnAtCorner) {
        scene_state.teapotTurn += 1;
    } else {
        scene_state.teapotLeg = (scene_state.teapotLeg + 1) % teapotLegCount;
        if (scene_state.teapotLeg == 0)
            scene_state.teapotTurn = 0;  // a whole turn is done: the lap starts again at yaw 0
    }
}

SpherePosition advanceSphere()
{
    // The cubes keep the signs of cos and sin, which gives the astroid its four cusps.
    const double t = scene_state.orbitT;
    const SpherePosition position{std::pow(std::cos(t), 3) * astroidRadius,
                                  std::pow(std::sin(t), 3) * astroidRadius};

    scene_state.orbitT = t + scene_state.orbitStep;
    if (scene_state.orbitT >= fullTurn)
        scene_state.orbitT = 0.0;
    return position;
}

void advanceTorus()
{
    scene_state.torusAngle = (scene_state.torusAngle + 1) % torusDegreesPerLap;
}
