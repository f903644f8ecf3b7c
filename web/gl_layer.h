// The OpenGL layer (gl11.cpp) beyond OpenGL's own calls: its whole state, OpenGL's and the
// geometry cache it owns, is one record, made afresh as a new context starts; and what GLUT's
// solids, which depend on their arguments alone, hand it to draw a solid again without making it.
#ifndef TEZMO_WEB_GL_LAYER_H
#define TEZMO_WEB_GL_LAYER_H

#include "geometry_cache.h"

// Starts the layer again from OpenGL's initial state, with an empty cache: what each layer test
// starts from.
void glLayerReset();

// What a solid's OpenGL calls came to: the one resident geometry its draws made (0 if they were
// not one batch), and the vertex and normal arrays as it left them; for the layer it was made in.
struct SolidRecord {
    unsigned layer = 0;
    int geometry = 0;
    VertexArray vertices, normals;
};

// Around a solid made by its OpenGL calls: what they came to.
void glLayerBeginSolid();
SolidRecord glLayerEndSolid();
// The same solid again, with OpenGL's state now: its geometry drawn, the arrays left as the
// solid's calls leave them. False, with nothing drawn, when the cache no longer holds it or the
// layer has been made afresh since.
bool glLayerDrawSolid(const SolidRecord& solid);

#endif
