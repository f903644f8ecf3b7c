// A recording stand-in for the page's WebGL side (web/webgl_bridge.h, glut_webgl.js's in the
// page), for the layer's and the geometry cache's tests: what each call was given, and which
// geometries it holds, as a context would.
#ifndef TEZMO_TESTS_WEBGL_STAND_IN_H
#define TEZMO_TESTS_WEBGL_STAND_IN_H

#include "web/shader_layout.h"

#include <array>
#include <map>
#include <string>
#include <vector>

struct Upload {
    int id;
    std::vector<float> vertices;  // in the shader's vertex format
    std::vector<unsigned> indices;
    bool wide;  // 32-bit indices
};

struct DrawCall {
    int id;
    // What the shader's uniforms hold for the draw: of the block the layer gave, only what it
    // said had changed, and the rest as the draws before left it (NaN before any).
    std::array<float, drawUniforms::size> uniforms;
    int depthTest;
    std::array<float, drawUniforms::size> given;  // the block the layer gave
    std::array<int, shaderLayout::index::uniformCount> sent;  // of each uniform, the floats sent
};

struct Clear {
    std::array<float, 4> colour;
    int colourBuffer, depthBuffer;
};

struct WebglRecord {
    std::vector<std::string> calls;  // "clear", "viewport", "draw", in the order made
    std::vector<Clear> clears;
    std::vector<std::array<int, 4>> viewports;
    std::vector<Upload> uploads;
    std::vector<DrawCall> draws;
    std::vector<int> deleted;
    std::map<int, Upload> resident;  // as last uploaded, until deleted or the context is lost
    // The uniforms the shader holds; a new context's first draw is sent all of them.
    std::array<float, drawUniforms::size> held = nanUniforms();
    bool allUniforms = true;

    static std::array<float, drawUniforms::size> nanUniforms();
};

extern WebglRecord webgl;

// The context lost and restored: it holds no geometry, and none of the uniforms sent.
void loseContext();

// The triangles the recorded draws ask WebGL for, each as its three vertices' positions (x, y, z
// each), from the geometries as last uploaded.
std::vector<std::array<float, 9>> trianglesDrawn();

#endif
