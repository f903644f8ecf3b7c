// The OpenGL layer (gl11.cpp) beyond OpenGL's own calls: its whole state, OpenGL's and the
// geometry cache it owns, is one record, made afresh as a new context starts.
#ifndef TEZMO_WEB_GL_LAYER_H
#define TEZMO_WEB_GL_LAYER_H

// Starts the layer again from OpenGL's initial state, with an empty cache: what each layer test
// starts from.
void glLayerReset();

#endif
