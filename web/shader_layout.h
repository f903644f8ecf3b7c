// The page's vertex shader's inputs, declared once: each uniform of a draw and each attribute of
// a vertex, by name, GLSL type and size. The C++ offsets below come from these tables, and so does
// everything glut_webgl.js makes of the shader's layout (its GLSL declarations, uniform and
// attribute locations, views of the uniforms, attribute pointers), read from tezmoShaderLayout.
// A new uniform is one line in TEZMO_UNIFORMS.
#ifndef TEZMO_WEB_SHADER_LAYOUT_H
#define TEZMO_WEB_SHADER_LAYOUT_H

// A light's four parts, a vec4 each: its position in eye space, then the ambient, diffuse and
// specular products of light and material (red, green, blue, 0).
#define TEZMO_LIGHT_PARTS(PART) PART(lightPosition) PART(lightAmbient) PART(lightDiffuse) PART(lightSpecular)
#define TEZMO_MAX_LIGHTS 8

// The uniforms of a draw, in the order they lie in its block of floats:
// UNIFORM(name, GLSL type, floats each, how many; 1 for a single value).
#define TEZMO_UNIFORMS(UNIFORM)                                                                  \
    UNIFORM(modelview, mat4, 16, 1)     /* column-major */                                        \
    UNIFORM(projection, mat4, 16, 1)    /* column-major */                                        \
    UNIFORM(normalMatrix, mat3, 9, 1)   /* the inverse transpose of the model-view's 3 x 3 */     \
    UNIFORM(sceneColour, vec4, 4, 1)    /* emission + material ambient x the scene's ambient, */  \
                                        /* alpha the diffuse alpha; unlit, the current colour */  \
    UNIFORM(shininess, float, 1, 1)                                                               \
    UNIFORM(lightCount, int, 1, 1)      /* how many lights follow, 0 when lighting is off */      \
    UNIFORM(lights, vec4, 4, 4 * TEZMO_MAX_LIGHTS)  /* each light's parts, in turn */

// The attributes of a vertex as WebGL holds it, in order, floats each:
// ATTRIBUTE(name, GLSL type, floats).
#define TEZMO_VERTEX_ATTRIBUTES(ATTRIBUTE)                                                       \
    ATTRIBUTE(position, vec4, 4)  /* x, y, z, w */                                                \
    ATTRIBUTE(normal, vec3, 3)

namespace shaderLayout {
struct Uniform {
    const char* name;
    int floatsEach, count;
};
constexpr Uniform uniforms[] = {
#define TEZMO_UNIFORM_ENTRY(name, type, each, count) {#name, each, count},
    TEZMO_UNIFORMS(TEZMO_UNIFORM_ENTRY)
#undef TEZMO_UNIFORM_ENTRY
};

constexpr int offsetOf(int index)
{
    int offset = 0;
    for (int i = 0; i < index; ++i)
        offset += uniforms[i].floatsEach * uniforms[i].count;
    return offset;
}

namespace index {
enum : int {
#define TEZMO_UNIFORM_INDEX(name, type, each, count) name,
    TEZMO_UNIFORMS(TEZMO_UNIFORM_INDEX)
#undef TEZMO_UNIFORM_INDEX
    uniformCount
};
enum : int {
#define TEZMO_PART_INDEX(name) name,
    TEZMO_LIGHT_PARTS(TEZMO_PART_INDEX)
#undef TEZMO_PART_INDEX
    partCount
};
enum : int {
#define TEZMO_ATTRIBUTE_INDEX(name, type, floats) name,
    TEZMO_VERTEX_ATTRIBUTES(TEZMO_ATTRIBUTE_INDEX)
#undef TEZMO_ATTRIBUTE_INDEX
    attributeCount
};
}  // namespace index

constexpr int attributeFloats[] = {
#define TEZMO_ATTRIBUTE_FLOATS(name, type, floats) floats,
    TEZMO_VERTEX_ATTRIBUTES(TEZMO_ATTRIBUTE_FLOATS)
#undef TEZMO_ATTRIBUTE_FLOATS
};

constexpr int attributeOffsetOf(int index)
{
    int offset = 0;
    for (int i = 0; i < index; ++i)
        offset += attributeFloats[i];
    return offset;
}
}  // namespace shaderLayout

// Offsets in floats: of each uniform in a draw's block, of each part within a light, of each
// attribute within a vertex.
namespace drawUniforms {
#define TEZMO_UNIFORM_OFFSET(name, type, each, count) \
    constexpr int name = shaderLayout::offsetOf(shaderLayout::index::name);
TEZMO_UNIFORMS(TEZMO_UNIFORM_OFFSET)
#undef TEZMO_UNIFORM_OFFSET
constexpr int size = shaderLayout::offsetOf(shaderLayout::index::uniformCount);
constexpr int maxLights = TEZMO_MAX_LIGHTS;
constexpr int floatsPerLight = 4 * shaderLayout::index::partCount;
#define TEZMO_PART_OFFSET(name) constexpr int name = 4 * shaderLayout::index::name;
TEZMO_LIGHT_PARTS(TEZMO_PART_OFFSET)
#undef TEZMO_PART_OFFSET
}  // namespace drawUniforms

namespace vertexFormat {
#define TEZMO_ATTRIBUTE_OFFSET(name, type, floats) \
    constexpr int name = shaderLayout::attributeOffsetOf(shaderLayout::index::name);
TEZMO_VERTEX_ATTRIBUTES(TEZMO_ATTRIBUTE_OFFSET)
#undef TEZMO_ATTRIBUTE_OFFSET
constexpr int floatsPerVertex = shaderLayout::attributeOffsetOf(shaderLayout::index::attributeCount);
}  // namespace vertexFormat

extern "C" {
// The tables above for glut_webgl.js, ended by an entry of no name. `kind` is "uniform" (offset
// in a draw's block of floats), "light part" (offset within a light), "attribute" (offset within
// a vertex), "constant" (the value in `count`) or "command" (a code of webgl_bridge.h's, in
// `count`).
struct ShaderLayoutEntry {
    const char* kind;
    const char* name;
    const char* glslType;
    int offset, floatsEach, count;
};
const ShaderLayoutEntry* tezmoShaderLayout(void);
}

#endif
