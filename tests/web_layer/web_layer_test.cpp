// The page's OpenGL 1.1 layer (web/gl11.cpp), compiled for this machine, held to OpenGL's and
// GLU's definitions: the matrices, the stacks, normals, lights and materials, its errors and the
// ranges of its parameters, and the geometry it uploads to WebGL and matches again. A recording
// stand-in (webgl_stand_in.h) takes the place of glut_webgl.js.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/web_layer/webgl_stand_in.h"
#include "web/gl_layer.h"
#include "web/shader_layout.h"
#include "web/webgl_bridge.h"  // glLayerContextRestored, as the page calls it

#include "web/include/GL/glut.h"  // the page's GLUT, for glutSwapBuffers and the solids

namespace {

using Vec4 = std::array<double, 4>;

std::array<float, 16> current(GLenum which)
{
    std::array<float, 16> m{};
    glGetFloatv(which, m.data());
    return m;
}

Vec4 transformed(const std::array<float, 16>& m, const Vec4& v)
{
    Vec4 out{};
    for (int row = 0; row < 4; ++row)
        for (int k = 0; k < 4; ++k)
            out[row] += m[k * 4 + row] * v[k];
    return out;
}

void expectNear(const Vec4& seen, const Vec4& expected, double tolerance = 1e-6)
{
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(seen[i], expected[i], tolerance) << "component " << i;
}

// Every test starts from OpenGL's initial state and an empty cache, as a new context has them.
class LayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        glLayerReset();
        webgl = {};
    }
    // One triangle at the origin, drawn and ended by a swap.
    DrawCall drawTriangle()
    {
        static const GLfloat vertices[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
        static const GLfloat normals[9] = {1, 0, 0, 1, 0, 0, 1, 0, 0};
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        glVertexPointer(3, GL_FLOAT, 0, vertices);
        glNormalPointer(GL_FLOAT, 0, normals);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glDisableClientState(GL_VERTEX_ARRAY);
        glDisableClientState(GL_NORMAL_ARRAY);
        glutSwapBuffers();
        EXPECT_FALSE(webgl.draws.empty());
        return webgl.draws.empty() ? DrawCall{} : webgl.draws.back();
    }
};

// ---- Matrices ----------------------------------------------------------------------------------

struct RotationCase {
    const char* what;
    float angle, x, y, z;
    Vec4 from, to;
};

TEST_F(LayerTest, RotationsTurnCounterclockwiseByDegreesAboutTheAxisAsGiven)
{
    const RotationCase cases[] = {
        {"a quarter turn about z takes x to y", 90, 0, 0, 1, {1, 0, 0, 1}, {0, 1, 0, 1}},
        {"about the longer axis (0, 0, 2) it is the same turn", 90, 0, 0, 2, {1, 0, 0, 1}, {0, 1, 0, 1}},
        {"a quarter turn about x takes y to z", 90, 1, 0, 0, {0, 1, 0, 1}, {0, 0, 1, 1}},
        {"minus a quarter turn about x takes y to -z", -90, 1, 0, 0, {0, 1, 0, 1}, {0, 0, -1, 1}},
        {"a quarter turn about y takes z to x", 90, 0, 1, 0, {0, 0, 1, 1}, {1, 0, 0, 1}},
        {"a third of a turn about (1, 1, 1) takes x to y", 120, 1, 1, 1, {1, 0, 0, 1}, {0, 1, 0, 1}},
        {"a half turn about z takes (1, 2, 3) to (-1, -2, 3)", 180, 0, 0, 1, {1, 2, 3, 1}, {-1, -2, 3, 1}},
        {"a turn leaves a direction at infinity a direction", 90, 0, 0, 1, {1, 0, 0, 0}, {0, 1, 0, 0}},
    };
    for (const RotationCase& c : cases) {
        SCOPED_TRACE(c.what);
        glLoadIdentity();
        glRotatef(c.angle, c.x, c.y, c.z);
        expectNear(transformed(current(GL_MODELVIEW_MATRIX), c.from), c.to);
    }
}

TEST_F(LayerTest, EachTransformationIsMultipliedOnTheRightOfTheCurrentMatrix)
{
    // Translate, then turn: the turn acts on the point first, as in the program's code.
    glTranslatef(5, 0, 0);
    glRotatef(90, 0, 0, 1);
    expectNear(transformed(current(GL_MODELVIEW_MATRIX), {1, 0, 0, 1}), {5, 1, 0, 1});

    // glMultMatrix reads its 16 values column by column: the translation is in the last four.
    glLoadIdentity();
    const GLfloat scaleThenMove[16] = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 10, 20, 30, 1};
    glTranslatef(1, 1, 1);
    glMultMatrixf(scaleThenMove);
    expectNear(transformed(current(GL_MODELVIEW_MATRIX), {1, 1, 1, 1}), {13, 24, 35, 1});
    const GLdouble half[16] = {0.5, 0, 0, 0, 0, 0.5, 0, 0, 0, 0, 0.5, 0, 0, 0, 0, 1};
    glMultMatrixd(half);
    expectNear(transformed(current(GL_MODELVIEW_MATRIX), {2, 2, 2, 1}), {13, 24, 35, 1});

    // A turn and a move of a matrix that scales and moves: (1, 0, 0) moved by (1, 2, 3) is
    // (2, 2, 3), turned a quarter about z (-2, 2, 3), scaled and moved (6, 26, 42).
    glLoadIdentity();
    glMultMatrixf(scaleThenMove);
    glRotatef(90, 0, 0, 1);
    glTranslatef(1, 2, 3);
    expectNear(transformed(current(GL_MODELVIEW_MATRIX), {1, 0, 0, 1}), {6, 26, 42, 1});
    // Of a matrix whose w is the point's z, as a perspective's is: every row of the product
    // changes, w too. (0, 0, 0) moved by (0, 0, 5) has w 5; (0, 1, 0) turned a quarter about x
    // is (0, 0, 1), w 1.
    const GLfloat wIsZ[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0};
    glLoadIdentity();
    glMultMatrixf(wIsZ);
    glTranslatef(0, 0, 5);
    expectNear(transformed(current(GL_MODELVIEW_MATRIX), {0, 0, 0, 1}), {0, 0, 5, 5});
    glLoadIdentity();
    glMultMatrixf(wIsZ);
    glRotatef(90, 1, 0, 0);
    expectNear(transformed(current(GL_MODELVIEW_MATRIX), {0, 1, 0, 1}), {0, 0, 1, 1});

    // Only the matrix that glMatrixMode names changes.
    glLoadIdentity();
    glTranslatef(1, 1, 1);
    glMultMatrixf(scaleThenMove);
    glMultMatrixd(half);
    glMatrixMode(GL_PROJECTION);
    glTranslatef(0, 0, -7);
    glMatrixMode(GL_MODELVIEW);
    expectNear(transformed(current(GL_PROJECTION_MATRIX), {0, 0, 0, 1}), {0, 0, -7, 1});
    expectNear(transformed(current(GL_MODELVIEW_MATRIX), {2, 2, 2, 1}), {13, 24, 35, 1});
}

TEST_F(LayerTest, PerspectiveMapsTheNearAndFarPlanesToTheDepthRangesEnds)
{
    // 90 degrees high, twice as wide, from 1 to 3: at distance d the view is 2d wide and d high,
    // each way from the axis, and depth runs from -1 at the near plane to 1 at the far one.
    glMatrixMode(GL_PROJECTION);
    gluPerspective(90, 2, 1, 3);
    const auto m = current(GL_PROJECTION_MATRIX);
    const float expected[16] = {0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, -2, -1, 0, 0, -3, 0};
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(m[i], expected[i], 1e-6) << "element " << i;
    struct Point {
        Vec4 eye;
        double x, y, depth;  // after the division by w
    } points[] = {
        {{0, 0, -1, 1}, 0, 0, -1},      // on the near plane
        {{0, 0, -3, 1}, 0, 0, 1},       // on the far plane
        {{0, 0, -1.5, 1}, 0, 0, 0},     // (2 * 1.5 - 3) / 1.5
        {{2, 1, -1, 1}, 1, 1, -1},      // the near plane's top right corner
        {{-6, -3, -3, 1}, -1, -1, 1},   // the far plane's bottom left corner
    };
    for (const Point& p : points) {
        const Vec4 clip = transformed(m, p.eye);
        EXPECT_NEAR(clip[3], -p.eye[2], 1e-6);
        EXPECT_NEAR(clip[0] / clip[3], p.x, 1e-6);
        EXPECT_NEAR(clip[1] / clip[3], p.y, 1e-6);
        EXPECT_NEAR(clip[2] / clip[3], p.depth, 1e-6);
    }
    // TEZMO's own: 45 degrees, 4:3, from 1 to 1000.
    glLoadIdentity();
    gluPerspective(45, 4.0 / 3.0, 1, 1000);
    const Vec4 far = transformed(current(GL_PROJECTION_MATRIX), {0, 0, -1000, 1});
    EXPECT_NEAR(far[2] / far[3], 1, 1e-5);
    const Vec4 top = transformed(current(GL_PROJECTION_MATRIX), {0, std::tan(22.5 * M_PI / 180), -1, 1});
    EXPECT_NEAR(top[1] / top[3], 1, 1e-6);
}

TEST_F(LayerTest, LookAtPutsTheEyeAtTheOriginLookingDownMinusZWithUpUp)
{
    struct Camera {
        const char* what;
        double eye[3], centre[3], up[3];
    } cameras[] = {
        {"TEZMO's overview", {0, 20, 1}, {0, 0, 0}, {0, 1, 0}},
        {"TEZMO's follow camera at 30 degrees", {8.660254, 0, -5}, {0, 0, 0}, {0, 1, 0}},
        {"off the origin, up not square to the view", {1, 2, 3}, {4, -2, 3}, {0.3, 1, 0.2}},
    };
    for (const Camera& c : cameras) {
        SCOPED_TRACE(c.what);
        glLoadIdentity();
        gluLookAt(c.eye[0], c.eye[1], c.eye[2], c.centre[0], c.centre[1], c.centre[2], c.up[0], c.up[1], c.up[2]);
        const auto m = current(GL_MODELVIEW_MATRIX);
        const double distance = std::hypot(c.centre[0] - c.eye[0], c.centre[1] - c.eye[1], c.centre[2] - c.eye[2]);
        expectNear(transformed(m, {c.eye[0], c.eye[1], c.eye[2], 1}), {0, 0, 0, 1}, 1e-5);
        expectNear(transformed(m, {c.centre[0], c.centre[1], c.centre[2], 1}), {0, 0, -distance, 1}, 1e-5);
        const Vec4 up = transformed(m, {c.up[0], c.up[1], c.up[2], 0});
        EXPECT_NEAR(up[0], 0, 1e-6);
        EXPECT_GT(up[1], 0);
        // A rigid motion: the columns of its 3 x 3 are of unit length and square to each other.
        for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b) {
                double dot = 0;
                for (int k = 0; k < 3; ++k)
                    dot += m[a * 4 + k] * m[b * 4 + k];
                EXPECT_NEAR(dot, a == b ? 1 : 0, 1e-6);
            }
    }
    glLoadIdentity();
    gluLookAt(0, 0, 5, 0, 0, 0, 0, 1, 0);
    expectNear(transformed(current(GL_MODELVIEW_MATRIX), {1, 2, 3, 1}), {1, 2, -2, 1});
}

