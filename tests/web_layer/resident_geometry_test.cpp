// What the layer draws from the geometry resident in WebGL (web/geometry_cache.cpp, as the layer
// uses it): the same contents drawn again from what is resident, every bit of every vertex a draw
// uses making another geometry and nothing else doing so, and the budget it keeps.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "web/shader_layout.h"

#include "tests/web_layer/layer_fixture.h"

namespace {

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

// ---- What makes two batches the same geometry -------------------------------------------------

// The rule the cache keeps: a batch is drawn by a resident geometry exactly when the geometry's
// draws are the batch's, in order, no more and no fewer, each of the same primitive, the same
// kind of indices (a range from the same first vertex, or a list of the same width holding the
// same indices) and the same count; and when every vertex those draws read is bit for bit the
// same: its position, of as many coordinates, and its normal, or none given. Nothing else makes
// two batches differ: not where the arrays lie in memory, nor their stride, nor a vertex no draw
// reads.

// A batch as a program draws it: its arrays, and its draws, each a primitive with a list of
// indices of one width, or a range.
struct Batch {
    bool normals = true;
    bool packed = false;              // the three coordinates read packed, not 4 floats apart
    std::vector<GLfloat> positions;   // 4 floats a vertex, of which the draws read the first few
    std::vector<GLfloat> normalData;  // 3 a vertex
    struct Draw {
        GLenum mode, type;  // type 0 for a range
        std::vector<GLuint> indices;  // of the list, in its type's width; for a range, {first, count}
    };
    std::vector<Draw> draws;

    // Vertices 0 to n - 1, no two alike.
    explicit Batch(int n)
    {
        for (int i = 0; i < n; ++i)
            for (int k = 0; k < 4; ++k)
                positions.push_back(static_cast<float>(i) + 0.25f * static_cast<float>(k));
        for (int i = 0; i < n; ++i)
            normalData.insert(normalData.end(), {0, static_cast<float>(i % 3) * 0.5f, 1});
    }

