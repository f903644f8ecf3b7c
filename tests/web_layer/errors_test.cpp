// The layer's errors and the ranges of its parameters, held to OpenGL's rules: a refused call
// records its error and changes nothing, glGetError reports the first error once, and each
// parameter is taken at the ends of its range.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "tests/web_layer/layer_fixture.h"

namespace {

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

}  // namespace
