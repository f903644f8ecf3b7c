// The page's GLUT solids, remembered for their arguments: drawn again from their resident
// geometry with the state now, made again for other arguments, after an eviction, and uploaded
// again to a restored context. Stand-ins for freeglut's solids take their place.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "web/webgl_bridge.h"  // glLayerContextRestored, as the page calls it

#include "tests/web_layer/layer_fixture.h"

namespace {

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
