// What the layer's draws send to WebGL: the triangles of each primitive, the vertices uploaded, the
// clears and viewports in their order, the uniforms a draw sends, the batch each call ends, ranges
// and wide indices, and the layout glut_webgl.js reads.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <array>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "web/shader_layout.h"
#include "web/webgl_bridge.h"

#include "tests/web_layer/layer_fixture.h"

namespace {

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
        // The next case starts with no error recorded: a case's error, if any, read and cleared.
        glGetError();
        ASSERT_EQ(glGetError(), GL_NO_ERROR);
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

}  // namespace