// ---- The stacks ---------------------------------------------------------------------------------

TEST_F(LayerTest, StacksHoldTheDepthsOpenGLPromisesAndRefuseMore)
{
    struct Stack {
        GLenum mode, matrix;
        int depth;
    } stacks[] = {{GL_MODELVIEW, GL_MODELVIEW_MATRIX, 32}, {GL_PROJECTION, GL_PROJECTION_MATRIX, 2}};
    for (const Stack& s : stacks) {
        SCOPED_TRACE(s.mode == GL_MODELVIEW ? "model-view" : "projection");
        glMatrixMode(s.mode);
        // Level k holds a translation by k: push to the full depth.
        for (int level = 1; level < s.depth; ++level) {
            glPushMatrix();
            glTranslatef(1, 0, 0);
        }
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        glPushMatrix();  // one more than it holds: refused, and the matrix is as it was
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_STACK_OVERFLOW));
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));  // reported once
        expectNear(transformed(current(s.matrix), {0, 0, 0, 1}), {s.depth - 1.0, 0, 0, 1});
        for (int level = s.depth - 1; level >= 1; --level) {
            glPopMatrix();
            expectNear(transformed(current(s.matrix), {0, 0, 0, 1}), {level - 1.0, 0, 0, 1});
        }
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        glPopMatrix();  // below the last: refused
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_STACK_UNDERFLOW));
        expectNear(transformed(current(s.matrix), {0, 0, 0, 1}), {0, 0, 0, 1});
    }
    glMatrixMode(GL_MODELVIEW);
}

// ---- Normals, lights and materials, as each draw's uniforms carry them ----------------------

TEST_F(LayerTest, NormalsGoToEyeSpaceByTheInverseTransposeUnnormalised)
{
    struct Case {
        const char* what;
        std::vector<GLfloat> matrix;  // column-major, multiplied on
        Vec4 normal, eye;
    } cases[] = {
        // A plane x = c stretched twice along x is still x = 2c: its normal is still along x, and
        // OpenGL leaves it half as long. The plane x + y = c becomes x/2 + y = c.
        {"stretched along x", {2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, {1, 0, 0, 0}, {0.5, 0, 0, 0}},
        {"a slanted plane stretched along x", {2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, {1, 1, 0, 0}, {0.5, 1, 0, 0}},
        // A quarter turn about z after the stretch: the stretched normal turned.
        {"stretched, then turned", {0, 2, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, {1, 0, 0, 0}, {0, 0.5, 0, 0}},
        // A translation moves no normal.
        {"moved", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 7, 8, 9, 1}, {0, 0, 1, 0}, {0, 0, 1, 0}},
        // A shear x += y: the plane x = c becomes x - y = c.
        {"sheared", {1, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, {1, 0, 0, 0}, {1, -1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        glLoadIdentity();
        glMultMatrixf(c.matrix.data());
        const DrawCall draw = drawTriangle();
        const float* n = draw.uniforms.data() + drawUniforms::normalMatrix;
        const Vec4 eye = {n[0] * c.normal[0] + n[3] * c.normal[1] + n[6] * c.normal[2],
                          n[1] * c.normal[0] + n[4] * c.normal[1] + n[7] * c.normal[2],
                          n[2] * c.normal[0] + n[5] * c.normal[1] + n[8] * c.normal[2], 0};
        expectNear(eye, c.eye);
    }
}

TEST_F(LayerTest, ALightsPositionIsTakenThroughTheModelViewMatrixWhenItIsSet)
{
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glTranslatef(1, 2, 3);
    const GLfloat point[4] = {0, 0, 0, 1}, direction[4] = {0, 0, 1, 0};
    glLightfv(GL_LIGHT0, GL_POSITION, point);
    glEnable(GL_LIGHT1);
    glLightfv(GL_LIGHT1, GL_POSITION, direction);  // a direction does not move with a translation
    glLoadIdentity();                              // later changes do not move a light already set
    const DrawCall draw = drawTriangle();
    EXPECT_EQ(draw.uniforms[drawUniforms::lightCount], 2);
    const float* first = draw.uniforms.data() + drawUniforms::lights;
    const float* second = first + drawUniforms::floatsPerLight;
    expectNear({first[0], first[1], first[2], first[3]}, {1, 2, 3, 1});
    expectNear({second[0], second[1], second[2], second[3]}, {0, 0, 1, 0});
}

// OpenGL's lights as it starts: each black in ambient, the first white in diffuse and specular
// and the others black, each a direction along +Z. With a white specular material, each part's
// product with OpenGL's first material (ambient 0.2, diffuse 0.8) shows the light's own colour.
TEST_F(LayerTest, OpenGLsFirstLightStartsWhiteAndTheOthersBlack)
{
    glEnable(GL_LIGHTING);
    const GLfloat white[4] = {1, 1, 1, 1};
    glMaterialfv(GL_FRONT, GL_SPECULAR, white);
    for (GLenum light = GL_LIGHT0; light < GL_LIGHT0 + drawUniforms::maxLights; ++light)
        glEnable(light);
    const DrawCall draw = drawTriangle();
    ASSERT_EQ(draw.uniforms[drawUniforms::lightCount], drawUniforms::maxLights);
    for (int i = 0; i < drawUniforms::maxLights; ++i) {
        SCOPED_TRACE("light " + std::to_string(i));
        const float* light = draw.uniforms.data() + drawUniforms::lights + i * drawUniforms::floatsPerLight;
        const float diffuse = i == 0 ? 0.8f : 0, specular = i == 0 ? 1 : 0;
        expectNear({light[drawUniforms::lightPosition], light[drawUniforms::lightPosition + 1],
                    light[drawUniforms::lightPosition + 2], light[drawUniforms::lightPosition + 3]},
                   {0, 0, 1, 0}, 0);
        for (int c = 0; c < 3; ++c) {
            EXPECT_FLOAT_EQ(light[drawUniforms::lightAmbient + c], 0) << "ambient " << c;
            EXPECT_FLOAT_EQ(light[drawUniforms::lightDiffuse + c], diffuse) << "diffuse " << c;
            EXPECT_FLOAT_EQ(light[drawUniforms::lightSpecular + c], specular) << "specular " << c;
        }
    }
}

TEST_F(LayerTest, OnlyTheFrontMaterialLightsAndBothFacesSetsIt)
{
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    const GLfloat grey[4] = {0.5f, 0.5f, 0.5f, 1}, sky[4] = {0.5f, 0.25f, 1, 1};
    glLightfv(GL_LIGHT0, GL_AMBIENT, grey);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, sky);
    glLightfv(GL_LIGHT0, GL_SPECULAR, grey);

    struct Step {
        const char* what;
        GLenum face, name;
        std::array<GLfloat, 4> value;
        std::array<float, 3> ambient, diffuse, specular;  // the light's products with the front
        std::array<float, 4> sceneColour;  // emission + ambient x 0.2; alpha from the diffuse
    } steps[] = {
        // OpenGL's first material: ambient 0.2, diffuse 0.8, no specular, no emission.
        {"as OpenGL starts", 0, 0, {}, {0.1f, 0.1f, 0.1f}, {0.4f, 0.2f, 0.8f}, {0, 0, 0}, {0.04f, 0.04f, 0.04f, 1}},
        {"the back material lights nothing", GL_BACK, GL_DIFFUSE, {1, 0, 0, 1},
         {0.1f, 0.1f, 0.1f}, {0.4f, 0.2f, 0.8f}, {0, 0, 0}, {0.04f, 0.04f, 0.04f, 1}},
        {"both faces set the front", GL_FRONT_AND_BACK, GL_DIFFUSE, {0, 1, 0, 0.5f},
         {0.1f, 0.1f, 0.1f}, {0, 0.25f, 0}, {0, 0, 0}, {0.04f, 0.04f, 0.04f, 0.5f}},
        {"the front alone", GL_FRONT, GL_SPECULAR, {1, 0.5f, 0, 1},
         {0.1f, 0.1f, 0.1f}, {0, 0.25f, 0}, {0.5f, 0.25f, 0}, {0.04f, 0.04f, 0.04f, 0.5f}},
        {"ambient and diffuse at once", GL_FRONT, GL_AMBIENT_AND_DIFFUSE, {1, 1, 0, 1},
         {0.5f, 0.5f, 0}, {0.5f, 0.25f, 0}, {0.5f, 0.25f, 0}, {0.2f, 0.2f, 0, 1}},
        {"emission adds to the scene colour", GL_FRONT, GL_EMISSION, {0.1f, 0.2f, 0.3f, 1},
         {0.5f, 0.5f, 0}, {0.5f, 0.25f, 0}, {0.5f, 0.25f, 0}, {0.3f, 0.4f, 0.3f, 1}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.face)
            glMaterialfv(step.face, step.name, step.value.data());
        const DrawCall draw = drawTriangle();
        const float* light = draw.uniforms.data() + drawUniforms::lights;
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(light[drawUniforms::lightAmbient + c], step.ambient[c], 1e-6) << "ambient " << c;
            EXPECT_NEAR(light[drawUniforms::lightDiffuse + c], step.diffuse[c], 1e-6) << "diffuse " << c;
            EXPECT_NEAR(light[drawUniforms::lightSpecular + c], step.specular[c], 1e-6) << "specular " << c;
        }
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(draw.uniforms[drawUniforms::sceneColour + c], step.sceneColour[c], 1e-6) << "scene colour " << c;
    }

    glMaterialf(GL_FRONT, GL_SHININESS, 50);
    glMaterialf(GL_FRONT, GL_SHININESS, 129);  // beyond OpenGL's 0 to 128: refused
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_INVALID_VALUE));
    EXPECT_EQ(drawTriangle().uniforms[drawUniforms::shininess], 50);

    // Unlit, a draw takes the current colour and no light.
    glDisable(GL_LIGHTING);
    glColor4f(0.25f, 0.5f, 0.75f, 1);
    const DrawCall unlit = drawTriangle();
    EXPECT_EQ(unlit.uniforms[drawUniforms::lightCount], 0);
    for (int c = 0; c < 4; ++c)
        EXPECT_FLOAT_EQ(unlit.uniforms[drawUniforms::sceneColour + c], (std::array<float, 4>{0.25f, 0.5f, 0.75f, 1})[c]);
}

// ---- Geometry -------------------------------------------------------------------------------------

struct PrimitiveCase {
    GLenum mode;
    const char* name;
    int count;
    std::vector<unsigned> indices;  // by OpenGL's rule for each primitive
};

TEST_F(LayerTest, EveryPrimitiveBecomesTheTrianglesOpenGLDrawsInItsOrder)
{
    const PrimitiveCase cases[] = {
        {GL_TRIANGLES, "triangles, a partial last one left out", 7, {0, 1, 2, 3, 4, 5}},
        {GL_TRIANGLE_STRIP, "a strip, every other triangle turned back", 5, {0, 1, 2, 2, 1, 3, 2, 3, 4}},
        {GL_TRIANGLE_FAN, "a fan about the first vertex", 5, {0, 1, 2, 0, 2, 3, 0, 3, 4}},
        {GL_QUADS, "quads, each cut from its first corner", 8, {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}},
        {GL_QUAD_STRIP, "a quad strip", 6, {0, 1, 3, 0, 3, 2, 2, 3, 5, 2, 5, 4}},
        {GL_POLYGON, "a polygon", 5, {0, 1, 2, 0, 2, 3, 0, 3, 4}},
        {GL_TRIANGLES, "too few for a triangle", 2, {}},
        {GL_LINES, "lines, not drawn", 4, {}},
    };
    GLfloat vertices[8 * 3];
    for (int i = 0; i < 8 * 3; ++i)
        vertices[i] = static_cast<GLfloat>(i);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, vertices);
    for (const PrimitiveCase& c : cases) {
        SCOPED_TRACE(c.name);
        webgl.uploads.clear();
        glDrawArrays(c.mode, 0, c.count);
        glutSwapBuffers();
        ASSERT_EQ(webgl.uploads.size(), 1u);
        EXPECT_EQ(webgl.uploads[0].indices, c.indices);
    }
    glDisableClientState(GL_VERTEX_ARRAY);
}

