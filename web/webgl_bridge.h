// The bridge from the OpenGL layer to WebGL: the calls glut_webgl.js implements, and the one it
// makes back. Each geometry is uploaded once, as vertices laid out as shader_layout.h's vertex
// format, and its triangles' indices. Everything else the layer asks of WebGL goes as one list
// of commands, run at glFlush: one crossing from WebAssembly into JavaScript a frame, where a
// call each would cost the frame more than the calls themselves.
#ifndef TEZMO_WEB_WEBGL_BRIDGE_H
#define TEZMO_WEB_WEBGL_BRIDGE_H

#include <cstdint>

// The commands, each a word naming it and its words after it (32 bits each; a float's bits as
// they are): COMMAND(name, what follows).
#define TEZMO_WEBGL_COMMANDS(COMMAND)                                                             \
    COMMAND(clearColour, "red, green, blue, alpha: floats")                                      \
    COMMAND(clear, "WebGL's mask of the buffers cleared")                                        \
    COMMAND(viewport, "x, y, width, height")                                                     \
    COMMAND(depthTest, "1 on, 0 off")                                                            \
    COMMAND(draw, "the resident geometry; then, of each uniform in shader_layout.h's order, "    \
                  "how many of its floats from the first are sent (whole elements, 0 for none), " \
                  "and those floats")                                                            \
    COMMAND(deleteGeometry, "the resident geometry")

namespace webglCommand {
enum : std::int32_t {
    none,  // no command is 0
#define TEZMO_WEBGL_COMMAND_CODE(name, words) name,
    TEZMO_WEBGL_COMMANDS(TEZMO_WEBGL_COMMAND_CODE)
#undef TEZMO_WEBGL_COMMAND_CODE
};
}  // namespace webglCommand

extern "C" {
// Makes geometry `id` resident in WebGL's buffers, replacing what it held under `id`: the
// vertices, and the indices of its triangles, 16 bits each, or 32 where `wideIndices` says so.
void tezmoWebglUpload(int id, const float* vertices, int vertexCount, const void* indices, int indexCount,
                      int wideIndices);
// Runs `length` words of commands, in order. WebGL keeps what they set (the clear colour, the
// viewport, the depth test, each uniform) until a command sets it again.
void tezmoWebglRun(const std::int32_t* commands, int length);

// What glut_webgl.js calls once the browser has given back a lost context, new and set up: it
// holds no geometry and none of the state the commands set, and is given them again.
void glLayerContextRestored(void);
}

#endif
