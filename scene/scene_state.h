// The one record of everything that changes while TEZMO runs: the camera mode and the
// poses of the three moving bodies.
#pragma once

#include <cstdint>

struct SceneState {
    bool followTorus = false;            // false: overview camera, true: camera rides with the torus

    std::int32_t teapotLeg = 0;          // side of the triangle the teapot is on: 0, 1 or 2
    double teapotX = 0.0;                // world units
    double teapotZ = 2.5;                // world units
    std::int32_t teapotTurn = 0;         // degrees of yaw, also the frames paused so far this lap (0..360)

    double orbitT = 0.0;                 // radians along the sphere's astroid, in [0, 2*pi) between frames
    double orbitStep = 0.017453292519943295;  // radians per frame (pi/180)

    std::int32_t torusAngle = 0;         // degrees about +Y, 0..359 between frames
};

extern SceneState scene_state;