TEST_F(LayerTest, VerticesAreUploadedWithOpenGLsDefaultsFromTheFirstTheDrawUses)
{
    // Indices 3, 5 and 4 of an array of two-coordinate positions with a stride, and no normals.
    const GLfloat positions[] = {0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1, 0,
                                 10, 11, -1, 0, 12, 13, -1, 0, 14, 15, -1, 0};
    const GLubyte indices[] = {3, 5, 4};
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(2, GL_FLOAT, 4 * sizeof(GLfloat), positions);
    glDrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_BYTE, indices);
    glDisableClientState(GL_VERTEX_ARRAY);
    glutSwapBuffers();
    ASSERT_EQ(webgl.uploads.size(), 1u);
    const std::vector<float> expected = {10, 11, 0, 1, 0, 0, 1, 12, 13, 0, 1, 0, 0, 1, 14, 15, 0, 1, 0, 0, 1};
    EXPECT_EQ(webgl.uploads[0].vertices, expected);
    EXPECT_EQ(webgl.uploads[0].indices, (std::vector<unsigned>{0, 2, 1}));
}

// A shape drawn as freeglut draws one: its arrays built anew in fresh memory, strips drawn one
// after another, the arrays turned off at the end.
struct Shape {
    std::vector<GLfloat> vertices, normals;
    std::vector<GLushort> strips;
    int parts, perPart;

    static Shape ring(float radius)
    {
        Shape shape{{}, {}, {}, 2, 10};
        for (int row = 0; row < 3; ++row)
            for (int i = 0; i < 5; ++i) {
                const float angle = static_cast<float>(i) * 1.2566371f;
                shape.vertices.insert(shape.vertices.end(), {radius * std::cos(angle), static_cast<float>(row),
                                                             radius * std::sin(angle)});
                shape.normals.insert(shape.normals.end(), {std::cos(angle), 0, std::sin(angle)});
            }
        for (int part = 0; part < 2; ++part)
            for (int i = 0; i < 5; ++i)
                shape.strips.insert(shape.strips.end(), {static_cast<GLushort>(part * 5 + i),
                                                         static_cast<GLushort>((part + 1) * 5 + i)});
        return shape;
    }

    void draw() const
    {
        const Shape fresh = *this;  // new memory, the same contents
        fresh.drawFromItsOwnMemory();
    }

    void drawFromItsOwnMemory() const
    {
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        glVertexPointer(3, GL_FLOAT, 0, vertices.data());
        glNormalPointer(GL_FLOAT, 0, normals.data());
        for (int part = 0; part < parts; ++part)
            glDrawElements(GL_TRIANGLE_STRIP, perPart, GL_UNSIGNED_SHORT, strips.data() + part * perPart);
        glDisableClientState(GL_VERTEX_ARRAY);
        glDisableClientState(GL_NORMAL_ARRAY);
    }
};

TEST_F(LayerTest, AShapeDrawnAgainWithTheSameContentsIsUploadedOnce)
{
    const Shape wide = Shape::ring(2), narrow = Shape::ring(1);
    for (int frame = 0; frame < 3; ++frame) {
        glLoadIdentity();
        glTranslatef(static_cast<float>(frame), 0, 0);
        wide.draw();
        narrow.draw();
        glutSwapBuffers();
    }
    // Each shape's two strips are one geometry, uploaded once and drawn once a frame.
    ASSERT_EQ(webgl.uploads.size(), 2u);
    EXPECT_EQ(webgl.uploads[0].indices.size(), 2u * 8 * 3);
    EXPECT_EQ(webgl.draws.size(), 6u);
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_EQ(webgl.draws[2 * frame].id, webgl.uploads[0].id);
        EXPECT_EQ(webgl.draws[2 * frame + 1].id, webgl.uploads[1].id);
        EXPECT_EQ(webgl.draws[2 * frame].uniforms[drawUniforms::modelview + 12], frame);
    }
    EXPECT_EQ(webgl.uploads[0].vertices[7 * 1], 2 * std::cos(1.2566371f));  // vertex 1's x

    // One normal a bit different, then the first shape again: a new geometry, then the old one.
    Shape changed = wide;
    changed.normals[4] = std::nextafter(changed.normals[4], 2.0f);
    changed.draw();
    wide.draw();
    glutSwapBuffers();
    ASSERT_EQ(webgl.uploads.size(), 3u);
    EXPECT_EQ(webgl.uploads[2].vertices[7 * 1 + 4 + 1], changed.normals[4]);
    EXPECT_EQ(webgl.draws[6].id, webgl.uploads[2].id);
    EXPECT_EQ(webgl.draws[7].id, webgl.uploads[0].id);

    // Only the first strip: part of a resident geometry is a new geometry.
    Shape half = wide;
    half.parts = 1;
    half.draw();
    glutSwapBuffers();
    ASSERT_EQ(webgl.uploads.size(), 4u);
    EXPECT_EQ(webgl.uploads[3].indices.size(), 8u * 3);
}

TEST_F(LayerTest, EachDrawSeesTheArraysAsTheyAreWhenItIsMade)
{
    GLfloat vertices[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, vertices);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    vertices[0] = 5;  // between two draws, with no other call: the second sees the change
    glDrawArrays(GL_TRIANGLES, 0, 3);
    vertices[0] = 9;  // after the last draw: no draw sees it
    glDisableClientState(GL_VERTEX_ARRAY);
    glutSwapBuffers();
    ASSERT_EQ(webgl.uploads.size(), 2u);
    EXPECT_EQ(webgl.uploads[0].vertices[0], 0);
    EXPECT_EQ(webgl.uploads[1].vertices[0], 5);
    ASSERT_EQ(webgl.draws.size(), 2u);
    EXPECT_EQ(webgl.draws[0].id, webgl.uploads[0].id);
    EXPECT_EQ(webgl.draws[1].id, webgl.uploads[1].id);

    // Nothing is drawn with the vertex array off.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glutSwapBuffers();
    EXPECT_EQ(webgl.draws.size(), 2u);
}

// A context given back holds nothing: the layer uploads the geometry again and sends again all
// it had sent (the clear colour, the depth test, every uniform), so that the same frame is drawn.
TEST_F(LayerTest, AContextRestoredAfterALossIsGivenTheGeometryAndTheStateAgain)
{
    const Shape ring = Shape::ring(3);
    const auto frame = [&] {
        glClear(GL_COLOR_BUFFER_BIT);
        ring.draw();
        glutSwapBuffers();
    };
    glClearColor(0.5f, 0.25f, 1, 1);
    glEnable(GL_DEPTH_TEST);
    frame();
    ASSERT_EQ(webgl.uploads.size(), 1u);
    loseContext();
    glLayerContextRestored();
    ASSERT_EQ(webgl.uploads.size(), 2u);
    EXPECT_EQ(webgl.uploads[1].id, webgl.uploads[0].id);
    EXPECT_EQ(webgl.uploads[1].vertices, webgl.uploads[0].vertices);
    frame();
    ASSERT_EQ(webgl.draws.size(), 2u);
    EXPECT_EQ(webgl.draws[1].uniforms, webgl.draws[0].uniforms);
    EXPECT_EQ(webgl.draws[1].depthTest, 1);
    ASSERT_EQ(webgl.clears.size(), 2u);
    EXPECT_EQ(webgl.clears[1].colour, (std::array<float, 4>{0.5f, 0.25f, 1, 1}));
}

TEST_F(LayerTest, TheLeastRecentlyUsedGeometriesAreEvictedPastTheBudget)
{
    // 30,000 vertices with normals and one strip: about 1.1 MB a geometry kept, so the fourth
    // takes the budget of 4 MiB past and lets the first go, with whatever earlier tests left.
    std::vector<GLfloat> vertices(30000 * 3), normals(30000 * 3, 0.5f);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glNormalPointer(GL_FLOAT, 0, normals.data());
    for (int version = 0; version < 4; ++version) {
        for (std::size_t i = 0; i < vertices.size(); ++i)
            vertices[i] = static_cast<GLfloat>(i + version);
        glVertexPointer(3, GL_FLOAT, 0, vertices.data());
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 30000);
        glutSwapBuffers();
    }
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    ASSERT_EQ(webgl.uploads.size(), 4u);
    EXPECT_EQ(webgl.uploads[0].indices.size(), 29998u * 3);
    const auto forgotten = [&](int version) {
        return std::find(webgl.deleted.begin(), webgl.deleted.end(), webgl.uploads[version].id) !=
               webgl.deleted.end();
    };
    EXPECT_TRUE(forgotten(0));
    EXPECT_FALSE(forgotten(1) || forgotten(2) || forgotten(3));
}

// ---- What else OpenGL says of the calls ---------------------------------------------------------

TEST_F(LayerTest, ClearAndViewportGoToWebglAsGivenAfterTheDrawsBeforeThem)
{
    glClearColor(0.1f, 0.2f, 0.3f, 0.4f);
    glClear(GL_COLOR_BUFFER_BIT);
    glClear(GL_DEPTH_BUFFER_BIT);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glViewport(10, 20, 300, 400);
    EXPECT_TRUE(webgl.calls.empty()) << "before glFlush";
    glFlush();
    ASSERT_EQ(webgl.clears.size(), 3u);
    const int buffers[3][2] = {{1, 0}, {0, 1}, {1, 1}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(webgl.clears[i].colour, (std::array<float, 4>{0.1f, 0.2f, 0.3f, 0.4f}));
        EXPECT_EQ(webgl.clears[i].colourBuffer, buffers[i][0]);
        EXPECT_EQ(webgl.clears[i].depthBuffer, buffers[i][1]);
    }
    ASSERT_EQ(webgl.viewports.size(), 1u);
    EXPECT_EQ(webgl.viewports[0], (std::array<int, 4>{10, 20, 300, 400}));

    // A draw made before a clear or a viewport is drawn before it.
    webgl.calls.clear();
    static const GLfloat vertices[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, vertices);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glClear(GL_COLOR_BUFFER_BIT);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glViewport(0, 0, 1, 1);
    glDisableClientState(GL_VERTEX_ARRAY);
    glutSwapBuffers();
    EXPECT_EQ(webgl.calls, (std::vector<std::string>{"draw", "clear", "draw", "viewport"}));
}

