// The motion rules: each call moves one body on by exactly one frame's step.
#pragma once

// Where the sphere is drawn in its plane, world units.
struct SpherePosition {
    double x;
    double z;
};

// One step along the triangle: move, pause and turn one degree, or switch to the next leg.
void advanceTeapot();

// Returns the sphere's position for this frame's orbit parameter, then steps the parameter.
SpherePosition advanceSphere();

// One degree further around the vertical axis.
void advanceTorus();
