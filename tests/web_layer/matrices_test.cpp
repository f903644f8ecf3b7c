// The layer's matrices and their stacks, held to OpenGL's and GLU's definitions: each
// transformation multiplied on the right of the current matrix, gluPerspective and gluLookAt, and
// the depths of the stacks.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>

#include "tests/web_layer/layer_fixture.h"

namespace {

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

}  // namespace
