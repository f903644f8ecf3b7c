// The recording stand-in for the page's WebGL side (webgl_stand_in.h).
#include "webgl_stand_in.h"

#include "web/webgl_bridge.h"

#include <cstring>
#include <limits>

// Plays the WebGL context behind the layer's direct calls, keeping both a log of them and the
// state they leave. Uploads fill the geometry store that draws are checked against and
// trianglesDrawn reads. A draw merges the floats reported as changed into the uniforms held, then
// records the result beside the full block given, so a change left unreported shows as a
// difference between the two.
WebglRecord webgl;

std::array<float, drawUniforms::size> WebglRecord::nanUniforms()
{
    std::array<float, drawUniforms::size> uniforms;
    // NaN equals nothing, itself included, so a float never sent cannot pass for a right one in a
    // comparison.
    uniforms.fill(std::numeric_limits<float>::quiet_NaN());
    return uniforms;
}

// The logs of calls, uploads and draws survive; only what the context held goes.
void loseContext()
{
    webgl.resident.clear();
    webgl.held = WebglRecord::nanUniforms();
    webgl.allUniforms = true;
}

std::vector<std::array<float, 9>> trianglesDrawn()
{
    std::vector<std::array<float, 9>> triangles;
    for (const DrawCall& draw : webgl.draws) {
        const Upload& geometry = webgl.resident.at(draw.id);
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

extern "C" {
void tezmoWebglClear(float red, float green, float blue, float alpha, int colour, int depth)
{
    webgl.calls.push_back("clear");
    webgl.clears.push_back({{red, green, blue, alpha}, colour, depth});
}

void tezmoWebglViewport(int x, int y, int width, int height)
{
    webgl.calls.push_back("viewport");
    webgl.viewports.push_back({x, y, width, height});
}

void tezmoWebglUpload(int id, const float* vertices, int vertexCount, const void* indices, int indexCount,
                      int wideIndices)
{
    Upload upload{id, std::vector<float>(vertices, vertices + vertexCount * vertexFormat::floatsPerVertex), {},
                  wideIndices != 0};
    for (int i = 0; i < indexCount; ++i)
        upload.indices.push_back(wideIndices ? static_cast<const unsigned*>(indices)[i]
                                             : static_cast<const unsigned short*>(indices)[i]);
    webgl.uploads.push_back(upload);
    // A second upload under the same id replaces the first here, while the log above keeps both.
    webgl.resident[id] = upload;
}

void tezmoWebglDelete(int id)
{
    webgl.deleted.push_back(id);
    webgl.resident.erase(id);
}

int tezmoWebglDraw(int id, const float* uniforms, const int* changes, int depthTest)
{
    // A refused draw returns 0 before touching anything, so allUniforms still stands for the next
    // one.
    if (!webgl.resident.count(id))
        return 0;
    webgl.calls.push_back("draw");
    DrawCall draw{id, {}, depthTest, {}, {}};
    for (int i = 0, offset = 0; i < shaderLayout::index::uniformCount; ++i) {
        const int floats = shaderLayout::uniforms[i].floatsEach * shaderLayout::uniforms[i].count;
        draw.sent[i] = webgl.allUniforms ? floats : changes[i];
        // Copies only the uniform's leading floats: with 4 changed of 16, the other 12 keep their
        // earlier values.
        std::memcpy(webgl.held.data() + offset, uniforms + offset, sizeof(float) * static_cast<std::size_t>(draw.sent[i]));
        offset += floats;
    }
    // From here on, draws rely on the change counts, until the context is lost again.
    webgl.allUniforms = false;
    draw.uniforms = webgl.held;
    std::memcpy(draw.given.data(), uniforms, sizeof(float) * drawUniforms::size);
    webgl.draws.push_back(draw);
    return 1;
}
}
