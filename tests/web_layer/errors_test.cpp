// The layer's errors and the ranges of its parameters, held to OpenGL's rules: a refused call
// records its error and changes nothing, glGetError reports the first error once, and each
// parameter is taken at the ends of its range.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "tests/web_layer/layer_fixture.h"

namespace {

// The float array is set once, before the loop, and nothing is reset between cases. Each case
// therefore draws from whatever pointer the calls before it left, and a refused call that had
// stored its own pointer, type or stride would spoil its own draw and the later ones.
TEST_F(LayerTest, ArraysOfATypeItDoesNotTakeAreRefusedAsOpenGLRefuses)
{
    static const GLfloat floats[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    // Static, so that the lambdas below can name it without a capture, which they need to convert
    // to plain function pointers. Its 5s and 6s occur nowhere in the float triangle, so a draw
    // that read this array could not pass for the right one.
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
        // Reading the error also clears it, so the next case starts with none recorded.
        EXPECT_EQ(glGetError(), c.error);
        // The command is ignored: the arrays are as they were.
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glutSwapBuffers();
        ASSERT_FALSE(webgl.draws.empty());
        // The expected corners are those of the float array, compared with the last triangle
        // drawn, which is this case's.
        const auto triangles = trianglesDrawn();
        ASSERT_FALSE(triangles.empty());
        EXPECT_EQ(triangles.back(), (std::array<float, 9>{0, 0, 0, 1, 0, 0, 0, 1, 0}));
        // Emptied so that the next case's check for a draw cannot be met by this one's.
        webgl.draws.clear();
    }
    glDisableClientState(GL_VERTEX_ARRAY);
}

// OpenGL 1.1's own lists of the names each call takes (its reference pages of glEnable,
// glIsEnabled, glEnableClientState, glLight, glMaterial, glMatrixMode, glShadeModel, glBegin,
// glDrawElements and the array pointers), with the state OpenGL starts each capability in: every
// capability off but dithering.
struct Capability {
    GLenum name;
    // What glIsEnabled must answer straight after glLayerReset(), before anything is enabled or
    // disabled.
    bool initially;
};
// The order matters to whoever reads a failure: observe() asks after the capabilities in this
// order, and differences() names them by their place in it.
const Capability gl11Capabilities[] = {
    {GL_ALPHA_TEST, false}, {GL_AUTO_NORMAL, false}, {GL_BLEND, false}, {GL_CLIP_PLANE0, false},
    {GL_CLIP_PLANE0 + 1, false}, {GL_CLIP_PLANE0 + 2, false}, {GL_CLIP_PLANE0 + 3, false},
    {GL_CLIP_PLANE0 + 4, false}, {GL_CLIP_PLANE0 + 5, false},  // GL_MAX_CLIP_PLANES, 6 at the least
    {GL_COLOR_LOGIC_OP, false}, {GL_COLOR_MATERIAL, false}, {GL_CULL_FACE, false}, {GL_DEPTH_TEST, false},
    {GL_DITHER, true}, {GL_FOG, false}, {GL_INDEX_LOGIC_OP, false},
    {GL_LIGHT0, false}, {GL_LIGHT0 + 1, false}, {GL_LIGHT0 + 2, false}, {GL_LIGHT0 + 3, false},
    {GL_LIGHT0 + 4, false}, {GL_LIGHT0 + 5, false}, {GL_LIGHT0 + 6, false}, {GL_LIGHT0 + 7, false},  // GL_MAX_LIGHTS, 8
    {GL_LIGHTING, false}, {GL_LINE_SMOOTH, false}, {GL_LINE_STIPPLE, false},
    {GL_MAP1_COLOR_4, false}, {GL_MAP1_INDEX, false}, {GL_MAP1_NORMAL, false}, {GL_MAP1_TEXTURE_COORD_1, false},
    {GL_MAP1_TEXTURE_COORD_2, false}, {GL_MAP1_TEXTURE_COORD_3, false}, {GL_MAP1_TEXTURE_COORD_4, false},
    {GL_MAP1_VERTEX_3, false}, {GL_MAP1_VERTEX_4, false},
    {GL_MAP2_COLOR_4, false}, {GL_MAP2_INDEX, false}, {GL_MAP2_NORMAL, false}, {GL_MAP2_TEXTURE_COORD_1, false},
    {GL_MAP2_TEXTURE_COORD_2, false}, {GL_MAP2_TEXTURE_COORD_3, false}, {GL_MAP2_TEXTURE_COORD_4, false},
    {GL_MAP2_VERTEX_3, false}, {GL_MAP2_VERTEX_4, false},
    {GL_NORMALIZE, false}, {GL_POINT_SMOOTH, false}, {GL_POLYGON_OFFSET_FILL, false},
    {GL_POLYGON_OFFSET_LINE, false}, {GL_POLYGON_OFFSET_POINT, false}, {GL_POLYGON_SMOOTH, false},
    {GL_POLYGON_STIPPLE, false}, {GL_SCISSOR_TEST, false}, {GL_STENCIL_TEST, false},
    {GL_TEXTURE_1D, false}, {GL_TEXTURE_2D, false}, {GL_TEXTURE_GEN_Q, false}, {GL_TEXTURE_GEN_R, false},
    {GL_TEXTURE_GEN_S, false}, {GL_TEXTURE_GEN_T, false},
};
// Kept apart from the capabilities because glEnable and glDisable refuse these names, while
// glIsEnabled takes both kinds.
const std::vector<GLenum> gl11ClientArrays = {GL_COLOR_ARRAY,         GL_EDGE_FLAG_ARRAY, GL_INDEX_ARRAY,
                                              GL_NORMAL_ARRAY,        GL_TEXTURE_COORD_ARRAY, GL_VERTEX_ARRAY};
const std::vector<GLenum> gl11LightNames = {GL_LIGHT0,     GL_LIGHT0 + 1, GL_LIGHT0 + 2, GL_LIGHT0 + 3,
                                            GL_LIGHT0 + 4, GL_LIGHT0 + 5, GL_LIGHT0 + 6, GL_LIGHT0 + 7};
// The parameters of one number. glLightf takes these alone; glLightfv takes them and the vectors
// below, so its sweep joins the two lists.
const std::vector<GLenum> gl11LightScalars = {GL_SPOT_EXPONENT, GL_SPOT_CUTOFF, GL_CONSTANT_ATTENUATION,
                                              GL_LINEAR_ATTENUATION, GL_QUADRATIC_ATTENUATION};
const std::vector<GLenum> gl11LightVectors = {GL_AMBIENT, GL_DIFFUSE, GL_SPECULAR, GL_POSITION, GL_SPOT_DIRECTION};
const std::vector<GLenum> gl11Faces = {GL_FRONT, GL_BACK, GL_FRONT_AND_BACK};
// GL_SHININESS is not here, being a single number; the sweep of glMaterialfv adds it, and that of
// glMaterialf takes nothing else.
const std::vector<GLenum> gl11MaterialVectors = {GL_AMBIENT, GL_DIFFUSE, GL_SPECULAR, GL_EMISSION,
                                                 GL_AMBIENT_AND_DIFFUSE, GL_COLOR_INDEXES};
const std::vector<GLenum> gl11MatrixModes = {GL_MODELVIEW, GL_PROJECTION, GL_TEXTURE};
const std::vector<GLenum> gl11ShadeModels = {GL_FLAT, GL_SMOOTH};
const std::vector<GLenum> gl11Primitives = {GL_POINTS, GL_LINES, GL_LINE_LOOP, GL_LINE_STRIP, GL_TRIANGLES,
                                            GL_TRIANGLE_STRIP, GL_TRIANGLE_FAN, GL_QUADS, GL_QUAD_STRIP, GL_POLYGON};
const std::vector<GLenum> gl11IndexTypes = {GL_UNSIGNED_BYTE, GL_UNSIGNED_SHORT, GL_UNSIGNED_INT};
const std::vector<GLenum> gl11VertexTypes = {GL_SHORT, GL_INT, GL_FLOAT, GL_DOUBLE};  // and of texture coordinates
const std::vector<GLenum> gl11NormalTypes = {GL_BYTE, GL_SHORT, GL_INT, GL_FLOAT, GL_DOUBLE};

const GLfloat red[4] = {1, 0, 0, 1};
// At namespace scope, so that lambdas without captures can name it and the pointer handed to the
// layer outlives every draw.
const GLfloat triangleVertices[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};

// The state a refused call could change, set away from OpenGL's start wherever it can be: each
// matrix and which is current, the current colour, the lights, the material, a capability the layer keeps and does not
// draw, and the vertex array a draw reads.
void setKnownState()
{
    // Call this only after glLayerReset(). The texture and projection matrices are translated
    // without loading the identity first, so a second run on top of the first would leave the
    // texture matrix at z 6 and the projection at -10, not 3 and -5.
    glMatrixMode(GL_TEXTURE);
    glTranslatef(0, 0, 3);
    glMatrixMode(GL_PROJECTION);
    glTranslatef(0, 0, -5);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0, 0, -2);
    glColor4f(0.5f, 0.25f, 1, 1);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_FOG);
    // Dithering is the one capability that starts on, so turning it off is what sets it apart from
    // its start.
    glDisable(GL_DITHER);
    // Red here and in the material below, so that a refused call passing blue would show in the
    // uniforms if it took effect.
    glLightfv(GL_LIGHT0, GL_DIFFUSE, red);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, red);
    glMaterialf(GL_FRONT, GL_SHININESS, 10);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, triangleVertices);
    glMatrixMode(GL_PROJECTION);  // not the matrix OpenGL starts with
}