// Each WebGL call costs the page's frame, and WebGL keeps a uniform until it is sent again: a
// draw sends, of each uniform, only what changed since the draw before, and of the lights the
// shader reads (as many as the count), the elements (vec4 parts) up to the last that changed;
// WebGL starts a program's uniforms at 0. The counts are worked from OpenGL's defaults: light 0
// is white in diffuse and specular, the others black; the material's ambient is 0.2, its diffuse
// 0.8, its specular black; the lights are packed, those on in turn.
TEST_F(LayerTest, EachDrawSendsOfItsUniformsOnlyWhatChangedSinceTheDrawBefore)
{
    static const GLfloat white[4] = {1, 1, 1, 1}, grey[4] = {0.5f, 0.5f, 0.5f, 1};
    // Floats sent of: the model-view, the projection, the normals' matrix, the scene colour, the
    // shininess, the number of lights, the lights.
    using Sent = std::array<int, shaderLayout::index::uniformCount>;
    const struct Step {
        const char* what;
        void (*change)();
        Sent sent;
    } steps[] = {
        {"the first draw: all the shader reads, unlit so no light", [] {}, {16, 16, 9, 4, 1, 1, 0}},
        {"the same again: none", [] {}, {0, 0, 0, 0, 0, 0, 0}},
        {"a move: the model-view alone", [] { glTranslatef(1, 2, 3); }, {16, 0, 0, 0, 0, 0, 0}},
        {"a turn: the model-view and the normals' matrix", [] { glRotatef(90, 0, 0, 1); }, {16, 0, 9, 0, 0, 0, 0}},
        {"the projection", [] { glMatrixMode(GL_PROJECTION); glTranslatef(0, 0, -1); glMatrixMode(GL_MODELVIEW); },
         {0, 16, 0, 0, 0, 0, 0}},
        {"the colour, unlit", [] { glColor4f(1, 0, 0, 1); }, {0, 0, 0, 4, 0, 0, 0}},
        // Light 0's position and diffuse, then light 2's position: 5 parts.
        {"lights 0 and 2 on", [] { glEnable(GL_LIGHTING); glEnable(GL_LIGHT0); glEnable(GL_LIGHT2); },
         {0, 0, 0, 4, 0, 1, 20}},
        {"a specular material: light 0's specular, the 4th part", [] { glMaterialfv(GL_FRONT, GL_SPECULAR, white); },
         {0, 0, 0, 0, 0, 0, 16}},
        {"light 2's specular: its last part, the 8th", [] { glLightfv(GL_LIGHT2, GL_SPECULAR, white); },
         {0, 0, 0, 0, 0, 0, 32}},
        {"light 0's diffuse: the 3rd part", [] { glLightfv(GL_LIGHT0, GL_DIFFUSE, grey); }, {0, 0, 0, 0, 0, 0, 12}},
        // Light 2 moves down to the first; of its parts, only its black diffuse differs from
        // light 0's, and the second's stay as they were.
        {"light 0 off", [] { glDisable(GL_LIGHT0); }, {0, 0, 0, 0, 0, 1, 12}},
        {"the shininess", [] { glMaterialf(GL_FRONT, GL_SHININESS, 10); }, {0, 0, 0, 0, 1, 0, 0}},
        {"the first draw's model-view again", [] { glLoadIdentity(); }, {16, 0, 9, 0, 0, 0, 0}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        EXPECT_EQ(drawTriangle().sent, step.sent);
    }
}

TEST_F(LayerTest, TurningACapabilityOffTakesItsPartAway)
{
    const GLfloat red[4] = {1, 0, 0, 1}, side[4] = {1, 0, 0, 0};
    glLightfv(GL_LIGHT1, GL_DIFFUSE, red);
    glLightfv(GL_LIGHT1, GL_POSITION, side);
    glColor4f(0.25f, 0.5f, 0.75f, 1);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHT1);
    glEnable(GL_DEPTH_TEST);
    const DrawCall on = drawTriangle();
    EXPECT_EQ(on.depthTest, 1);
    EXPECT_EQ(on.uniforms[drawUniforms::lightCount], 2);

    struct Case {
        const char* what;
        GLenum capability;
        int depthTest, lights;
        float light0x;                 // the first light's x in the uniforms, where there is one
        std::array<float, 4> sceneColour;
    } cases[] = {
        // OpenGL's first material: emission 0 + ambient 0.2 x the scene's 0.2; unlit, the colour.
        {"the second light", GL_LIGHT1, 1, 1, 0, {0.04f, 0.04f, 0.04f, 1}},
        {"the first light: the second comes first", GL_LIGHT0, 1, 0, 1, {0.04f, 0.04f, 0.04f, 1}},
        {"the depth test", GL_DEPTH_TEST, 0, 0, 1, {0.04f, 0.04f, 0.04f, 1}},
        {"lighting: the current colour, no light", GL_LIGHTING, 0, 0, 0, {0.25f, 0.5f, 0.75f, 1}},
    };
    // Each case turns one more off, as listed; the count of lights is after it.
    const int lightsLeft[] = {1, 1, 1, 0};
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.capability == GL_LIGHT0)
            glEnable(GL_LIGHT1), glDisable(GL_LIGHT0);
        glDisable(c.capability);
        const DrawCall off = drawTriangle();
        EXPECT_EQ(off.depthTest, c.depthTest);
        EXPECT_EQ(off.uniforms[drawUniforms::lightCount], lightsLeft[i++]);
        if (off.uniforms[drawUniforms::lightCount] > 0) {
            EXPECT_EQ(off.uniforms[drawUniforms::lights], c.light0x);
        }
        for (int k = 0; k < 4; ++k)
            EXPECT_FLOAT_EQ(off.uniforms[drawUniforms::sceneColour + k], c.sceneColour[k]) << "scene colour " << k;
    }
}

// OpenGL's triangles of a strip of these positions (x, y, z each), every other one turned back.
std::vector<std::array<float, 9>> stripTriangles(const std::vector<GLfloat>& positions,
                                                 const std::vector<unsigned>& strip)
{
    std::vector<std::array<float, 9>> triangles;
    for (std::size_t i = 0; i + 2 < strip.size(); ++i) {
        const unsigned order[3] = {strip[i + (i % 2)], strip[i + 1 - (i % 2)], strip[i + 2]};
        std::array<float, 9> triangle{};
        for (int corner = 0; corner < 3; ++corner)
            for (int k = 0; k < 3; ++k)
                triangle[corner * 3 + k] = positions[order[corner] * 3 + k];
        triangles.push_back(triangle);
    }
    return triangles;
}

