// What every test of the page's OpenGL layer starts from and draws with: OpenGL's initial state
// and an empty cache, the recording stand-in for WebGL (webgl_stand_in.h) in place of
// glut_webgl.js, and the few shapes and sums the tests share.
#ifndef TEZMO_TESTS_LAYER_FIXTURE_H
#define TEZMO_TESTS_LAYER_FIXTURE_H

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <array>
#include <vector>

#include "tests/web_layer/webgl_stand_in.h"
#include "web/gl_layer.h"
#include "web/include/GL/glut.h"  // the page's GLUT, for glutSwapBuffers and the solids

using Vec4 = std::array<double, 4>;

// The current matrix `which` (GL_MODELVIEW_MATRIX or GL_PROJECTION_MATRIX), as glGetFloatv gives it.
std::array<float, 16> current(GLenum which);
// v taken through the column-major matrix m.
Vec4 transformed(const std::array<float, 16>& m, const Vec4& v);
void expectNear(const Vec4& seen, const Vec4& expected, double tolerance = 1e-6);

// Every test starts from OpenGL's initial state and an empty cache, as a new context has them.
class LayerTest : public ::testing::Test {
protected:
    void SetUp() override;
    // One triangle at the origin, drawn and ended by a swap.
    DrawCall drawTriangle();
};

// A shape drawn as freeglut draws one: its arrays built anew in fresh memory, strips drawn one
// after another, the arrays turned off at the end.
struct Shape {
    std::vector<GLfloat> vertices, normals;
    std::vector<GLushort> strips;
    int parts, perPart;

    // Two strips of a ring of five about the y axis, three rows high, of this radius.
    static Shape ring(float radius);
    void draw() const;
    void drawFromItsOwnMemory() const;
};

// OpenGL's triangles of a strip of these positions (x, y, z each), every other one turned back.
std::vector<std::array<float, 9>> stripTriangles(const std::vector<GLfloat>& positions,
                                                 const std::vector<unsigned>& strip);

#endif
