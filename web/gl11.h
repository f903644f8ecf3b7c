// What the OpenGL 1.1 layer (gl11.cpp, geometry_cache.cpp) hands WebGL (glut_webgl.js): each geometry
// once, and for each draw the uniforms, floats of the matrices, the lights and the material, at
// these offsets. glut_webgl.js reads the same offsets, by name, from tezmoUniformLayout.
#ifndef TEZMO_WEB_GL11_H
#define TEZMO_WEB_GL11_H

namespace drawUniforms {
constexpr int modelview = 0;      // 16, column-major
constexpr int projection = 16;    // 16, column-major
constexpr int normalMatrix = 32;  // 9, column-major: the inverse transpose of the model-view's 3 x 3
constexpr int base = 41;          // 4: emission + material ambient x scene ambient, alpha the diffuse
                                  //    alpha; unlit, the current colour
constexpr int shininess = 45;     // 1
constexpr int lightCount = 46;    // 1: how many lights follow, 0 when lighting is off
constexpr int lights = 47;        // 16 a light: position in eye space; ambient, diffuse and specular
                                  //    products of light and material (red, green, blue, 0)
constexpr int floatsPerLight = 16;
constexpr int lightPosition = 0;  // within a light, 4 each
constexpr int lightAmbient = 4;
constexpr int lightDiffuse = 8;
constexpr int lightSpecular = 12;
constexpr int maxLights = 8;
constexpr int size = lights + floatsPerLight * maxLights;
}  // namespace drawUniforms

extern "C" {
// The offsets above by name, the names' ends marked by a null name: what glut_webgl.js reads to lay
// out its shader and the uniforms it sends.
struct UniformOffset {
    const char* name;
    int offset;
};
const UniformOffset* tezmoUniformLayout(void);

// In glut_webgl.js.
void tezmoWebglClear(float red, float green, float blue, float alpha, int colour, int depth);
void tezmoWebglViewport(int x, int y, int width, int height);
// Keeps a geometry in WebGL's buffers under `id`: for each vertex x, y, z, w and the normal's x, y,
// z, and the indices of its triangles, 16 bits each, or 32 where `wideIndices` says so.
void tezmoWebglGeometry(int id, const float* vertices, int vertexCount, const void* indices,
                        int indexCount, int wideIndices);
void tezmoWebglForget(int id);
// Draws geometry `id`; 0 when WebGL does not hold it (a context given back after a loss holds
// nothing), and it must be handed over again.
int tezmoWebglDraw(int id, const float* uniforms, int depthTest);
}

#endif
