// Drawing one frame: camera, light, and the three bodies in their materials.
#pragma once

#include "glut_headers.h"

// How a body's surface reflects light: RGBA reflectances and a specular exponent.
struct Material {
    GLfloat diffuse[4];
    GLfloat ambient[4];
    GLfloat specular[4];
    GLfloat shininess;
};

extern const Material teapotMaterial;
extern const Material sphereMaterial;
extern const Material torusMaterial;

extern const GLfloat lightPosition[4];  // world units; w = 1 makes it a point light
extern const GLfloat lightColor[4];     // ambient, diffuse and specular colour alike

// Loads the view of the current camera mode onto the model-view matrix.
void applyCamera();

// Draws one frame and moves every body on by one step. GLUT's display and idle routine.
void drawFrame();