// All that can be seen of the layer's state: what glGetFloatv and glIsEnabled answer, and what a
// draw of the arrays as they are sends WebGL.
struct Observed {
    std::array<float, 16> modelview, projection, texture;
    // A float because glGetFloatv answers it. The enum values are small enough to be held exactly:
    // GL_PROJECTION, 0x1701, comes back as 5889.
    float matrixMode;
    std::array<float, 4> colour;
    std::vector<GLboolean> enabled;  // of each of OpenGL 1.1's capabilities, then client arrays
    // The whole block of uniforms the draw was made with, so a change to a light, the material or
    // a matrix shows here even where no query above asks for it.
    std::array<float, drawUniforms::size> uniforms;
    int depthTest;
    std::vector<std::array<float, 9>> triangles;

    // The floats are compared exactly, since unchanged state must give the very same values. A
    // field added to the struct must be added here, or a change in it goes unnoticed, and in
    // differences(), or the failure message does not name it.
    bool operator==(const Observed& o) const
    {
        return modelview == o.modelview && projection == o.projection && texture == o.texture &&
               matrixMode == o.matrixMode && colour == o.colour && enabled == o.enabled &&
               uniforms == o.uniforms && depthTest == o.depthTest && triangles == o.triangles;
    }
};

// What differs of two observations, in words.
std::string differences(const Observed& a, const Observed& b)
{
    std::string d;
    // Adds the word only when the two sides differ, so equal observations give an empty string.
    const auto note = [&](bool same, const char* what) { d += same ? "" : std::string(what) + " "; };
    note(a.modelview == b.modelview, "model-view");
    note(a.projection == b.projection, "projection");
    note(a.texture == b.texture, "texture-matrix");
    note(a.matrixMode == b.matrixMode, "matrix-mode");
    note(a.colour == b.colour, "current-colour");
    // The number is the place in the order observe() asks: the 60 capabilities of gl11Capabilities
    // from 0, then the 6 client arrays from 60. So enable#12 is GL_DEPTH_TEST, and enable#65 is
    // GL_VERTEX_ARRAY.
    for (std::size_t i = 0; i < a.enabled.size() && i < b.enabled.size(); ++i)
        if (a.enabled[i] != b.enabled[i])
            d += "enable#" + std::to_string(i) + " ";
    note(a.uniforms == b.uniforms, "draw-uniforms");
    note(a.depthTest == b.depthTest, "depth-test");
    note(a.triangles == b.triangles, "triangles");
    return d;
}

