// shader_layout.h's tables, and the codes of webgl_bridge.h's commands, as the records
// glut_webgl.js reads when it builds its shader.
#include "shader_layout.h"

#include "webgl_bridge.h"

// Expands the macro tables into one flat array of rows, so that a uniform, light part, attribute
// or command added to its table reaches the page without an edit here.
const ShaderLayoutEntry* tezmoShaderLayout(void)
{
    // Static, so the pointer returned outlives the call. Offsets are the header's own constants:
    // lights gets 47 (16 + 16 + 9 + 4 + 1 + 1), with 4 floats each and a count of 32.
    static const ShaderLayoutEntry layout[] = {
#define TEZMO_UNIFORM_RECORD(name, type, each, count) {"uniform", #name, #type, drawUniforms::name, each, count},
        TEZMO_UNIFORMS(TEZMO_UNIFORM_RECORD)
#undef TEZMO_UNIFORM_RECORD
#define TEZMO_PART_RECORD(name) {"light part", #name, "vec4", drawUniforms::name, 4, 1},
        TEZMO_LIGHT_PARTS(TEZMO_PART_RECORD)
#undef TEZMO_PART_RECORD
#define TEZMO_ATTRIBUTE_RECORD(name, type, floats) {"attribute", #name, #type, vertexFormat::name, floats, 1},
        TEZMO_VERTEX_ATTRIBUTES(TEZMO_ATTRIBUTE_RECORD)
#undef TEZMO_ATTRIBUTE_RECORD
        {"constant", "maxLights", "", 0, 0, drawUniforms::maxLights},
#define TEZMO_COMMAND_RECORD(name, words) {"command", #name, "", 0, 0, webglCommand::name},
        TEZMO_WEBGL_COMMANDS(TEZMO_COMMAND_RECORD)
#undef TEZMO_COMMAND_RECORD
        {nullptr, nullptr, nullptr, 0, 0, 0}};
    return layout;
}
