// The recording stand-in for the page's WebGL side (webgl_stand_in.h).
#include "webgl_stand_in.h"

#include "web/webgl_bridge.h"

#include <GL/gl.h>

#include <cstdint>
#include <cstring>

// Plays the WebGL context behind the layer's calls, carrying out their effect in memory so tests
// can inspect it. Uploads go straight to the geometry store, while everything else arrives as a
// list of words that tezmoWebglRun decodes in order. Clear colour, depth test and uniforms persist
// from one list to the next, and clears and draws snapshot them when they run. All of it gathers
// in this one global, which loseContext empties only of what a context would hold.
WebglRecord webgl;

void loseContext()
{
    webgl.resident.clear();
    webgl.held = {};
    webgl.clearColour = {0, 0, 0, 0};
    webgl.depthTest = 0;
}

// Looks geometries up as they are now, so call it before a drawn one is deleted or the context
// lost: at() throws for an id no longer resident.
std::vector<std::array<float, 9>> trianglesDrawn()
{
    std::vector<std::array<float, 9>> triangles;
    for (const DrawCall& draw : webgl.draws) {
        const Upload& geometry = webgl.resident.at(draw.id);
        // Adding 2 to i, rather than subtracting it from the unsigned size, keeps an empty list
        // from wrapping. Leftover indices are dropped: 7 give triangles at 0 and 3.
        for (std::size_t i = 0; i + 2 < geometry.indices.size(); i += 3) {
            std::array<float, 9> triangle{};
            for (int corner = 0; corner < 3; ++corner)
                for (int k = 0; k < 3; ++k)
                    triangle[corner * 3 + k] =
                        geometry.vertices[geometry.indices[i + corner] * vertexFormat::floatsPerVertex +
                                          vertexFormat::position + k];
            triangles.push_back(triangle);
        }
    }
    return triangles;
}

namespace {
// Floats travel as their bits in integer words, so they are copied bitwise, not converted.
float floatOf(std::int32_t word)
{
    float value;
    std::memcpy(&value, &word, sizeof value);
    return value;
}
}  // namespace

extern "C" {
void tezmoWebglUpload(int id, const float* vertices, int vertexCount, const void* indices, int indexCount,
                      int wideIndices)
{
    Upload upload{id, std::vector<float>(vertices, vertices + vertexCount * vertexFormat::floatsPerVertex), {},
                  wideIndices != 0};
    for (int i = 0; i < indexCount; ++i)
        upload.indices.push_back(wideIndices ? static_cast<const unsigned*>(indices)[i]
                                             : static_cast<const unsigned short*>(indices)[i]);
    webgl.uploads.push_back(upload);
    webgl.resident[id] = upload;
}

void tezmoWebglRun(const std::int32_t* commands, int length)
{
    ++webgl.runs;
    const std::int32_t* at = commands;
    const std::int32_t* const end = commands + length;
    while (at < end) {
        switch (*at) {
        case webglCommand::clearColour:
            for (int k = 0; k < 4; ++k)
                webgl.clearColour[k] = floatOf(at[1 + k]);
            at += 5;
            break;
        case webglCommand::clear:
            webgl.calls.push_back("clear");
            webgl.clears.push_back({webgl.clearColour, (at[1] & GL_COLOR_BUFFER_BIT) != 0, (at[1] & GL_DEPTH_BUFFER_BIT) != 0});
            at += 2;
            break;
        case webglCommand::viewport:
            webgl.calls.push_back("viewport");
            webgl.viewports.push_back({at[1], at[2], at[3], at[4]});
            at += 5;
            break;
        case webglCommand::depthTest:
            webgl.depthTest = at[1];
            at += 2;
            break;
        case webglCommand::draw: {
            DrawCall draw{at[1], {}, webgl.depthTest, {}};
            at += 2;
            for (int i = 0, offset = 0; i < shaderLayout::index::uniformCount; ++i) {
                // Each uniform comes as a count, then that many floats; a count of 0 leaves its
                // held values alone.
                draw.sent[i] = *at++;
                for (int k = 0; k < draw.sent[i]; ++k)
                    webgl.held[static_cast<std::size_t>(offset + k)] = floatOf(*at++);
                // Steps by the uniform's full size, not by the count sent, so the next one lands
                // in its own place.
                offset += shaderLayout::uniforms[i].floatsEach * shaderLayout::uniforms[i].count;
            }
            draw.uniforms = webgl.held;
            // Checked only after the uniforms are read, so the next command is still found and the
            // values sent still hold.
            if (!webgl.resident.count(draw.id)) {
                webgl.calls.push_back("draw of a geometry not resident");
                break;
            }
            webgl.calls.push_back("draw");
            webgl.draws.push_back(draw);
            break;
        }
        case webglCommand::deleteGeometry:
            webgl.deleted.push_back(at[1]);
            webgl.resident.erase(at[1]);
            at += 2;
            break;
        default:
            // An unknown command's length is unknown too, so the rest of the list cannot be read.
            webgl.calls.push_back("a command of no code known");
            return;
        }
    }
}
}