// Looking is not free of effects: it draws and swaps, so it adds to the record of WebGL calls and
// leaves its own draw as the only one in webgl.draws. Callers count calls after the first
// observation and before the second, and read any expected error beforehand.
Observed observe()
{
    // Zeroed, so that if no draw arrives the uniforms and the depth test hold 0 and not stray
    // values.
    Observed o{};
    glGetFloatv(GL_MODELVIEW_MATRIX, o.modelview.data());
    glGetFloatv(GL_PROJECTION_MATRIX, o.projection.data());
    glGetFloatv(GL_TEXTURE_MATRIX, o.texture.data());
    glGetFloatv(GL_MATRIX_MODE, &o.matrixMode);
    glGetFloatv(GL_CURRENT_COLOR, o.colour.data());
    for (const Capability& c : gl11Capabilities)
        o.enabled.push_back(glIsEnabled(c.name));
    for (const GLenum array : gl11ClientArrays)
        o.enabled.push_back(glIsEnabled(array));
    // The draws recorded so far are dropped, so that the one counted below is the draw made here.
    // Anything still waiting in a batch would be sent by the same swap, which is why callers swap
    // before observing again.
    webgl.draws.clear();
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glutSwapBuffers();
    // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and this
    // function must return one; hence the check for an empty list that follows.
    EXPECT_EQ(webgl.draws.size(), 1u) << "the observing draw";
    if (!webgl.draws.empty()) {
        o.uniforms = webgl.draws[0].uniforms;
        o.depthTest = webgl.draws[0].depthTest;
    }
    o.triangles = trianglesDrawn();
    // OpenGL keeps an error until it is read, so this one read covers all the queries and the
    // draw, and would also show an error a caller left unread.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "while observing";
    return o;
}