TEST_F(LayerTest, EveryCallThatChangesADrawFlushesTheBatchBeforeIt)
{
    static const GLfloat vertices[18] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 1, 0, 1, 1};
    static const GLfloat normals[18] = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
    struct Case {
        const char* what;
        void (*call)();
    } cases[] = {
        {"nothing between", nullptr},
        {"glClear", [] { glClear(GL_COLOR_BUFFER_BIT); }},
        {"glViewport", [] { glViewport(0, 0, 2, 2); }},
        {"glLoadIdentity", [] { glLoadIdentity(); }},
        {"glPopMatrix", [] { glPopMatrix(); }},
        {"glTranslatef", [] { glTranslatef(1, 0, 0); }},
        {"glRotatef", [] { glRotatef(90, 0, 0, 1); }},
        {"glMultMatrixf", [] {
             static const GLfloat by[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1};
             glMultMatrixf(by);
         }},
        {"glEnable", [] { glEnable(GL_LIGHTING); }},
        {"glDisable", [] { glDisable(GL_DEPTH_TEST); }},
        {"glLightfv", [] {
             static const GLfloat red[4] = {1, 0, 0, 1};
             glLightfv(GL_LIGHT0, GL_DIFFUSE, red);
         }},
        {"glMaterialfv", [] {
             static const GLfloat red[4] = {1, 0, 0, 1};
             glMaterialfv(GL_FRONT, GL_DIFFUSE, red);
         }},
        {"glColor4f", [] { glColor4f(1, 0, 0, 1); }},
        {"glVertexPointer", [] { glVertexPointer(3, GL_FLOAT, 0, vertices); }},
        {"glNormalPointer", [] { glNormalPointer(GL_FLOAT, 0, normals); }},
        {"glDisableClientState", [] { glDisableClientState(GL_NORMAL_ARRAY); }},
        {"glEnableClientState", [] { glEnableClientState(GL_NORMAL_ARRAY); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glPushMatrix();
        glTranslatef(0, 0, -1);
        glEnable(GL_DEPTH_TEST);
        glColor4f(1, 1, 1, 1);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        glVertexPointer(3, GL_FLOAT, 0, vertices);
        glNormalPointer(GL_FLOAT, 0, normals);
        glutSwapBuffers();
        webgl.draws.clear();
        webgl.uploads.clear();
        glDrawArrays(GL_TRIANGLES, 0, 3);
        if (c.call)
            c.call();
        glDrawArrays(GL_TRIANGLES, 3, 3);
        glutSwapBuffers();
        glDisable(GL_LIGHTING);
        glDisableClientState(GL_VERTEX_ARRAY);
        glDisableClientState(GL_NORMAL_ARRAY);
        // The first draw as it was before the call: its own triangle, the white unlit colour,
        // the depth test and the model-view of (0, 0, -1).
        ASSERT_EQ(webgl.draws.size(), c.call ? 2u : 1u);
        const DrawCall& first = webgl.draws[0];
        EXPECT_EQ(first.depthTest, 1);
        EXPECT_EQ(first.uniforms[drawUniforms::lightCount], 0);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(first.uniforms[drawUniforms::sceneColour + k], 1);
        EXPECT_EQ(first.uniforms[drawUniforms::modelview + 14], -1);
        // Both triangles, each from its own range: as one draw, or the second's after the first's.
        EXPECT_EQ(trianglesDrawn(), (std::vector<std::array<float, 9>>{{0, 0, 0, 1, 0, 0, 0, 1, 0},
                                                                        {0, 0, 1, 1, 0, 1, 0, 1, 1}}));
        while (glGetError() != GL_NO_ERROR) {
        }
    }
}

TEST_F(LayerTest, RangesFromAnyFirstVertexAndIndicesBeyondSixteenBits)
{
    struct Case {
        const char* what;
        int vertices, first, count;
        bool wide;
    } cases[] = {
        {"three from the fourth", 8, 3, 3, false},
        {"a strip of the last five", 8, 3, 5, false},
        {"65,536 vertices: the most 16-bit indices count", 65536, 0, 65536, false},
        {"65,537 vertices: 32-bit indices", 65537, 0, 65537, true},
        {"70,000 from vertex 1,000", 71000, 1000, 70000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<GLfloat> positions(static_cast<std::size_t>(c.vertices) * 3);
        for (std::size_t i = 0; i < positions.size(); ++i)
            positions[i] = static_cast<GLfloat>(i) * 0.5f;
        std::vector<unsigned> strip;
        for (int i = 0; i < c.count; ++i)
            strip.push_back(static_cast<unsigned>(c.first + i));
        webgl.uploads.clear();
        webgl.draws.clear();
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(3, GL_FLOAT, 0, positions.data());
        glDrawArrays(c.count == 3 ? GL_TRIANGLES : GL_TRIANGLE_STRIP, c.first, c.count);
        glDisableClientState(GL_VERTEX_ARRAY);
        glutSwapBuffers();
        ASSERT_EQ(webgl.uploads.size(), 1u);
        EXPECT_EQ(webgl.uploads[0].wide, c.wide);
        if (c.count == 3)
            EXPECT_EQ(trianglesDrawn(), (std::vector<std::array<float, 9>>{
                {9 * 0.5f, 10 * 0.5f, 11 * 0.5f, 12 * 0.5f, 13 * 0.5f, 14 * 0.5f, 15 * 0.5f, 16 * 0.5f, 17 * 0.5f}}));
        else
            EXPECT_TRUE(trianglesDrawn() == stripTriangles(positions, strip));
    }
}

TEST_F(LayerTest, ASparseStripAndABatchThatMatchesForAWhileThenDiffers)
{
    // Ten rings of ten vertices; a strip of freeglut's torus takes one vertex of every ring.
    std::vector<GLfloat> positions(100 * 3), normals(100 * 3);
    for (std::size_t i = 0; i < positions.size(); ++i) {
        positions[i] = static_cast<GLfloat>(i);
        normals[i] = static_cast<GLfloat>(i % 3);
    }
    std::vector<GLushort> strips[3];
    for (int s = 0; s < 3; ++s)
        for (int ring = 0; ring < 10; ++ring)
            strips[s].push_back(static_cast<GLushort>(ring * 10 + s));
    const auto frame = [&](int last, int count = 3) {
        const std::vector<GLfloat> freshPositions = positions, freshNormals = normals;  // new memory
        std::vector<GLushort> third = strips[2];
        third[5] = static_cast<GLushort>(last);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        glVertexPointer(3, GL_FLOAT, 0, freshPositions.data());
        glNormalPointer(GL_FLOAT, 0, freshNormals.data());
        const std::vector<GLushort>* drawn[3] = {&strips[0], &strips[1], &third};
        for (int s = 0; s < count; ++s)
            glDrawElements(GL_TRIANGLE_STRIP, 10, GL_UNSIGNED_SHORT, drawn[s]->data());
        glDisableClientState(GL_VERTEX_ARRAY);
        glDisableClientState(GL_NORMAL_ARRAY);
        glutSwapBuffers();
        std::vector<std::array<float, 9>> expected;
        for (int s = 0; s < count; ++s) {
            const auto triangles = stripTriangles(positions, std::vector<unsigned>(drawn[s]->begin(), drawn[s]->end()));
            expected.insert(expected.end(), triangles.begin(), triangles.end());
        }
        return expected;
    };
    const auto drawnThisFrame = [&] {
        auto triangles = trianglesDrawn();
        webgl.draws.clear();
        return triangles;
    };
    // Drawn twice alike: uploaded once.
    auto expected = frame(52);
    EXPECT_TRUE(drawnThisFrame() == expected);
    expected = frame(52);
    EXPECT_TRUE(drawnThisFrame() == expected);
    EXPECT_EQ(webgl.uploads.size(), 1u);
    // A vertex between the strip's own changed: the strip is the same.
    positions[53 * 3] = -1;  // ring 5's fourth: no strip takes it
    expected = frame(52);
    EXPECT_TRUE(drawnThisFrame() == expected);
    EXPECT_EQ(webgl.uploads.size(), 1u);
    // A normal of a vertex the sparse strip takes changed: uploaded again.
    normals[40 * 3 + 1] = 7;
    frame(52);
    drawnThisFrame();
    EXPECT_EQ(webgl.uploads.size(), 2u);
    const std::vector<float>& uploaded = webgl.uploads.back().vertices;
    EXPECT_EQ(uploaded.size() % vertexFormat::floatsPerVertex, 0u);
    bool seen = false;
    for (std::size_t i = 0; i < uploaded.size(); i += vertexFormat::floatsPerVertex)
        seen = seen || uploaded[i + vertexFormat::normal + 1] == 7;
    EXPECT_TRUE(seen) << "the changed normal was not uploaded";
    // The first two strips as before, the third another: what is drawn is the three as now.
    expected = frame(52);
    drawnThisFrame();
    const std::size_t before = webgl.uploads.size();
    expected = frame(57);
    EXPECT_TRUE(drawnThisFrame() == expected);
    EXPECT_EQ(webgl.uploads.size(), before + 1);
    expected = frame(52);
    EXPECT_TRUE(drawnThisFrame() == expected);
    // The first two alone: the batch ends where the draws end.
    expected = frame(52, 2);
    EXPECT_TRUE(drawnThisFrame() == expected);
}

// A geometry of a strip of n vertices with normals keeps, for comparison, 3 floats of position
// and 3 of normal a vertex and 3 indices of 4 bytes each of its n - 2 triangles: 36 n - 24
// bytes, against the cache's budget of 4 MiB.
constexpr std::size_t budget = 4u << 20;
std::size_t bytes(std::size_t n)
{
    return 36 * n - 24;
}

// A strip of n vertices, version `as` of it (each version another geometry), with the normals
// given, drawn and ended by a swap: the geometry that drew it.
int drawStrip(std::size_t n, int as, const std::vector<GLfloat>& normals)
{
    std::vector<GLfloat> positions(n * 3);
    for (std::size_t i = 0; i < positions.size(); ++i)
        positions[i] = static_cast<GLfloat>(i) + 0.25f * static_cast<GLfloat>(as);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glNormalPointer(GL_FLOAT, 0, normals.data());
    glVertexPointer(3, GL_FLOAT, 0, positions.data());
    glDrawArrays(GL_TRIANGLE_STRIP, 0, static_cast<GLsizei>(n));
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glutSwapBuffers();
    return webgl.draws.back().id;
}

TEST_F(LayerTest, TheCacheKeepsAtMostItsBudgetOfGeometriesOfMixedSizes)
{
    std::vector<GLfloat> normals(120000 * 3, 0.5f);
    int version = 0;
    const auto draw = [&](std::size_t n, int as) { return drawStrip(n, as, normals); };
    const auto forgotten = [&](int id) {
        return std::find(webgl.deleted.begin(), webgl.deleted.end(), id) != webgl.deleted.end();
    };
    // One geometry past the budget alone lets everything before it go, and then goes itself.
    ASSERT_GT(bytes(120000), budget);
    const int past = draw(120000, ++version);
    const std::size_t a = 50000, b = 20000, c = 40000, d = 10000;
    const int firstVersion = ++version;
    const int first = draw(a, firstVersion);
    EXPECT_TRUE(forgotten(past));
    webgl.deleted.clear();
    const int second = draw(b, ++version), third = draw(c, ++version);
    ASSERT_LT(bytes(a) + bytes(b) + bytes(c), budget);
    EXPECT_TRUE(webgl.deleted.empty()) << "evicted within the budget";
    // The first drawn again, so the second is the one drawn longest ago; the fourth is past.
    EXPECT_EQ(draw(a, firstVersion), first);
    ASSERT_GT(bytes(a) + bytes(b) + bytes(c) + bytes(d), budget);
    ASSERT_LT(bytes(a) + bytes(c) + bytes(d), budget);
    const int fourth = draw(d, ++version);
    EXPECT_EQ(webgl.deleted, (std::vector<int>{second}));
    EXPECT_FALSE(forgotten(first) || forgotten(third) || forgotten(fourth));
}

TEST_F(LayerTest, ArraysOfATypeItDoesNotTakeAreRefusedAsOpenGLRefuses)
{
    static const GLfloat floats[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    static const GLdouble doubles[9] = {5, 5, 5, 6, 5, 5, 5, 6, 5};
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, floats);
    struct Case {
        const char* what;
        void (*call)();
        GLenum error;
    } cases[] = {
        {"positions of doubles", [] { glVertexPointer(3, GL_DOUBLE, 0, doubles); }, GL_INVALID_ENUM},
        {"positions of shorts", [] { glVertexPointer(3, GL_SHORT, 0, doubles); }, GL_INVALID_ENUM},
        {"positions of five coordinates", [] { glVertexPointer(5, GL_FLOAT, 0, doubles); }, GL_INVALID_VALUE},
        {"a negative stride", [] { glVertexPointer(3, GL_FLOAT, -4, doubles); }, GL_INVALID_VALUE},
        {"normals of doubles", [] { glNormalPointer(GL_DOUBLE, 0, doubles); }, GL_INVALID_ENUM},
        {"normals of ints", [] { glNormalPointer(GL_INT, 0, doubles); }, GL_INVALID_ENUM},
        {"normals with a negative stride", [] { glNormalPointer(GL_FLOAT, -1, doubles); }, GL_INVALID_VALUE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        webgl.uploads.clear();
        c.call();
        EXPECT_EQ(glGetError(), c.error);
        // The command is ignored: the arrays are as they were.
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glutSwapBuffers();
        ASSERT_FALSE(webgl.draws.empty());
        const auto triangles = trianglesDrawn();
        ASSERT_FALSE(triangles.empty());
        EXPECT_EQ(triangles.back(), (std::array<float, 9>{0, 0, 0, 1, 0, 0, 0, 1, 0}));
        webgl.draws.clear();
    }
    glDisableClientState(GL_VERTEX_ARRAY);
}

TEST_F(LayerTest, TheLayoutGlutWebglJsReadsAgreesWithItsGlslTypesOffsetsAndCommandCodes)
{
    // The floats of each GLSL type the table names; every uniform, light part and attribute
    // starts where the one before it ends, with no float shared or left out, and the record
    // glut_webgl.js reads gives the offsets the layer writes at.
    const std::map<std::string, int> floatsOf = {{"mat4", 16}, {"mat3", 9}, {"vec4", 4}, {"vec3", 3},
                                                 {"float", 1}, {"int", 1}};
    // The offsets the layer writes at, from the same tables.
    std::map<std::string, int> layerOffsets;
#define TEZMO_TEST_UNIFORM(name, type, each, count) layerOffsets["uniform " #name] = drawUniforms::name;
    TEZMO_UNIFORMS(TEZMO_TEST_UNIFORM)
#undef TEZMO_TEST_UNIFORM
#define TEZMO_TEST_PART(name) layerOffsets["light part " #name] = drawUniforms::name;
    TEZMO_LIGHT_PARTS(TEZMO_TEST_PART)
#undef TEZMO_TEST_PART
#define TEZMO_TEST_ATTRIBUTE(name, type, floats) layerOffsets["attribute " #name] = vertexFormat::name;
    TEZMO_VERTEX_ATTRIBUTES(TEZMO_TEST_ATTRIBUTE)
#undef TEZMO_TEST_ATTRIBUTE
    std::map<std::string, int> next = {{"uniform", 0}, {"light part", 0}, {"attribute", 0}};
    std::map<std::string, int> seen, commands;
    int maxLights = 0;
    for (const ShaderLayoutEntry* entry = tezmoShaderLayout(); entry->name; ++entry) {
        const std::string kind = entry->kind, name = kind + " " + entry->name;
        SCOPED_TRACE(name);
        if (kind == "constant") {
            EXPECT_EQ(name, "constant maxLights");
            maxLights = entry->count;
            continue;
        }
        if (kind == "command") {
            commands[entry->name] = entry->count;
            continue;
        }
        ASSERT_TRUE(floatsOf.count(entry->glslType)) << entry->glslType;
        EXPECT_EQ(entry->floatsEach, floatsOf.at(entry->glslType));
        ASSERT_TRUE(next.count(kind));
        EXPECT_EQ(entry->offset, next[kind]);
        next[kind] += entry->floatsEach * entry->count;
        seen[name] = entry->offset;
    }
    EXPECT_EQ(seen, layerOffsets);
    EXPECT_EQ(next["uniform"], drawUniforms::size);
    EXPECT_EQ(next["light part"], drawUniforms::floatsPerLight);
    EXPECT_EQ(next["attribute"], vertexFormat::floatsPerVertex);
    EXPECT_EQ(maxLights, 8);  // OpenGL's least number of lights
    // Each command under its own code, none of them 0.
    std::map<std::string, int> codes;
    std::set<int> distinct;
#define TEZMO_TEST_COMMAND(name, words) codes[#name] = webglCommand::name, distinct.insert(webglCommand::name);
    TEZMO_WEBGL_COMMANDS(TEZMO_TEST_COMMAND)
#undef TEZMO_TEST_COMMAND
    EXPECT_EQ(commands, codes);
    EXPECT_EQ(distinct.size(), codes.size());
    EXPECT_FALSE(distinct.count(0));
    EXPECT_EQ(drawUniforms::size - drawUniforms::lights, maxLights * drawUniforms::floatsPerLight);
}

// ---- What the cache takes for the same, at each width and layout --------------------------------

// Vertices as a program lays them out: each `size` coordinates of position then a normal, in two
// arrays of their own, or in one array with `beside` floats of the program's own after each.
struct Layout {
    const char* what;
    int size;
    bool interleaved;
    int beside;

    int floatsPerVertex() const { return interleaved ? size + 3 + beside : size; }
};

struct VertexData {
    Layout layout;
    std::vector<GLfloat> positions, normals;  // normals empty when interleaved

    VertexData(const Layout& layout, int count) : layout(layout)
    {
        for (int i = 0; i < count; ++i) {
            for (int k = 0; k < layout.size; ++k)
                positions.push_back(1.5f + static_cast<float>(i) + 0.125f * static_cast<float>(k));
            for (int k = 0; k < 3; ++k)
                (layout.interleaved ? positions : normals).push_back(0.25f * static_cast<float>(k) - 0.5f);
            for (int k = 0; layout.interleaved && k < layout.beside; ++k)
                positions.push_back(-7);
        }
    }

    // Byte `byte` of vertex `vertex` as the arrays hold it, counting the position's, then the
    // normal's, then what lies beside them.
    unsigned char* byteOf(int vertex, int byte)
    {
        const int positionBytes = 4 * layout.size;
        if (layout.interleaved)
            return reinterpret_cast<unsigned char*>(positions.data() + vertex * layout.floatsPerVertex()) + byte;
        if (byte < positionBytes)
            return reinterpret_cast<unsigned char*>(positions.data() + vertex * layout.size) + byte;
        return reinterpret_cast<unsigned char*>(normals.data() + vertex * 3) + byte - positionBytes;
    }

    // Points the arrays at a copy in new memory and draws `count` vertices from `first` as a
    // strip, or as the list given; the geometry that drew it.
    int draw(GLsizei count, const void* list = nullptr, GLenum type = 0) const
    {
        const VertexData fresh = *this;
        const GLsizei stride = layout.interleaved ? 4 * layout.floatsPerVertex() : 0;
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        glVertexPointer(layout.size, GL_FLOAT, stride, fresh.positions.data());
        glNormalPointer(GL_FLOAT, stride, layout.interleaved ? fresh.positions.data() + layout.size : fresh.normals.data());
        if (list)
            glDrawElements(GL_TRIANGLE_STRIP, count, type, list);
        else
            glDrawArrays(GL_TRIANGLE_STRIP, 0, count);
        glDisableClientState(GL_VERTEX_ARRAY);
        glDisableClientState(GL_NORMAL_ARRAY);
        glutSwapBuffers();
        return webgl.draws.empty() ? 0 : webgl.draws.back().id;
    }
};

// The uploaded vertex `vertex`'s float `component` (its position's first, then its normal's).
float uploadedFloat(const Upload& upload, int vertex, int component, int size)
{
    const float* v = &upload.vertices[static_cast<std::size_t>(vertex * vertexFormat::floatsPerVertex)];
    return component < size ? v[vertexFormat::position + component] : v[vertexFormat::normal + component - size];
}

TEST_F(LayerTest, OneBitOfOneVertexOtherIsAnotherGeometryAndWhatLiesBesideTheVertexIsNot)
{
    const Layout layouts[] = {
        {"positions of 3 and normals, two arrays", 3, false, 0},
        {"positions of 2 and normals, two arrays", 2, false, 0},
        {"positions of 4 and normals, two arrays", 4, false, 0},
        {"positions of 3 and normals in one array, 2 floats beside", 3, true, 2},
    };
    std::vector<std::string> wrong;
    for (const Layout& layout : layouts)
        // 11 and 12 vertices: their bytes end in different places of a block of 32.
        for (const int count : {11, 12})
            for (const int vertex : {0, count / 2, count - 1})
                for (int byte = 0; byte < 4 * (layout.size + 3 + layout.beside); ++byte) {
                    glLayerReset();
                    webgl = {};
                    const VertexData original(layout, count);
                    const int first = original.draw(count);
                    VertexData changed = original;
                    *changed.byteOf(vertex, byte) ^= 1;
                    const int drawn = changed.draw(count);
                    const bool used = byte < 4 * (layout.size + 3);
                    const std::string where = std::string(layout.what) + ", " + std::to_string(count) + " vertices, vertex " +
                                              std::to_string(vertex) + ", byte " + std::to_string(byte);
                    if (webgl.uploads.size() != (used ? 2u : 1u) || (drawn == first) == used) {
                        wrong.push_back(where + (used ? ": drawn as the first" : ": uploaded anew"));
                        continue;
                    }
                    if (used) {
                        const int component = byte / 4;
                        const GLfloat* at = reinterpret_cast<const GLfloat*>(changed.byteOf(vertex, 4 * component));
                        if (uploadedFloat(webgl.uploads[1], vertex, component, layout.size) != *at)
                            wrong.push_back(where + ": not uploaded as changed");
                    }
                    if (original.draw(count) != first || webgl.uploads.size() != (used ? 2u : 1u))
                        wrong.push_back(where + ": the first not drawn again from what is resident");
                }
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " cases, the first: " << (wrong.empty() ? "" : wrong[0]);
}

TEST_F(LayerTest, ASparseListAtEachIndexWidthIsTheSameByTheVerticesItNamesAlone)
{
    // A strip of six vertices from both ends and the middle of n, its indices at their widest.
    struct Case {
        const char* what;
        GLenum type;
        int vertices;
        bool wide;  // uploaded with 32-bit indices
    } cases[] = {
        {"bytes, up to 255", GL_UNSIGNED_BYTE, 256, false},
        {"shorts, up to 65,535", GL_UNSIGNED_SHORT, 65536, false},
        {"ints, past 16 bits", GL_UNSIGNED_INT, 70000, true},
    };
    const Layout layout{"positions of 3 and normals", 3, false, 0};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        glLayerReset();
        webgl = {};
        const int n = c.vertices;
        const unsigned named[6] = {0, static_cast<unsigned>(n - 1), 1, static_cast<unsigned>(n / 2),
                                   static_cast<unsigned>(n / 2 + 1), static_cast<unsigned>(n - 2)};
        std::vector<GLubyte> bytes(named, named + 6);
        std::vector<GLushort> shorts(named, named + 6);
        std::vector<GLuint> ints(named, named + 6);
        const void* list = c.type == GL_UNSIGNED_BYTE ? static_cast<const void*>(bytes.data())
                           : c.type == GL_UNSIGNED_SHORT ? static_cast<const void*>(shorts.data())
                                                         : static_cast<const void*>(ints.data());
        VertexData data(layout, n);
        const auto drawnAsNow = [&](std::size_t uploads, const char* step) {
            SCOPED_TRACE(step);
            webgl.draws.clear();
            const int id = data.draw(6, list, c.type);
            ASSERT_EQ(webgl.uploads.size(), uploads);
            EXPECT_EQ(webgl.uploads.back().wide, c.wide);
            EXPECT_EQ(id, webgl.uploads.back().id);
            EXPECT_TRUE(trianglesDrawn() == stripTriangles(data.positions, std::vector<unsigned>(named, named + 6)));
        };
        drawnAsNow(1, "first drawn");
        drawnAsNow(1, "again, from other memory");
        data.positions[3 * (n / 4)] = -100;  // between the named vertices
        drawnAsNow(1, "a vertex it does not name changed");
        // Each vertex it names, in its turn: one bit of its normal's z, then its position's y.
        std::size_t uploads = 1;
        for (const unsigned vertex : named) {
            const std::string which = "vertex " + std::to_string(vertex);
            *data.byteOf(static_cast<int>(vertex), 4 * 3 + 4 * 2 + 3) ^= 1;  // the top byte of the normal's z
            drawnAsNow(++uploads, (which + "'s normal changed").c_str());
            data.positions[3 * vertex + 1] += 1000;
            drawnAsNow(++uploads, (which + " moved").c_str());
        }
    }
}

TEST_F(LayerTest, ARangeIsTheSameOnlyFromTheSameFirstVertex)
{
    std::vector<GLfloat> positions(9 * 3);
    for (std::size_t i = 0; i < positions.size(); ++i)
        positions[i] = static_cast<GLfloat>(i);
    const auto triangle = [&](int first) {
        std::array<float, 9> t{};
        for (int k = 0; k < 9; ++k)
            t[k] = positions[static_cast<std::size_t>(first * 3 + k)];
        return t;
    };
    // Each frame's ranges, in one batch, and the triangles they are.
    struct Frame {
        std::vector<std::pair<GLint, GLsizei>> ranges;
    } frames[] = {{{{0, 3}}}, {{{3, 3}}}, {{{0, 6}}}, {{{0, 3}}}, {{{0, 3}, {3, 3}}}, {{{0, 3}, {6, 3}}},
                  {{{3, 3}}}, {{{6, 3}}}};
    for (const Frame& frame : frames) {
        std::string what;
        std::vector<std::array<float, 9>> expected;
        for (const auto& [first, count] : frame.ranges) {
            what += "[" + std::to_string(first) + ", " + std::to_string(first + count) + ") ";
            for (int t = first; t < first + count; t += 3)
                expected.push_back(triangle(t));
        }
        SCOPED_TRACE(what);
        webgl.draws.clear();
        const std::vector<GLfloat> fresh = positions;
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(3, GL_FLOAT, 0, fresh.data());
        for (const auto& [first, count] : frame.ranges)
            glDrawArrays(GL_TRIANGLES, first, count);
        glDisableClientState(GL_VERTEX_ARRAY);
        glutSwapBuffers();
        EXPECT_TRUE(trianglesDrawn() == expected);
    }
}

TEST_F(LayerTest, AGeometryFarPastTheBudgetEvictsAsManyAsItTakes)
{
    // Three of about 1 MiB, then one of 2.5 MiB, which leaves room for one of them.
    const std::size_t small = 29127, large = 72817;
    ASSERT_LE(3 * bytes(small), budget);
    ASSERT_GT(bytes(small) + bytes(large), budget - bytes(small));  // two small ones must go
    ASSERT_LE(bytes(small) + bytes(large), budget);                  // and one may stay
    std::vector<GLfloat> normals(large * 3, 0.5f);
    const auto draw = [&](std::size_t n, int version) { return drawStrip(n, version, normals); };
    for (const bool firstUsedAgain : {false, true}) {
        SCOPED_TRACE(firstUsedAgain ? "the first drawn again before the large one" : "each drawn once");
        glLayerReset();
        webgl = {};
        const int a = draw(small, 1), b = draw(small, 2), c = draw(small, 3);
        if (firstUsedAgain) {
            EXPECT_EQ(draw(small, 1), a);
        }
        EXPECT_TRUE(webgl.deleted.empty());
        const int d = draw(large, 4);
        // The least recently used first, and no more than bring it under the budget.
        EXPECT_EQ(webgl.deleted, firstUsedAgain ? (std::vector<int>{b, c}) : (std::vector<int>{a, b}));
        std::vector<int> resident;
        for (const auto& [id, upload] : webgl.resident)
            resident.push_back(id);
        EXPECT_EQ(resident, firstUsedAgain ? (std::vector<int>{a, d}) : (std::vector<int>{c, d}));
    }
}

// ---- OpenGL's errors ------------------------------------------------------------------------------

// A call OpenGL refuses, the error it records, and a look at the state it must leave as it was.
struct Refused {
    const char* what;
    void (*call)();
    GLenum error;
};

const GLfloat red[4] = {1, 0, 0, 1};
const GLfloat triangleVertices[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};

// The state the refused calls below could change: set, then drawn, so that the draw's uniforms
// and what WebGL is sent show it.
void setKnownState()
{
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0, 0, -2);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, red);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, red);
    glMaterialf(GL_FRONT, GL_SHININESS, 10);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, triangleVertices);
}

