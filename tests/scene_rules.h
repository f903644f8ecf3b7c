// Where the bodies are at a given frame, stated the way a person reads the rules off the path
// rather than the way the program steps them: the teapot's lap as a timetable of legs and
// pauses, the sphere's and the torus's angles as the frame's number of degrees. Frames count
// from 1; the values are those each body is drawn with in that frame.
#pragma once

#include <cmath>

namespace scene_rules {

constexpr double pi = 3.141592653589793;

struct TeapotPose {
    double x, z;  // world units, in the plane Y = 3
    int yaw;      // degrees about +Y
};

// A lap as a timetable, from the still frame at the left corner (-4.3, 2.5): 86 steps of 0.1
// along the bottom side to the right corner (4.3, 2.5), 120 frames turning one degree a frame,
// one still frame; 43 diagonal steps to the far corner (0, -1.8), 120 turning, one still; 43
// steps back to the left corner, 120 turning (to 360 degrees), and the still frame that begins
// the next lap at yaw 0. 535 frames a lap. The first frame is the 44th of a lap: the teapot
// starts halfway along the bottom side, at X = 0, and has taken its first step when drawn.
inline TeapotPose teapotAt(long frame)
{
    const long at = (frame + 43) % 535;
    if (at <= 86)
        return {-4.3 + 0.1 * at, 2.5, 0};
    if (at <= 206)
        return {4.3, 2.5, static_cast<int>(at - 86)};
    if (at == 207)
        return {4.3, 2.5, 120};
    if (at <= 250)
        return {4.3 - 0.1 * (at - 207), 2.5 - 0.1 * (at - 207), 120};
    if (at <= 370)
        return {0.0, -1.8, static_cast<int>(120 + at - 250)};
    if (at == 371)
        return {0.0, -1.8, 240};
    if (at <= 414)
        return {-0.1 * (at - 371), -1.8 + 0.1 * (at - 371), 240};
    return {-4.3, 2.5, static_cast<int>(240 + at - 414)};
}

// The astroid x = 7 cos^3 t, z = 7 sin^3 t, one degree of t a frame, t back at 0 every 361 frames
// (360 steps of a degree fall just short of a full turn in doubles, the 361st passes it).
inline double sphereDegrees(long frame) { return static_cast<double>((frame - 1) % 361); }

struct Point {
    double x, z;
};

inline Point sphereAt(long frame)
{
    const double t = sphereDegrees(frame) * pi / 180;
    const double c = std::cos(t), s = std::sin(t);
    return {7 * c * c * c, 7 * s * s * s};
}

// One degree a frame about +Y, counter-clockwise from above, starting at 0.
inline int torusDegrees(long frame) { return static_cast<int>((frame - 1) % 360); }

// The torus's centre, and the follow camera's eye on the same ray 10 units out.
inline Point torusCentreAt(long frame)
{
    const double a = torusDegrees(frame) * pi / 180;
    return {4 * std::cos(a), -4 * std::sin(a)};
}
inline Point followEyeAt(long frame)
{
    const Point centre = torusCentreAt(frame);
    return {centre.x * 2.5, centre.z * 2.5};
}

}  // namespace scene_rules
