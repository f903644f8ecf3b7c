// Keeps the picture undistorted and filling the window at any size.
#include "scene/glut_headers.h"

#include "app_shell.h"

namespace {

constexpr double fieldOfView = 45.0;   // degrees, vertical
constexpr double nearPlane = 1.0;      // world units
constexpr double farPlane = 1000.0;    // world units

}  // namespace

void reshapeWindow(int width, int height)
{
    if (height == 0)
        height = 1;  // a window shrunk to no height still gets a finite aspect
    const float aspect = static_cast<float>(width) / static_cast<float>(height);

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glViewport(0, 0, width, height);
    gluPerspective(fieldOfView, aspect, nearPlane, farPlane);

    // Every frame loads its camera onto this matrix.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}