const Refused refusedCalls[] = {
    {"glMatrixMode of a matrix it has not", [] { glMatrixMode(GL_TEXTURE); }, GL_INVALID_ENUM},
    {"glPopMatrix of the last matrix", [] { glPopMatrix(); }, GL_STACK_UNDERFLOW},
    {"glMaterialf of a shininess past 128", [] { glMaterialf(GL_FRONT, GL_SHININESS, std::nextafter(128.0f, 200.0f)); },
     GL_INVALID_VALUE},
    {"glMaterialf of a shininess below 0", [] { glMaterialf(GL_FRONT, GL_SHININESS, std::nextafter(0.0f, -1.0f)); },
     GL_INVALID_VALUE},
    {"glMaterialfv of no face", [] { static const GLfloat blue[4] = {0, 0, 1, 1}; glMaterialfv(GL_LEFT, GL_DIFFUSE, blue); },
     GL_INVALID_ENUM},
    {"glMaterialfv of no part of a material", [] { static const GLfloat blue[4] = {0, 0, 1, 1}; glMaterialfv(GL_FRONT, GL_POSITION, blue); },
     GL_INVALID_ENUM},
    {"glLightfv of a light past the last", [] {
         static const GLfloat blue[4] = {0, 0, 1, 1};
         glLightfv(GL_LIGHT0 + drawUniforms::maxLights, GL_DIFFUSE, blue);
     }, GL_INVALID_ENUM},
    {"glVertexPointer of one coordinate", [] { static const GLfloat far[9] = {9, 9, 9}; glVertexPointer(1, GL_FLOAT, 0, far); },
     GL_INVALID_VALUE},
    {"glDrawArrays of a negative count", [] { glDrawArrays(GL_TRIANGLES, 0, -3); }, GL_INVALID_VALUE},
    {"glDrawArrays of no primitive", [] { glDrawArrays(GL_POLYGON + 1, 0, 3); }, GL_INVALID_ENUM},
    {"glDrawElements of a negative count", [] { static const GLushort list[3] = {0, 1, 2}; glDrawElements(GL_TRIANGLES, -3, GL_UNSIGNED_SHORT, list); },
     GL_INVALID_VALUE},
    {"glDrawElements of float indices", [] { static const GLfloat list[3] = {0, 1, 2}; glDrawElements(GL_TRIANGLES, 3, GL_FLOAT, list); },
     GL_INVALID_ENUM},
    {"glViewport of a negative width", [] { glViewport(0, 0, -1, 10); }, GL_INVALID_VALUE},
    {"glViewport of a negative height", [] { glViewport(0, 0, 10, -1); }, GL_INVALID_VALUE},
    {"glGetFloatv of what it does not keep", [] { GLfloat values[16]; glGetFloatv(GL_TEXTURE_MATRIX, values); },
     GL_INVALID_ENUM},
};

