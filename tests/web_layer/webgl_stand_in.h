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
    // What the shader's uniforms hold for the draw: what the layer's commands sent, the last
    // of each float sent standing, and 0 for one never sent, as WebGL starts a program's.
    std::array<float, drawUniforms::size> uniforms;
    int depthTest;
    std::array<int, shaderLayout::index::uniformCount> sent;  // of each uniform, the floats sent with it
};

struct Clear {
    std::array<float, 4> colour;
    int colourBuffer, depthBuffer;
};

struct WebglRecord {
    std::vector<std::string> calls;  // "clear", "viewport", "draw", in the order run
    std::vector<Clear> clears;
    std::vector<std::array<int, 4>> viewports;
    std::vector<Upload> uploads;
    std::vector<DrawCall> draws;
    std::vector<int> deleted;
    std::map<int, Upload> resident;  // as last uploaded, until deleted or the context is lost
    int runs = 0;  // lists of commands run
    // What the context holds of what the commands set, as a new one starts it.
    std::array<float, drawUniforms::size> held{};
    std::array<float, 4> clearColour{};
    int depthTest = 0;
};

extern WebglRecord webgl;

// The context lost and given back, as a new one: it holds no geometry, and nothing the commands
// set. The page then tells the layer (glLayerContextRestored), as the tests must.
void loseContext();

// The triangles the recorded draws ask WebGL for, each as its three vertices' positions (x, y, z
// each), from the geometries as last uploaded.
std::vector<std::array<float, 9>> trianglesDrawn();

#endif
