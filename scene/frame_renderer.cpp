// One frame of the scene: clear, place the camera and the light, then set each body's material,
// move it and draw it, and show the picture.
#include "frame_renderer.h"

#include <cmath>

#include "body_motion.h"
#include "scene_state.h"

// The teapot's diffuse alpha of 4 is clamped to 1 by the lighting; nothing blends anyway.
const Material teapotMaterial = {
    {0.4f, 0.4f, 0.0f, 4.0f},
    {0.25f, 0.25f, 0.25f, 1.0f},
    {0.774597f, 0.774597f, 0.774597f, 1.0f},
    76.8f,
};

const Material sphereMaterial = {
    {0.780392f, 0.568627f, 0.113725f, 1.0f},
    {0.329412f, 0.223529f, 0.027451f, 1.0f},
    {0.992157f, 0.941176f, 0.807843f, 1.0f},
    27.8974f,
};

const Material torusMaterial = {
    {0.427451f, 0.470588f, 0.541176f, 1.0f},
    {0.105882f, 0.058824f, 0.113725f, 1.0f},
    {0.333333f, 0.333333f, 0.521569f, 1.0f},
    9.84615f,
};

const GLfloat lightPosition[4] = {5.0f, 20.0f, 20.0f, 1.0f};
const GLfloat lightColor[4] = {1.0f, 1.0f, 1.0f, 0.4f};

namespace {

constexpr double pi = 3.141592653589793;
constexpr double followDistance = 10.0;  // world units from the origin to the follow camera's eye
constexpr GLfloat teapotHeight = 3.0f;   // world units
constexpr GLfloat sphereHeight = -3.0f;  // world units
constexpr GLfloat torusRadius = 4.0f;    // world units from the vertical axis to the torus's centre
constexpr GLfloat torusTilt = 45.0f;     // degrees about the radial direction

// Only front faces take the material; back faces keep whatever OpenGL holds.
void applyMaterial(const Material& material)
{
    glMaterialfv(GL_FRONT, GL_DIFFUSE, material.diffuse);
    glMaterialfv(GL_FRONT, GL_AMBIENT, material.ambient);
    glMaterialfv(GL_FRONT, GL_SPECULAR, material.specular);
    glMaterialf(GL_FRONT, GL_SHININESS, material.shininess);
}

// Sent after the camera, so the light stays fixed in the world whichever camera looks.
void applyLight()
{
    glLightfv(GL_LIGHT1, GL_POSITION, lightPosition);
    glLightfv(GL_LIGHT1, GL_AMBIENT, lightColor);
    glLightfv(GL_LIGHT1, GL_DIFFUSE, lightColor);
    glLightfv(GL_LIGHT1, GL_SPECULAR, lightColor);
}

}  // namespace

void applyCamera()
{
    if (!scene_state.followTorus) {
        // From almost straight above: +X to the right, -Z towards the top of the picture.
        gluLookAt(0.0, 20.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);
        return;
    }

    // On the torus's ray from the origin, behind it, looking back at the origin.
    const double angle = scene_state.torusAngle * pi / 180.0;  // radians
    const double eyeX = std::cos(angle) * followDistance;
    const double eyeZ = std::sin(angle) * -followDistance;
    gluLookAt(eyeX, 0.0, eyeZ, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);
}

void drawFrame()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_ACCUM_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glLoadIdentity();
    applyCamera();
    applyLight();

    // The teapot is drawn where this frame's step has just taken it.
    applyMaterial(teapotMaterial);
    advanceTeapot();
    glPushMatrix();
        glTranslatef(static_cast<GLfloat>(scene_state.teapotX), teapotHeight,
                     static_cast<GLfloat>(scene_state.teapotZ));
        glRotatef(static_cast<GLfloat>(scene_state.teapotTurn), 0.0f, 1.0f, 0.0f);
        glutSolidTeapot(1.0);
    glPopMatrix();

    // The sphere is drawn where the orbit parameter stood before its step.
    applyMaterial(sphereMaterial);
    const SpherePosition sphere = advanceSphere();
    glPushMatrix();
        glTranslatef(0.0f, sphereHeight, 0.0f);
        glTranslatef(static_cast<GLfloat>(sphere.x), 0.0f, static_cast<GLfloat>(sphere.z));
        glutSolidSphere(1.0, 36, 36);
    glPopMatrix();

    // The torus is drawn at the angle the follow camera used, and steps afterwards.
    applyMaterial(torusMaterial);
    glPushMatrix();
        glRotatef(static_cast<GLfloat>(scene_state.torusAngle), 0.0f, 1.0f, 0.0f);
        glTranslatef(torusRadius, 0.0f, 0.0f);
        glRotatef(torusTilt, 1.0f, 0.0f, 0.0f);
        glutSolidTorus(0.25, 1.0, 36, 36);
    glPopMatrix();
    advanceTorus();

    glutSwapBuffers();
}
