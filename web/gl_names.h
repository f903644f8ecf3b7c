// The names OpenGL 1.1 takes, declared once, for the calls the layer (gl11.cpp) implements: each
// call answers a name outside its list with GL_INVALID_ENUM and changes nothing, as OpenGL 1.1
// does. Every name listed is taken; the layer draws what only part of them set (each list says
// which), as nothing TEZMO or freeglut's shapes draw asks for the rest.
#ifndef TEZMO_WEB_GL_NAMES_H
#define TEZMO_WEB_GL_NAMES_H

#include <GL/gl.h>

// The capabilities of glEnable, glDisable and glIsEnabled: CAPABILITY(name, on as OpenGL starts).
// Drawn: GL_DEPTH_TEST, GL_LIGHTING and the lights; the others are kept for glIsEnabled alone.
// The lights are in order, as many as the shader draws (OpenGL's GL_MAX_LIGHTS), and so are the
// clip planes, the six OpenGL promises.
#define TEZMO_GL_CAPABILITIES(CAPABILITY)                                                         \
    CAPABILITY(GL_ALPHA_TEST, false) CAPABILITY(GL_AUTO_NORMAL, false) CAPABILITY(GL_BLEND, false) \
    CAPABILITY(GL_CLIP_PLANE0, false) CAPABILITY(GL_CLIP_PLANE1, false)                           \
    CAPABILITY(GL_CLIP_PLANE2, false) CAPABILITY(GL_CLIP_PLANE3, false)                           \
    CAPABILITY(GL_CLIP_PLANE4, false) CAPABILITY(GL_CLIP_PLANE5, false)                           \
    CAPABILITY(GL_COLOR_LOGIC_OP, false) CAPABILITY(GL_COLOR_MATERIAL, false)                     \
    CAPABILITY(GL_CULL_FACE, false) CAPABILITY(GL_DEPTH_TEST, false) CAPABILITY(GL_DITHER, true)  \
    CAPABILITY(GL_FOG, false) CAPABILITY(GL_INDEX_LOGIC_OP, false)                                \
    CAPABILITY(GL_LIGHT0, false) CAPABILITY(GL_LIGHT1, false) CAPABILITY(GL_LIGHT2, false)         \
    CAPABILITY(GL_LIGHT3, false) CAPABILITY(GL_LIGHT4, false) CAPABILITY(GL_LIGHT5, false)         \
    CAPABILITY(GL_LIGHT6, false) CAPABILITY(GL_LIGHT7, false) CAPABILITY(GL_LIGHTING, false)       \
    CAPABILITY(GL_LINE_SMOOTH, false) CAPABILITY(GL_LINE_STIPPLE, false)                          \
    CAPABILITY(GL_MAP1_COLOR_4, false) CAPABILITY(GL_MAP1_INDEX, false)                           \
    CAPABILITY(GL_MAP1_NORMAL, false) CAPABILITY(GL_MAP1_TEXTURE_COORD_1, false)                  \
    CAPABILITY(GL_MAP1_TEXTURE_COORD_2, false) CAPABILITY(GL_MAP1_TEXTURE_COORD_3, false)         \
    CAPABILITY(GL_MAP1_TEXTURE_COORD_4, false) CAPABILITY(GL_MAP1_VERTEX_3, false)                \
    CAPABILITY(GL_MAP1_VERTEX_4, false) CAPABILITY(GL_MAP2_COLOR_4, false)                        \
    CAPABILITY(GL_MAP2_INDEX, false) CAPABILITY(GL_MAP2_NORMAL, false)                            \
    CAPABILITY(GL_MAP2_TEXTURE_COORD_1, false) CAPABILITY(GL_MAP2_TEXTURE_COORD_2, false)         \
    CAPABILITY(GL_MAP2_TEXTURE_COORD_3, false) CAPABILITY(GL_MAP2_TEXTURE_COORD_4, false)         \
    CAPABILITY(GL_MAP2_VERTEX_3, false) CAPABILITY(GL_MAP2_VERTEX_4, false)                       \
    CAPABILITY(GL_NORMALIZE, false) CAPABILITY(GL_POINT_SMOOTH, false)                            \
    CAPABILITY(GL_POLYGON_OFFSET_FILL, false) CAPABILITY(GL_POLYGON_OFFSET_LINE, false)           \
    CAPABILITY(GL_POLYGON_OFFSET_POINT, false) CAPABILITY(GL_POLYGON_SMOOTH, false)               \
    CAPABILITY(GL_POLYGON_STIPPLE, false) CAPABILITY(GL_SCISSOR_TEST, false)                      \
    CAPABILITY(GL_STENCIL_TEST, false) CAPABILITY(GL_TEXTURE_1D, false)                           \
    CAPABILITY(GL_TEXTURE_2D, false) CAPABILITY(GL_TEXTURE_GEN_Q, false)                          \
    CAPABILITY(GL_TEXTURE_GEN_R, false) CAPABILITY(GL_TEXTURE_GEN_S, false)                       \
    CAPABILITY(GL_TEXTURE_GEN_T, false)

// The arrays of glEnableClientState, glDisableClientState and glIsEnabled, all off as OpenGL
// starts. Drawn: the vertices and normals.
#define TEZMO_GL_CLIENT_ARRAYS(ARRAY)                                                             \
    ARRAY(GL_COLOR_ARRAY) ARRAY(GL_EDGE_FLAG_ARRAY) ARRAY(GL_INDEX_ARRAY) ARRAY(GL_NORMAL_ARRAY)    \
    ARRAY(GL_TEXTURE_COORD_ARRAY) ARRAY(GL_VERTEX_ARRAY)

// The parameters of glLightfv: PARAMETER(name, floats). glLightf takes those of one float. Drawn:
// the colours and the position; a spot light's and the attenuation are checked against their
// ranges and not drawn, every light drawn as OpenGL's own starts, no spot and no attenuation.
#define TEZMO_GL_LIGHT_PARAMETERS(PARAMETER)                                                      \
    PARAMETER(GL_AMBIENT, 4) PARAMETER(GL_DIFFUSE, 4) PARAMETER(GL_SPECULAR, 4)                    \
    PARAMETER(GL_POSITION, 4) PARAMETER(GL_SPOT_DIRECTION, 3) PARAMETER(GL_SPOT_EXPONENT, 1)       \
    PARAMETER(GL_SPOT_CUTOFF, 1) PARAMETER(GL_CONSTANT_ATTENUATION, 1)                            \
    PARAMETER(GL_LINEAR_ATTENUATION, 1) PARAMETER(GL_QUADRATIC_ATTENUATION, 1)

// The parameters of glMaterialfv: PARAMETER(name, floats). glMaterialf takes those of one float.
// Drawn: all but the colour indexes, which OpenGL itself uses only in colour-index mode, and a
// WebGL canvas is RGBA.
#define TEZMO_GL_MATERIAL_PARAMETERS(PARAMETER)                                                   \
    PARAMETER(GL_AMBIENT, 4) PARAMETER(GL_DIFFUSE, 4) PARAMETER(GL_SPECULAR, 4)                    \
    PARAMETER(GL_EMISSION, 4) PARAMETER(GL_SHININESS, 1) PARAMETER(GL_AMBIENT_AND_DIFFUSE, 4)      \
    PARAMETER(GL_COLOR_INDEXES, 3)

#endif