TEST_F(LayerTest, ARefusedCallRecordsItsErrorOnceAndChangesNothing)
{
    for (const Refused& r : refusedCalls) {
        SCOPED_TRACE(r.what);
        glLayerReset();
        webgl = {};
        setKnownState();
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glutSwapBuffers();
        ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        ASSERT_EQ(webgl.draws.size(), 1u);
        const DrawCall before = webgl.draws[0];
        const auto calls = webgl.calls.size();

        r.call();
        EXPECT_EQ(glGetError(), r.error);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "reported more than once";
        glutSwapBuffers();
        EXPECT_EQ(webgl.calls.size(), calls) << "the refused call reached WebGL";

        // The next draw is the one before, in every uniform, from the same triangle; and the
        // current matrix is still the model-view.
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glutSwapBuffers();
        ASSERT_EQ(webgl.draws.size(), 2u);
        EXPECT_EQ(webgl.draws[1].uniforms, before.uniforms);
        EXPECT_EQ(webgl.draws[1].id, before.id);
        glTranslatef(0, 0, 1);
        EXPECT_EQ(current(GL_MODELVIEW_MATRIX)[14], -1);
        EXPECT_EQ(current(GL_PROJECTION_MATRIX)[14], 0);
    }
}

TEST_F(LayerTest, OfTwoFailedCallsTheFirstsErrorIsReportedAndThenNone)
{
    // OpenGL records no other error until glGetError is called; a call that succeeds between
    // them clears nothing.
    for (const Refused& first : refusedCalls)
        for (const Refused& second : refusedCalls) {
            if (first.error == second.error)
                continue;
            SCOPED_TRACE(std::string(first.what) + ", then " + second.what);
            glLayerReset();
            webgl = {};
            setKnownState();
            first.call();
            glLoadIdentity();
            second.call();
            EXPECT_EQ(glGetError(), first.error);
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
            second.call();
            EXPECT_EQ(glGetError(), second.error) << "a new error after the query";
        }
}