    // Draws it from copies in new memory, each position read as `readAs` coordinates, ended by a
    // swap: the geometry that drew it.
    int draw(int readAs) const
    {
        std::vector<GLfloat> p = positions;
        if (packed) {
            p.clear();
            for (std::size_t i = 0; i < positions.size(); i += 4)
                p.insert(p.end(), positions.begin() + static_cast<std::ptrdiff_t>(i),
                         positions.begin() + static_cast<std::ptrdiff_t>(i + 3));
        }
        const std::vector<GLfloat> n = normalData;
        std::vector<GLubyte> bytes;
        std::vector<GLushort> shorts;
        std::vector<GLuint> ints;
        glEnableClientState(GL_VERTEX_ARRAY);
        if (normals)
            glEnableClientState(GL_NORMAL_ARRAY);
        glVertexPointer(readAs, GL_FLOAT, packed ? 0 : 4 * sizeof(GLfloat), p.data());
        glNormalPointer(GL_FLOAT, 0, n.data());
        for (const Draw& d : draws) {
            if (d.type == 0) {
                glDrawArrays(d.mode, static_cast<GLint>(d.indices[0]), static_cast<GLsizei>(d.indices[1]));
                continue;
            }
            const auto count = static_cast<GLsizei>(d.indices.size());
            bytes.assign(d.indices.begin(), d.indices.end());
            shorts.assign(d.indices.begin(), d.indices.end());
            ints.assign(d.indices.begin(), d.indices.end());
            glDrawElements(d.mode, count, d.type,
                           d.type == GL_UNSIGNED_BYTE ? static_cast<const void*>(bytes.data())
                           : d.type == GL_UNSIGNED_SHORT ? static_cast<const void*>(shorts.data())
                                                         : static_cast<const void*>(ints.data()));
        }
        glDisableClientState(GL_VERTEX_ARRAY);
        glDisableClientState(GL_NORMAL_ARRAY);
        glutSwapBuffers();
        return webgl.draws.empty() ? 0 : webgl.draws.back().id;
    }
};

TEST_F(LayerTest, ABatchIsTheSameGeometryOnlyWithTheSameDrawsReadingTheSameVertices)
{
    // Two draws: a strip of a list of shorts, then a range of three from vertex 6; 1,300 vertices,
    // so that a list of shorts can name what a list of bytes' bytes name.
    Batch reference(1300);
    reference.draws = {{GL_TRIANGLE_STRIP, GL_UNSIGNED_SHORT, {0, 1, 2, 3, 4, 5}}, {GL_TRIANGLES, 0, {6, 3}}};
    const int readAs = 3;
    struct Case {
        const char* what;
        std::function<void(Batch&, int&)> change;  // of the batch, and of the coordinates read
        bool same;
    } cases[] = {
        {"the same again, from new memory", [](Batch&, int&) {}, true},
        {"the same vertices packed, with another stride", [](Batch& b, int&) { b.packed = true; }, true},
        {"a vertex no draw reads moved", [](Batch& b, int&) { b.positions[9 * 4] += 1; }, true},
        {"a coordinate the draws do not read (the fourth of three) changed", [](Batch& b, int&) { b.positions[4 * 4 + 3] += 1; }, true},
        {"the first draw a fan", [](Batch& b, int&) { b.draws[0].mode = GL_TRIANGLE_FAN; }, false},
        {"the second draw a fan", [](Batch& b, int&) { b.draws[1].mode = GL_TRIANGLE_FAN; }, false},
        {"the first draw's list in ints", [](Batch& b, int&) { b.draws[0].type = GL_UNSIGNED_INT; }, false},
        {"the first draw's list one index shorter", [](Batch& b, int&) { b.draws[0].indices.pop_back(); }, false},
        {"the first draw's list another", [](Batch& b, int&) { std::swap(b.draws[0].indices[4], b.draws[0].indices[5]); }, false},
        {"the second draw from vertex 7", [](Batch& b, int&) { b.draws[1].indices[0] = 7; }, false},
        {"the second draw of six", [](Batch& b, int&) { b.draws[1].indices[1] = 6; }, false},
        {"a position of the first draw a bit off", [](Batch& b, int&) { b.positions[2 * 4 + 1] = std::nextafter(b.positions[2 * 4 + 1], 0.0f); }, false},
        {"a position of the second draw a bit off", [](Batch& b, int&) { b.positions[8 * 4 + 2] = std::nextafter(b.positions[8 * 4 + 2], 0.0f); }, false},
        {"a normal of the second draw a bit off", [](Batch& b, int&) { b.normalData[7 * 3] = std::nextafter(0.0f, 1.0f); }, false},
        {"no normals", [](Batch& b, int&) { b.normals = false; }, false},
        {"positions read as two coordinates", [](Batch&, int& as) { as = 2; }, false},
        {"positions read as four coordinates", [](Batch&, int& as) { as = 4; }, false},
        {"the first draw alone", [](Batch& b, int&) { b.draws.pop_back(); }, false},
        {"a draw more", [](Batch& b, int&) { b.draws.push_back({GL_TRIANGLES, 0, {9, 3}}); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Batch changed = reference;
        int as = readAs;
        c.change(changed, as);
        // What the changed batch draws on its own, in a layer that holds nothing.
        glLayerReset();
        webgl = {};
        changed.draw(as);
        const auto alone = trianglesDrawn();
        // Drawn after the reference, in one layer: from the reference's geometry or a new one.
        glLayerReset();
        webgl = {};
        const int first = reference.draw(readAs);
        webgl.draws.clear();
        const int drawn = changed.draw(as);
        EXPECT_EQ(drawn == first, c.same);
        EXPECT_EQ(webgl.uploads.size(), c.same ? 1u : 2u);
        EXPECT_TRUE(trianglesDrawn() == alone) << "not the triangles it draws alone";
    }
    // A list of shorts whose bytes are those of a list of bytes names other vertices: bytes 0 to
    // 5 are the shorts 0x100, 0x302 and 0x504 (little-endian, as WebAssembly is).
    glLayerReset();
    webgl = {};
    Batch bytes = reference, shorts = reference;
    bytes.draws = {{GL_TRIANGLE_STRIP, GL_UNSIGNED_BYTE, {0, 1, 2, 3, 4, 5}}};
    shorts.draws = {{GL_TRIANGLE_STRIP, GL_UNSIGNED_SHORT, {0x100, 0x302, 0x504, 6, 7, 8}}};
    const int fromBytes = bytes.draw(readAs);
    webgl.draws.clear();
    EXPECT_NE(shorts.draw(readAs), fromBytes);
    const auto triangles = trianglesDrawn();
    ASSERT_EQ(triangles.size(), 4u);
    EXPECT_EQ(triangles[0][0], 256) << "the first triangle's first vertex is vertex 256";
}

}  // namespace