bool listed(const std::vector<GLenum>& names, GLenum name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Every value of a name up to 0x10000, where all of OpenGL 1.1's lie, and a few far past.
std::vector<GLenum> everyName()
{
    std::vector<GLenum> names;
    // The end is included: 65,537 names here, and 65,540 with the three below.
    for (GLenum name = 0; name <= 0x10000; ++name)
        names.push_back(name);
    // The greatest signed 32-bit number, the top bit alone and all bits set: values that would
    // show a name being handled as signed or cut to 16 bits. Cut so, 0x80000000 would become 0.
    names.insert(names.end(), {0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu});
    return names;
}

// A call of one name, the rest of its arguments as OpenGL takes them: which of its names is
// swept, those OpenGL 1.1 takes there, and the error of any other; and of those OpenGL takes, the
// layer's one refusal: it reads arrays of floats alone, and answers GL_INVALID_ENUM for the other
// types of vertices and normals, whose values it cannot draw.
struct Sweep {
    const char* what;
    void (*call)(GLenum);
    // Used both ways: the test of refusals skips these names, and the test of acceptance calls
    // with each of them.
    std::vector<GLenum> takes;
    GLenum error;
    // Each must be in takes as well, since the acceptance test looks here only for names it finds
    // there. Left out of an entry, it is empty: the layer refuses none.
    std::vector<GLenum> layerRefuses = {};
};

std::vector<GLenum> capabilityNames()
{
    std::vector<GLenum> names;
    for (const Capability& c : gl11Capabilities)
        names.push_back(c.name);
    return names;
}

// What glIsEnabled takes: the capabilities and the client arrays.
std::vector<GLenum> enableNames()
{
    std::vector<GLenum> names = capabilityNames();
    names.insert(names.end(), gl11ClientArrays.begin(), gl11ClientArrays.end());
    return names;
}

// Four numbers suffice for the longest parameter. Where a parameter is a single number only the
// first is read, and 0.5 lies within 0 to 128 for a shininess or spot exponent, within 0 to 90 for
// a cutoff, and is not negative for an attenuation.
const GLfloat inRange[4] = {0.5f, 0.5f, 0.5f, 1};  // in the range of every parameter

// The lists are copied in when the program starts, and objects of one source file are initialised
// in the order they are defined, so the gl11 vectors must stay above this table. The entry for
// glIsEnabled also checks the answer itself: a name outside its list must give GL_FALSE.
const Sweep sweeps[] = {
    {"glEnable", [](GLenum n) { glEnable(n); }, capabilityNames(), GL_INVALID_ENUM},
    {"glDisable", [](GLenum n) { glDisable(n); }, capabilityNames(), GL_INVALID_ENUM},
    {"glIsEnabled", [](GLenum n) { EXPECT_TRUE(glIsEnabled(n) == GL_FALSE || listed(enableNames(), n)) << n; },
     enableNames(), GL_INVALID_ENUM},
    {"glEnableClientState", [](GLenum n) { glEnableClientState(n); }, gl11ClientArrays, GL_INVALID_ENUM},
    {"glDisableClientState", [](GLenum n) { glDisableClientState(n); }, gl11ClientArrays, GL_INVALID_ENUM},
    {"glLightfv's light", [](GLenum n) { glLightfv(n, GL_DIFFUSE, inRange); }, gl11LightNames, GL_INVALID_ENUM},
    {"glLightfv's parameter", [](GLenum n) { glLightfv(GL_LIGHT1, n, inRange); },
     [] { auto names = gl11LightVectors; names.insert(names.end(), gl11LightScalars.begin(), gl11LightScalars.end()); return names; }(),
     GL_INVALID_ENUM},
    {"glLightf's light", [](GLenum n) { glLightf(n, GL_SPOT_EXPONENT, 1); }, gl11LightNames, GL_INVALID_ENUM},
    {"glLightf's parameter", [](GLenum n) { glLightf(GL_LIGHT1, n, 1); }, gl11LightScalars, GL_INVALID_ENUM},
    {"glMaterialfv's face", [](GLenum n) { glMaterialfv(n, GL_SPECULAR, inRange); }, gl11Faces, GL_INVALID_ENUM},
    {"glMaterialfv's parameter", [](GLenum n) { glMaterialfv(GL_BACK, n, inRange); },
     [] { auto names = gl11MaterialVectors; names.push_back(GL_SHININESS); return names; }(), GL_INVALID_ENUM},
    {"glMaterialf's face", [](GLenum n) { glMaterialf(n, GL_SHININESS, 1); }, gl11Faces, GL_INVALID_ENUM},
    {"glMaterialf's parameter", [](GLenum n) { glMaterialf(GL_BACK, n, 1); }, {GL_SHININESS}, GL_INVALID_ENUM},
    {"glMatrixMode", [](GLenum n) { glMatrixMode(n); }, gl11MatrixModes, GL_INVALID_ENUM},
    {"glShadeModel", [](GLenum n) { glShadeModel(n); }, gl11ShadeModels, GL_INVALID_ENUM},
    {"glDrawArrays's primitive", [](GLenum n) { glDrawArrays(n, 0, 3); }, gl11Primitives, GL_INVALID_ENUM},
    {"glDrawElements's primitive", [](GLenum n) { static const GLubyte list[3] = {0, 1, 2}; glDrawElements(n, 3, GL_UNSIGNED_BYTE, list); },
     gl11Primitives, GL_INVALID_ENUM},
    {"glDrawElements's index type", [](GLenum n) { static const GLuint list[3] = {0, 1, 2}; glDrawElements(GL_TRIANGLES, 3, n, list); },
     gl11IndexTypes, GL_INVALID_ENUM},
    {"glVertexPointer's type", [](GLenum n) { glVertexPointer(3, n, 0, triangleVertices); }, gl11VertexTypes, GL_INVALID_ENUM,
     {GL_SHORT, GL_INT, GL_DOUBLE}},
    {"glNormalPointer's type", [](GLenum n) { glNormalPointer(n, 0, triangleVertices); }, gl11NormalTypes, GL_INVALID_ENUM,
     {GL_BYTE, GL_SHORT, GL_INT, GL_DOUBLE}},
    {"glTexCoordPointer's type", [](GLenum n) { glTexCoordPointer(2, n, 0, triangleVertices); }, gl11VertexTypes, GL_INVALID_ENUM},
};

// The state is observed once before and once after all the names of a sweep, not around each,
// which would mean a draw and dozens of queries for each of some 65,000 names. A change made by
// one of them is still there at the end, unless a later one undoes it.
TEST_F(LayerTest, EveryNameOpenGL11RefusesIsRefusedWithItsErrorAndChangesNothing)
{
    const std::vector<GLenum> names = everyName();
    for (const Sweep& sweep : sweeps) {
        SCOPED_TRACE(sweep.what);
        // The reset comes first because setKnownState() builds on the starting matrices; the
        // record is emptied so that nothing of the sweep before is counted.
        glLayerReset();
        webgl = {};
        setKnownState();
        const Observed before = observe();
        // Taken after observe(), whose own draw is in the record by now.
        const auto calls = webgl.calls.size();
        std::vector<std::string> wrong;
        for (const GLenum name : names) {
            if (listed(sweep.takes, name))
                continue;
            sweep.call(name);
            // Read after every name: OpenGL holds the first error until it is read, so without
            // this one name's error would stand in for that of the names after it.
            const GLenum error = glGetError();
            // Only the first five are kept, so a sweep that fails throughout does not build tens
            // of thousands of strings. The number in the failure message therefore stops at 5.
            if (error != sweep.error && wrong.size() < 5)
                wrong.push_back("name " + std::to_string(name) + " gave " + std::to_string(error));
        }
        EXPECT_TRUE(wrong.empty()) << wrong.size() << " names, the first: " << (wrong.empty() ? "" : wrong[0]);
        // Sends whatever a refused draw might have left in the batch, which would otherwise not be
        // in the record when it is counted. A swap with nothing waiting adds no call.
        glutSwapBuffers();
        EXPECT_EQ(webgl.calls.size(), calls) << "a refused call reached WebGL";
        const Observed after = observe();
        EXPECT_TRUE(after == before) << "changed: " << differences(before, after);
    }
}

TEST_F(LayerTest, EveryNameOpenGL11TakesIsTakenWithoutAnError)
{
    for (const Sweep& sweep : sweeps) {
        SCOPED_TRACE(sweep.what);
        for (const GLenum name : sweep.takes) {
            SCOPED_TRACE(name);
            // Reset for each name, since a call that is taken does change state: glMatrixMode, for
            // one, would leave another matrix current for the next.
            glLayerReset();
            webgl = {};
            setKnownState();
            sweep.call(name);
            // For the type of glVertexPointer, GL_FLOAT must give no error, while GL_SHORT, which
            // OpenGL takes and the layer does not, must give GL_INVALID_ENUM.
            EXPECT_EQ(glGetError(), static_cast<GLenum>(listed(sweep.layerRefuses, name) ? GL_INVALID_ENUM : GL_NO_ERROR));
        }
    }
    // Each capability and client array starts as OpenGL starts it, and is on once enabled and off
    // once disabled, as glIsEnabled and glGetFloatv answer.
    glLayerReset();
    std::vector<std::pair<GLenum, bool>> all;
    for (const Capability& c : gl11Capabilities)
        all.push_back({c.name, c.initially});
    for (const GLenum array : gl11ClientArrays)
        all.push_back({array, false});
    for (const auto& [name, initially] : all) {
        SCOPED_TRACE(name);
        const bool isArray = listed(gl11ClientArrays, name);
        // Neither 0 nor 1, so a glGetFloatv that wrote nothing would fail the comparison below.
        GLfloat asFloat = -1;
        glGetFloatv(name, &asFloat);
        EXPECT_EQ(glIsEnabled(name), initially ? GL_TRUE : GL_FALSE);
        EXPECT_EQ(asFloat, initially ? 1 : 0);
        // The two kinds are switched by different calls, and each call refuses the other's names.
        isArray ? glEnableClientState(name) : glEnable(name);
        glGetFloatv(name, &asFloat);
        EXPECT_EQ(glIsEnabled(name), GL_TRUE);
        EXPECT_EQ(asFloat, 1);
        isArray ? glDisableClientState(name) : glDisable(name);
        EXPECT_EQ(glIsEnabled(name), GL_FALSE);
        // One read serves for all the calls of this round, as an error from any of them would
        // still be waiting.
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

// A call OpenGL refuses, the error it records, and a look at the state it must leave as it was.
struct Refused {
    const char* what;
    void (*call)();
    GLenum error;
};

// Unlike the red that setKnownState() gives light 0 and the front material, so a colour taken by
// mistake can be told from the one that was there.
const GLfloat blue[4] = {0, 0, 1, 1};

// Every entry is called several times, from the known state and after other entries, and must fail
// alike each time. glPopMatrix underflows because setKnownState() pushes nothing. Where a limit is
// tested with nextafter, the value is the very next float: just above 128 is about 128.000015,
// while 128 itself is taken, as EachParameterIsTakenAtTheEndsOfItsRange checks.
const Refused refusedCalls[] = {
    {"glMatrixMode of a matrix OpenGL 1.1 has not", [] { glMatrixMode(GL_COLOR); }, GL_INVALID_ENUM},
    {"glPopMatrix of the last matrix", [] { glPopMatrix(); }, GL_STACK_UNDERFLOW},
    {"glMaterialf of a shininess past 128", [] { glMaterialf(GL_FRONT, GL_SHININESS, std::nextafter(128.0f, 200.0f)); },
     GL_INVALID_VALUE},
    {"glMaterialf of a shininess below 0", [] { glMaterialf(GL_FRONT, GL_SHININESS, std::nextafter(0.0f, -1.0f)); },
     GL_INVALID_VALUE},
    {"glMaterialfv of both faces and a shininess past 128", [] { static const GLfloat past[1] = {129}; glMaterialfv(GL_FRONT_AND_BACK, GL_SHININESS, past); },
     GL_INVALID_VALUE},
    {"glMaterialfv of no face", [] { glMaterialfv(GL_LEFT, GL_DIFFUSE, blue); }, GL_INVALID_ENUM},
    {"glMaterialfv of no part of a material", [] { glMaterialfv(GL_FRONT, GL_POSITION, blue); }, GL_INVALID_ENUM},
    {"glMaterialfv of both faces and a light's part", [] { glMaterialfv(GL_FRONT_AND_BACK, GL_SPOT_DIRECTION, blue); },
     GL_INVALID_ENUM},
    {"glMaterialf of a colour", [] { glMaterialf(GL_FRONT, GL_DIFFUSE, 0); }, GL_INVALID_ENUM},
    {"glLightfv of a light past the last", [] { glLightfv(GL_LIGHT0 + 8, GL_DIFFUSE, blue); }, GL_INVALID_ENUM},
    {"glLightfv of a material's part", [] { glLightfv(GL_LIGHT0, GL_EMISSION, blue); }, GL_INVALID_ENUM},
    {"glLightfv of a shininess", [] { glLightfv(GL_LIGHT0, GL_SHININESS, blue); }, GL_INVALID_ENUM},
    {"glLightf of a colour", [] { glLightf(GL_LIGHT0, GL_DIFFUSE, 0); }, GL_INVALID_ENUM},
    {"glLightf of a position", [] { glLightf(GL_LIGHT0, GL_POSITION, 0); }, GL_INVALID_ENUM},
    {"glLightf of a spot exponent past 128", [] { glLightf(GL_LIGHT0, GL_SPOT_EXPONENT, 128.5f); }, GL_INVALID_VALUE},
    {"glLightf of a spot cutoff past 90, not 180", [] { glLightf(GL_LIGHT0, GL_SPOT_CUTOFF, 90.5f); }, GL_INVALID_VALUE},
    {"glLightf of a negative spot cutoff", [] { glLightf(GL_LIGHT0, GL_SPOT_CUTOFF, -1); }, GL_INVALID_VALUE},
    {"glLightfv of a negative attenuation", [] { static const GLfloat less[1] = {-0.5f}; glLightfv(GL_LIGHT0, GL_LINEAR_ATTENUATION, less); },
     GL_INVALID_VALUE},
    {"glEnable of a light past the last", [] { glEnable(GL_LIGHT0 + 8); }, GL_INVALID_ENUM},
    {"glEnable of a client array", [] { glEnable(GL_NORMAL_ARRAY); }, GL_INVALID_ENUM},
    {"glDisable of no capability", [] { glDisable(GL_FRONT); }, GL_INVALID_ENUM},
    {"glDisable of a clip plane past the sixth", [] { glDisable(GL_CLIP_PLANE0 + 6); }, GL_INVALID_ENUM},
    {"glIsEnabled of no capability", [] { glIsEnabled(GL_TRIANGLES); }, GL_INVALID_ENUM},
    {"glEnableClientState of a capability", [] { glEnableClientState(GL_LIGHTING); }, GL_INVALID_ENUM},
    {"glDisableClientState of no array", [] { glDisableClientState(GL_DEPTH_TEST); }, GL_INVALID_ENUM},
    {"glShadeModel of no shading", [] { glShadeModel(GL_FRONT); }, GL_INVALID_ENUM},
    {"glClear of a bit of no buffer", [] { glClear(GL_COLOR_BUFFER_BIT | 0x00000001); }, GL_INVALID_VALUE},
    {"glClear of the top bit", [] { glClear(0x80000000u); }, GL_INVALID_VALUE},
    {"glTexCoordPointer of bytes", [] { glTexCoordPointer(2, GL_UNSIGNED_BYTE, 0, triangleVertices); }, GL_INVALID_ENUM},
    {"glTexCoordPointer of five coordinates", [] { glTexCoordPointer(5, GL_FLOAT, 0, triangleVertices); }, GL_INVALID_VALUE},
    {"glVertexPointer of one coordinate", [] { static const GLfloat far[9] = {9, 9, 9}; glVertexPointer(1, GL_FLOAT, 0, far); },
     GL_INVALID_VALUE},
    {"glDrawArrays of a negative count", [] { glDrawArrays(GL_TRIANGLES, 0, -3); }, GL_INVALID_VALUE},
    {"glDrawArrays of no primitive", [] { glDrawArrays(GL_POLYGON + 1, 0, 3); }, GL_INVALID_ENUM},
    {"glDrawElements of a negative count", [] { static const GLushort list[3] = {0, 1, 2}; glDrawElements(GL_TRIANGLES, -3, GL_UNSIGNED_SHORT, list); },
     GL_INVALID_VALUE},
    {"glDrawElements of float indices", [] { static const GLfloat list[3] = {0, 1, 2}; glDrawElements(GL_TRIANGLES, 3, GL_FLOAT, list); },
     GL_INVALID_ENUM},
    {"glDrawElements of signed bytes", [] { static const GLbyte list[3] = {0, 1, 2}; glDrawElements(GL_TRIANGLES, 3, GL_BYTE, list); },
     GL_INVALID_ENUM},
    {"glViewport of a negative width", [] { glViewport(0, 0, -1, 10); }, GL_INVALID_VALUE},
    {"glViewport of a negative height", [] { glViewport(0, 0, 10, -1); }, GL_INVALID_VALUE},
    {"glGetFloatv of a light past the last", [] { GLfloat values[16]; glGetFloatv(GL_LIGHT0 + 8, values); }, GL_INVALID_ENUM},
    {"glGetFloatv of no state", [] { GLfloat values[16]; glGetFloatv(GL_FRONT, values); }, GL_INVALID_ENUM},
};

// From the known state, observed: two draws of the triangle, the call given between them, ended
// by a swap; what WebGL was sent of them, in order.
std::vector<std::string> twoDrawsAround(void (*between)())
{
    glLayerReset();
    webgl = {};
    setKnownState();
    // The result is not needed; the draw is. It sends WebGL what the known state changed, so that
    // the two draws below start from the same point in every run and their lists of calls can be
    // compared.
    observe();
    webgl.calls.clear();
    glDrawArrays(GL_TRIANGLES, 0, 3);
    if (between)
        between();
    // With nothing between, this draw joins the batch of the one before; a call that ended the
    // batch would make the list longer.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glutSwapBuffers();
    return webgl.calls;
}

// Each refused call is tried in two places: alone between two observations, where a change of
// state would show, and between two draws, where ending the batch would show although the state
// stayed the same.
TEST_F(LayerTest, ARefusedCallRecordsItsErrorOnceAndChangesNothing)
{
    const std::vector<std::string> unbroken = twoDrawsAround(nullptr);  // one batch of both
    for (const Refused& r : refusedCalls) {
        SCOPED_TRACE(r.what);
        glLayerReset();
        webgl = {};
        setKnownState();
        const Observed before = observe();
        ASSERT_EQ(webgl.draws.size(), 1u);
        // The geometry the draw used. The same id after the refused call means that the layer
        // still draws from the same geometry and has not replaced it.
        const int geometry = webgl.draws[0].id;
        const auto calls = webgl.calls.size();

        r.call();
        // Read before the second observation, which expects no error to be waiting.
        EXPECT_EQ(glGetError(), r.error);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "reported more than once";
        glutSwapBuffers();
        EXPECT_EQ(webgl.calls.size(), calls) << "the refused call reached WebGL";

        // The next draw is the one before, in every uniform, from the same triangle and geometry;
        // every matrix, the colour and every capability are as they were.
        const Observed after = observe();
        EXPECT_TRUE(after == before) << "changed: " << differences(before, after);
        // ASSERT, since the next line reads the first draw and there must be one.
        ASSERT_EQ(webgl.draws.size(), 1u);
        EXPECT_EQ(webgl.draws[0].id, geometry);

        // Between two draws of one batch, a refused call ends no batch either.
        EXPECT_EQ(twoDrawsAround(r.call), unbroken) << "the refused call ended the batch of draws around it";
    }
}

TEST_F(LayerTest, AGetFloatvOpenGLRefusesWritesNothing)
{
    // GL_MODELVIEW is a matrix mode, not the query GL_MODELVIEW_MATRIX, and GL_AMBIENT is a part
    // of a light: names OpenGL has, but no state to ask for. The braces give every item the same
    // type, which a loop over a bare list needs.
    for (const GLenum name : {GLenum{0}, GLenum{GL_FRONT}, GLenum{GL_AMBIENT}, GLenum{GL_MODELVIEW}, GLenum{GL_LIGHT0 + 8},
                              GLenum{GL_TRIANGLES}, GLenum{0xFFFFFFFFu}}) {
        SCOPED_TRACE(name);
        // Sixteen floats, as many as a matrix query writes, so that an answer of any of the
        // layer's sizes would land inside the array and be seen.
        std::array<GLfloat, 16> values;
        values.fill(-7);
        glGetFloatv(name, values.data());
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_INVALID_ENUM));
        for (const GLfloat v : values)
            EXPECT_EQ(v, -7);
    }
}

TEST_F(LayerTest, OfTwoFailedCallsTheFirstsErrorIsReportedAndThenNone)
{
    // OpenGL records no other error until glGetError is called; a call that succeeds between
    // them clears nothing.
    for (const Refused& first : refusedCalls)
        for (const Refused& second : refusedCalls) {
            // With equal errors the query could not tell which of the two calls it reports, so
            // such pairs are left out.
            if (first.error == second.error)
                continue;
            SCOPED_TRACE(std::string(first.what) + ", then " + second.what);
            glLayerReset();
            webgl = {};
            setKnownState();
            first.call();
            // The call that succeeds between the two. It acts on the projection matrix, which
            // setKnownState() leaves current.
            glLoadIdentity();
            second.call();
            EXPECT_EQ(glGetError(), first.error);
            // No error here shows that the second call's was dropped, not queued. With
            // glMatrixMode(GL_COLOR) first and glPopMatrix second, the reads give GL_INVALID_ENUM,
            // then GL_NO_ERROR, and after the repeated call GL_STACK_UNDERFLOW.
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
            second.call();
            EXPECT_EQ(glGetError(), second.error) << "a new error after the query";
        }
}

TEST_F(LayerTest, EachParameterIsTakenAtTheEndsOfItsRange)
{
    // Each case changes one thing in the known state and looks at the draw that follows. The last
    // light makes a count of 2 because light 0 is already on.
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
              // The first vertex was given as (0, 0), so its four floats of position must be 0, 0,
              // 0, 1.
              EXPECT_EQ(std::vector<float>(u.vertices.begin(), u.vertices.begin() + 4), (std::vector<float>{0, 0, 0, 1})); }},
        {"positions of 4 coordinates", [] { static const GLfloat whole[12] = {0, 0, 0, 2, 1, 0, 0, 2, 0, 1, 0, 2}; glVertexPointer(4, GL_FLOAT, 0, whole); },
         [] { const Upload& u = webgl.resident.at(webgl.draws.back().id);
              // The w of the second vertex: past the floats of the first, then three into the
              // position. It was given as 2, so a default of 1 put in its place would show.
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
        // Most of these calls send nothing themselves; their effect is seen in the uniforms or
        // vertices of a draw, and the swap sends that draw.
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glutSwapBuffers();
        // The checks read the last draw, so one must exist. It does even for the viewport of no
        // width, which does not stop the draw from being sent.
        ASSERT_FALSE(webgl.draws.empty());
        c.check();
    }
    // A draw of no vertices, and one of points, draws nothing and is no error.
    glLayerReset();
    // The record must be empty here, and observe() must not be called, since its triangle would be
    // counted among those drawn below.
    webgl = {};
    setKnownState();
    glDrawArrays(GL_TRIANGLES, 0, 0);
    glDrawArrays(GL_POINTS, 0, 3);
    glutSwapBuffers();
    // Read once after both draws: an error from either would still be waiting.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_TRUE(trianglesDrawn().empty());
}

}  // namespace