TEST_F(LayerTest, EachParameterIsTakenAtTheEndsOfItsRange)
{
    struct Case {
        const char* what;
        void (*call)();
        std::function<void()> check;  // of the draw made after the call
    } cases[] = {
        {"a shininess of 0", [] { glMaterialf(GL_FRONT, GL_SHININESS, 0); },
         [] { EXPECT_EQ(webgl.draws.back().uniforms[drawUniforms::shininess], 0); }},
        {"a shininess of 128", [] { glMaterialf(GL_FRONT, GL_SHININESS, 128); },
         [] { EXPECT_EQ(webgl.draws.back().uniforms[drawUniforms::shininess], 128); }},
        {"the last light", [] { glEnable(GL_LIGHT0 + drawUniforms::maxLights - 1); glLightfv(GL_LIGHT0 + drawUniforms::maxLights - 1, GL_DIFFUSE, red); },
         [] { EXPECT_EQ(webgl.draws.back().uniforms[drawUniforms::lightCount], 2); }},
        {"positions of 2 coordinates: z is 0, w 1", [] { static const GLfloat flat[6] = {0, 0, 1, 0, 0, 1}; glVertexPointer(2, GL_FLOAT, 0, flat); },
         [] { const Upload& u = webgl.resident.at(webgl.draws.back().id);
              EXPECT_EQ(std::vector<float>(u.vertices.begin(), u.vertices.begin() + 4), (std::vector<float>{0, 0, 0, 1})); }},
        {"positions of 4 coordinates", [] { static const GLfloat whole[12] = {0, 0, 0, 2, 1, 0, 0, 2, 0, 1, 0, 2}; glVertexPointer(4, GL_FLOAT, 0, whole); },
         [] { const Upload& u = webgl.resident.at(webgl.draws.back().id);
              EXPECT_EQ(u.vertices[vertexFormat::floatsPerVertex + vertexFormat::position + 3], 2); }},
        {"a stride of 0: packed", [] { glVertexPointer(3, GL_FLOAT, 0, triangleVertices); },
         [] { EXPECT_EQ(trianglesDrawn().back(), (std::array<float, 9>{0, 0, 0, 1, 0, 0, 0, 1, 0})); }},
        {"a viewport of no width", [] { glViewport(0, 0, 0, 0); },
         [] { EXPECT_EQ(webgl.viewports.back(), (std::array<int, 4>{0, 0, 0, 0})); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        glLayerReset();
        webgl = {};
        setKnownState();
        c.call();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glutSwapBuffers();
        ASSERT_FALSE(webgl.draws.empty());
        c.check();
    }
    // A draw of no vertices, and one of points, draws nothing and is no error.
    glLayerReset();
    webgl = {};
    setKnownState();
    glDrawArrays(GL_TRIANGLES, 0, 0);
    glDrawArrays(GL_POINTS, 0, 3);
    glutSwapBuffers();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_TRUE(trianglesDrawn().empty());
}

// ---- GLUT's solids, remembered for their arguments ---------------------------------------------

// Stand-ins for freeglut's solids, made as freeglut makes them: the arrays built from the
// arguments alone, strips drawn one after another, the arrays turned off at the end. The sphere
// and the torus build in new memory each time and free it; the teapot keeps its arrays, as
// freeglut's does. Each counts the times it is made.
struct SolidsMade {
    int teapot = 0, sphere = 0, torus = 0;
};
SolidsMade solidsMade;

// `stacks` strips of `slices` quads about the y axis: positions scaled by `radius`, raised by
// `lift`, unit normals.
Shape grid(double radius, double lift, int slices, int stacks)
{
    Shape shape{{}, {}, {}, stacks, 2 * (slices + 1)};
    for (int row = 0; row <= stacks; ++row)
        for (int i = 0; i <= slices; ++i) {
            const float angle = 6.2831853f * static_cast<float>(i) / static_cast<float>(slices);
            shape.vertices.insert(shape.vertices.end(), {static_cast<float>(radius) * std::cos(angle),
                                                         static_cast<float>(row + lift),
                                                         static_cast<float>(radius) * std::sin(angle)});
            shape.normals.insert(shape.normals.end(), {std::cos(angle), 0, std::sin(angle)});
        }
    for (int row = 0; row < stacks; ++row)
        for (int i = 0; i <= slices; ++i)
            shape.strips.insert(shape.strips.end(), {static_cast<GLushort>(row * (slices + 1) + i),
                                                     static_cast<GLushort>((row + 1) * (slices + 1) + i)});
    return shape;
}

// OpenGL's triangles of a shape's strips.
std::vector<std::array<float, 9>> trianglesOf(const Shape& shape)
{
    std::vector<std::array<float, 9>> triangles;
    for (int part = 0; part < shape.parts; ++part) {
        const auto first = shape.strips.begin() + part * shape.perPart;
        const auto strip = stripTriangles(shape.vertices, std::vector<unsigned>(first, first + shape.perPart));
        triangles.insert(triangles.end(), strip.begin(), strip.end());
    }
    return triangles;
}

Shape teapotShape() { return grid(1, 10, 6, 2); }

}  // namespace

extern "C" {
void freeglutSolidTeapot(double size)
{
    ++solidsMade.teapot;
    static Shape kept;
    kept = grid(size, 10, 6, 2);
    kept.drawFromItsOwnMemory();
}
void freeglutSolidSphere(double radius, GLint slices, GLint stacks)
{
    ++solidsMade.sphere;
    grid(radius, 0, slices, stacks).draw();
}
void freeglutSolidTorus(double innerRadius, double outerRadius, GLint sides, GLint rings)
{
    ++solidsMade.torus;
    grid(outerRadius, innerRadius, rings, sides).draw();
}
}

namespace {

class SolidTest : public LayerTest {
protected:
    void SetUp() override
    {
        LayerTest::SetUp();
        solidsMade = {};
    }
};

TEST_F(SolidTest, TheSameSolidAgainIsItsGeometryDrawnWithTheStateNowNotMadeAgain)
{
    for (int frame = 0; frame < 3; ++frame) {
        glLoadIdentity();
        glTranslatef(static_cast<float>(frame), 0, 0);
        glutSolidSphere(2, 8, 4);
        glutSwapBuffers();
    }
    EXPECT_EQ(solidsMade.sphere, 1);
    ASSERT_EQ(webgl.uploads.size(), 1u);
    ASSERT_EQ(webgl.draws.size(), 3u);
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_EQ(webgl.draws[frame].id, webgl.uploads[0].id);
        EXPECT_EQ(webgl.draws[frame].uniforms[drawUniforms::modelview + 12], frame);
    }
    webgl.draws.resize(1);
    EXPECT_TRUE(trianglesDrawn() == trianglesOf(grid(2, 0, 8, 4)));
}

TEST_F(SolidTest, TheSameSolidWithOtherArgumentsIsMadeForThemAndEachIsRemembered)
{
    struct Case {
        const char* what;
        void (*draw)();
        Shape shape;
    } cases[] = {
        {"a sphere", [] { glutSolidSphere(2, 8, 4); }, grid(2, 0, 8, 4)},
        {"another radius", [] { glutSolidSphere(3, 8, 4); }, grid(3, 0, 8, 4)},
        {"a radius of -0, not 0", [] { glutSolidSphere(-0.0, 8, 4); }, grid(-0.0, 0, 8, 4)},
        {"a radius of 0", [] { glutSolidSphere(0, 8, 4); }, grid(0, 0, 8, 4)},
        {"more slices", [] { glutSolidSphere(2, 9, 4); }, grid(2, 0, 9, 4)},
        {"more stacks", [] { glutSolidSphere(2, 8, 5); }, grid(2, 0, 8, 5)},
        {"a torus of the same numbers", [] { glutSolidTorus(0, 2, 4, 8); }, grid(2, 0, 8, 4)},
        {"a torus of the sphere's numbers", [] { glutSolidTorus(2, 0, 8, 4); }, grid(0, 2, 4, 8)},
        {"another inner radius", [] { glutSolidTorus(0.5, 2, 4, 8); }, grid(2, 0.5, 8, 4)},
        {"another outer radius", [] { glutSolidTorus(0, 2.5, 4, 8); }, grid(2.5, 0, 8, 4)},
        {"a teapot", [] { glutSolidTeapot(2); }, grid(2, 10, 6, 2)},
        {"a larger teapot", [] { glutSolidTeapot(4); }, grid(4, 10, 6, 2)},
    };
    int made = 0;
    for (int round = 0; round < 2; ++round)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (round ? ", again" : ""));
            webgl.draws.clear();
            c.draw();
            glutSwapBuffers();
            made += round == 0;
            EXPECT_EQ(solidsMade.teapot + solidsMade.sphere + solidsMade.torus, made);
            ASSERT_EQ(webgl.draws.size(), 1u);
            EXPECT_TRUE(trianglesDrawn() == trianglesOf(c.shape));
        }
}

TEST_F(SolidTest, AProgramsOwnArraysChangedBetweenTwoDrawsOfASolidAreDrawnAsTheyAreThen)
{
    GLfloat own[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const auto drawOwn = [&] {
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(3, GL_FLOAT, 0, own);
        glDrawArrays(GL_TRIANGLES, 0, 3);
    };
    const std::array<float, 9> before = {0, 0, 0, 1, 0, 0, 0, 1, 0}, after = {5, 0, 0, 1, 0, 0, 0, 1, 0};
    const auto sphere = trianglesOf(grid(2, 0, 8, 4));
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame);
        webgl.draws.clear();
        own[0] = 0;
        drawOwn();
        glutSolidSphere(2, 8, 4);
        own[0] = 5;  // the same memory, changed between two draws
        drawOwn();
        glutSolidSphere(2, 8, 4);
        glutSwapBuffers();
        std::vector<std::array<float, 9>> expected = {before};
        expected.insert(expected.end(), sphere.begin(), sphere.end());
        expected.push_back(after);
        expected.insert(expected.end(), sphere.begin(), sphere.end());
        EXPECT_TRUE(trianglesDrawn() == expected);
        EXPECT_EQ(webgl.draws.size(), 4u);
    }
    EXPECT_EQ(solidsMade.sphere, 1);

    // The solid leaves the arrays off, as freeglut's does: a draw without turning them on again
    // draws nothing.
    webgl.draws.clear();
    glutSolidSphere(2, 8, 4);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glutSwapBuffers();
    EXPECT_EQ(webgl.draws.size(), 1u);

    // The teapot leaves its own arrays set, which stay: turned on again, they draw the teapot's
    // vertices, remembered or not.
    for (int time = 0; time < 2; ++time) {
        SCOPED_TRACE(time ? "remembered" : "made");
        glutSolidTeapot(1);
        glutSwapBuffers();
        webgl.draws.clear();
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        const Shape teapot = teapotShape();
        glDrawElements(GL_TRIANGLE_STRIP, teapot.perPart, GL_UNSIGNED_SHORT, teapot.strips.data());
        glDisableClientState(GL_VERTEX_ARRAY);
        glDisableClientState(GL_NORMAL_ARRAY);
        glutSwapBuffers();
        Shape firstStrip = teapot;
        firstStrip.parts = 1;
        EXPECT_TRUE(trianglesDrawn() == trianglesOf(firstStrip));
    }
    EXPECT_EQ(solidsMade.teapot, 1);
}

TEST_F(SolidTest, ARememberedSolidIsUploadedAgainToARestoredContextAndMadeAgainOnceEvicted)
{
    glutSolidTorus(0.5, 2, 4, 8);
    glutSwapBuffers();
    ASSERT_EQ(webgl.uploads.size(), 1u);
    loseContext();
    glLayerContextRestored();
    webgl.draws.clear();
    glutSolidTorus(0.5, 2, 4, 8);
    glutSwapBuffers();
    EXPECT_EQ(solidsMade.torus, 1);
    ASSERT_EQ(webgl.uploads.size(), 2u);
    EXPECT_EQ(webgl.uploads[1].id, webgl.uploads[0].id);
    EXPECT_EQ(webgl.uploads[1].vertices, webgl.uploads[0].vertices);
    EXPECT_TRUE(trianglesDrawn() == trianglesOf(grid(2, 0.5, 8, 4)));

    // Strips of 60,000 vertices keep about 2.2 MB each (36 bytes a vertex): two of them and the
    // torus are past the cache's 4 MiB. Drawn again, the torus is used as a batch of its own draws
    // would be: the strip before it is evicted first, not the torus.
    std::vector<GLfloat> positions(60000 * 3), normals(60000 * 3, 0.5f);
    const auto drawStrip = [&](int version) {
        for (std::size_t i = 0; i < positions.size(); ++i)
            positions[i] = static_cast<GLfloat>(i + version);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        glNormalPointer(GL_FLOAT, 0, normals.data());
        glVertexPointer(3, GL_FLOAT, 0, positions.data());
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 60000);
        glDisableClientState(GL_VERTEX_ARRAY);
        glDisableClientState(GL_NORMAL_ARRAY);
        glutSwapBuffers();
        return webgl.draws.back().id;
    };
    const int torus = webgl.uploads[0].id;
    const int first = drawStrip(1);
    glutSolidTorus(0.5, 2, 4, 8);
    drawStrip(2);
    EXPECT_EQ(webgl.deleted, (std::vector<int>{first}));
    EXPECT_TRUE(webgl.resident.count(torus));
    // A third strip evicts the torus, drawn longest ago now: it is made again, and drawn as before.
    drawStrip(3);
    ASSERT_FALSE(webgl.resident.count(torus)) << "the torus's geometry was not evicted";
    webgl.draws.clear();
    glutSolidTorus(0.5, 2, 4, 8);
    glutSwapBuffers();
    EXPECT_EQ(solidsMade.torus, 2);
    EXPECT_TRUE(trianglesDrawn() == trianglesOf(grid(2, 0.5, 8, 4)));
}

}  // namespace
