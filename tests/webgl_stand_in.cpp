// The recording stand-in for the page's WebGL side (webgl_stand_in.h).
#include "webgl_stand_in.h"

#include "web/webgl_bridge.h"

#include <cstring>

WebglRecord webgl;

void loseContext()
{
    webgl.resident.clear();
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
    webgl.resident[id] = upload;
}

void tezmoWebglDelete(int id)
{
    webgl.deleted.push_back(id);
    webgl.resident.erase(id);
}

int tezmoWebglDraw(int id, const float* uniforms, int depthTest)
{
    if (!webgl.resident.count(id))
        return 0;
    webgl.calls.push_back("draw");
    DrawCall draw{id, {}, depthTest};
    std::memcpy(draw.uniforms.data(), uniforms, sizeof(float) * drawUniforms::size);
    webgl.draws.push_back(draw);
    return 1;
}
}
