// The bridge from the OpenGL layer to WebGL: the calls glut_webgl.js implements. Each geometry is
// uploaded once, as vertices laid out as shader_layout.h's vertex format, and its triangles'
// indices; each draw then sends only what changed of its block of uniforms, laid out as
// shader_layout.h says.
#ifndef TEZMO_WEB_WEBGL_BRIDGE_H
#define TEZMO_WEB_WEBGL_BRIDGE_H

extern "C" {
void tezmoWebglClear(float red, float green, float blue, float alpha, int colour, int depth);
void tezmoWebglViewport(int x, int y, int width, int height);
// Makes geometry `id` resident in WebGL's buffers, replacing what it held under `id`: the
// vertices, and the indices of its triangles, 16 bits each, or 32 where `wideIndices` says so.
void tezmoWebglUpload(int id, const float* vertices, int vertexCount, const void* indices, int indexCount,
                      int wideIndices);
void tezmoWebglDelete(int id);
// Draws resident geometry `id` with the block of uniforms given, of which WebGL is sent only
// what `changes` names: of each uniform, the floats from its first that differ from the last
// draw's (0 for none), whole elements of an array. A context new since the last draw (one
// restored after a loss) is sent every uniform. 0 when WebGL does not hold the geometry (a
// restored context holds none), and it must be uploaded again.
int tezmoWebglDraw(int id, const float* uniforms, const int* changes, int depthTest);
}

#endif
