// The page's geometry cache (web/geometry_cache.cpp) alone, on a cache made afresh for each test:
// which resident geometry draws a batch, the width of the indices it uploads, the order it evicts
// in, and a geometry uploaded again after a lost context. WebGL is the recording stand-in.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "tests/web_layer/webgl_stand_in.h"
#include "web/geometry_cache.h"

namespace {

// Positions and normals of `count` vertices, laid out as the arrays of a program.
struct Arrays {
    std::vector<GLfloat> positions, normals;

    explicit Arrays(int count, float shift = 0)
    {
        for (int i = 0; i < count; ++i) {
            positions.insert(positions.end(), {static_cast<float>(i) + shift, static_cast<float>(i % 7), 1});
            normals.insert(normals.end(), {0, static_cast<float>(i % 2), 1});
        }
    }
    VertexArray positionArray() const { return {true, 3, 0, positions.data()}; }
    VertexArray normalArray(bool enabled = true) const { return {enabled, 3, 0, normals.data()}; }
};

class CacheTest : public ::testing::Test {
protected:
    void SetUp() override { webgl = {}; }

    GeometryCache cache;

    // One batch of the draws given, flushed: the geometry that draws it.
    int batch(const Arrays& arrays, const std::vector<std::pair<GLenum, Indices>>& draws, bool normals = true)
    {
        for (const auto& [mode, indices] : draws)
            EXPECT_EQ(cacheAddDraw(cache, mode, indices, arrays.positionArray(), arrays.normalArray(normals)), 0);
        return cacheFlush(cache);
    }
};

const GLushort strip[] = {0, 1, 2, 3, 4, 5};
const GLushort otherStrip[] = {0, 1, 2, 3, 5, 4};

TEST_F(CacheTest, ABatchIsDrawnByTheResidentGeometryOfTheSameDrawsAndVerticesAndNoOther)
{
    const Arrays arrays(6);
    const int first = batch(arrays, {{GL_TRIANGLE_STRIP, {GL_UNSIGNED_SHORT, strip, 0, 6}}});
    ASSERT_NE(first, 0);
    ASSERT_EQ(webgl.uploads.size(), 1u);
    struct Case {
        const char* what;
        std::function<int()> draw;
        bool same;
    } cases[] = {
        {"the same, from other memory", [&] { const Arrays again(6); const std::vector<GLushort> list(strip, strip + 6);
                                              return batch(again, {{GL_TRIANGLE_STRIP, {GL_UNSIGNED_SHORT, list.data(), 0, 6}}}); }, true},
        {"the same vertices as a range", [&] { return batch(arrays, {{GL_TRIANGLE_STRIP, {0, nullptr, 0, 6}}}); }, false},
        {"another mode", [&] { return batch(arrays, {{GL_TRIANGLE_FAN, {GL_UNSIGNED_SHORT, strip, 0, 6}}}); }, false},
        {"other indices", [&] { return batch(arrays, {{GL_TRIANGLE_STRIP, {GL_UNSIGNED_SHORT, otherStrip, 0, 6}}}); }, false},
        {"fewer indices", [&] { return batch(arrays, {{GL_TRIANGLE_STRIP, {GL_UNSIGNED_SHORT, strip, 0, 5}}}); }, false},
        {"the same indices in bytes", [&] { static const GLubyte bytes[] = {0, 1, 2, 3, 4, 5};
                                            return batch(arrays, {{GL_TRIANGLE_STRIP, {GL_UNSIGNED_BYTE, bytes, 0, 6}}}); }, false},
        {"one position a bit off", [&] { Arrays off(6); off.positions[7] = std::nextafter(off.positions[7], 9.0f);
                                         return batch(off, {{GL_TRIANGLE_STRIP, {GL_UNSIGNED_SHORT, strip, 0, 6}}}); }, false},
        {"one normal a bit off", [&] { Arrays off(6); off.normals[17] = std::nextafter(off.normals[17], 9.0f);
                                       return batch(off, {{GL_TRIANGLE_STRIP, {GL_UNSIGNED_SHORT, strip, 0, 6}}}); }, false},
        {"no normals", [&] { return batch(arrays, {{GL_TRIANGLE_STRIP, {GL_UNSIGNED_SHORT, strip, 0, 6}}}, false); }, false},
        {"the same, then one draw more", [&] { return batch(arrays, {{GL_TRIANGLE_STRIP, {GL_UNSIGNED_SHORT, strip, 0, 6}},
                                                                      {GL_TRIANGLES, {0, nullptr, 0, 3}}}); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t uploads = webgl.uploads.size();
        const int drawn = c.draw();
        if (c.same) {
            EXPECT_EQ(drawn, first);
            EXPECT_EQ(webgl.uploads.size(), uploads);
        } else {
            EXPECT_NE(drawn, first);
            ASSERT_EQ(webgl.uploads.size(), uploads + 1);
            EXPECT_EQ(webgl.uploads.back().id, drawn);
        }
    }
    // What was not the same is resident too: drawn again, each is its own geometry once more.
    const std::size_t uploads = webgl.uploads.size();
    EXPECT_NE(batch(arrays, {{GL_TRIANGLE_FAN, {GL_UNSIGNED_SHORT, strip, 0, 6}}}), first);
    EXPECT_EQ(webgl.uploads.size(), uploads);
}

TEST_F(CacheTest, AVertexTheBatchKeepsChangedBetweenTwoDrawsFlushesTheBatchBeforeTheSecond)
{
    Arrays arrays(6);
    const Indices first{0, nullptr, 0, 3}, overlapping{0, nullptr, 2, 3}, apart{0, nullptr, 3, 3};
    EXPECT_EQ(cacheAddDraw(cache, GL_TRIANGLES, first, arrays.positionArray(), arrays.normalArray()), 0);
    arrays.positions[3 * 4] = 40;  // vertex 4, which the batch does not keep yet
    EXPECT_EQ(cacheAddDraw(cache, GL_TRIANGLES, apart, arrays.positionArray(), arrays.normalArray()), 0);
    EXPECT_TRUE(webgl.uploads.empty()) << "nothing is uploaded before the batch ends";
    arrays.positions[3 * 2] = 20;  // vertex 2, which the first draw used
    const int before = cacheAddDraw(cache, GL_TRIANGLES, overlapping, arrays.positionArray(), arrays.normalArray());
    ASSERT_NE(before, 0);
    ASSERT_EQ(webgl.uploads.size(), 1u);
    EXPECT_EQ(webgl.uploads[0].vertices[2 * vertexFormat::floatsPerVertex + vertexFormat::position], 2);
    EXPECT_EQ(webgl.uploads[0].vertices[4 * vertexFormat::floatsPerVertex + vertexFormat::position], 40);
    const int after = cacheFlush(cache);
    EXPECT_NE(after, before);
    ASSERT_EQ(webgl.uploads.size(), 2u);
    EXPECT_EQ(webgl.uploads[1].vertices[vertexFormat::position], 20) << "the second batch starts at vertex 2";
    EXPECT_EQ(cacheFlush(cache), 0) << "no batch open";
}

TEST_F(CacheTest, IndicesAre16BitsUpTo65536VerticesAnd32Beyond)
{
    for (const int count : {3, 65536, 65537}) {
        SCOPED_TRACE(count);
        const Arrays arrays(count, static_cast<float>(count));
        ASSERT_NE(batch(arrays, {{GL_TRIANGLE_STRIP, {0, nullptr, 0, count}}}), 0);
        ASSERT_FALSE(webgl.uploads.empty());
        const Upload& upload = webgl.uploads.back();
        EXPECT_EQ(upload.wide, count > 65536);
        ASSERT_EQ(upload.indices.size(), 3u * static_cast<unsigned>(count - 2));
        // The last triangle of a strip of an odd count is its last three vertices in order.
        const unsigned last = static_cast<unsigned>(count - 1);
        EXPECT_EQ(std::vector<unsigned>(upload.indices.end() - 3, upload.indices.end()),
                  (count % 2 ? std::vector<unsigned>{last - 2, last - 1, last}
                             : std::vector<unsigned>{last - 1, last - 2, last}));
    }
}

TEST_F(CacheTest, PastItsBudgetTheLeastRecentlyUsedAreEvictedAndNeverTheNewest)
{
    // A strip of n vertices with normals keeps 3 + 3 floats a vertex and 3 indices of 4 bytes
    // each of its n - 2 triangles: 36 n - 24 bytes. Four of 100 vertices keep 4 x 3,576 bytes.
    cache.budget = 3 * 3576;
    std::vector<int> ids;
    for (int version = 0; version < 3; ++version)
        ids.push_back(batch(Arrays(100, static_cast<float>(version)), {{GL_TRIANGLE_STRIP, {0, nullptr, 0, 100}}}));
    EXPECT_TRUE(cache.evicted.empty()) << "evicted within the budget";
    // The first used again: the second is now the least recently used.
    EXPECT_EQ(batch(Arrays(100, 0), {{GL_TRIANGLE_STRIP, {0, nullptr, 0, 100}}}), ids[0]);
    ids.push_back(batch(Arrays(100, 3), {{GL_TRIANGLE_STRIP, {0, nullptr, 0, 100}}}));
    EXPECT_EQ(cache.evicted, (std::vector<int>{ids[1]}));
    // One past the budget alone evicts every other, least recently used first (the third, the
    // first, the fourth), and stays until the next.
    cache.budget = 3576 - 1;
    const int alone = batch(Arrays(100, 4), {{GL_TRIANGLE_STRIP, {0, nullptr, 0, 100}}});
    EXPECT_EQ(cache.evicted, (std::vector<int>{ids[1], ids[2], ids[0], ids[3]}));
    ASSERT_EQ(cache.resident.size(), 1u);
    EXPECT_EQ(cache.resident[0]->id, alone);
}

TEST_F(CacheTest, ARestoredContextIsUploadedEachResidentGeometryUnderItsId)
{
    const Arrays arrays(6);
    const int id = batch(arrays, {{GL_TRIANGLE_STRIP, {GL_UNSIGNED_SHORT, strip, 0, 6}}});
    const int other = batch(arrays, {{GL_TRIANGLES, {0, nullptr, 0, 6}}});
    ASSERT_EQ(webgl.uploads.size(), 2u);
    loseContext();
    cacheRestore(cache);
    ASSERT_EQ(webgl.uploads.size(), 4u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(webgl.uploads[2 + i].id, (std::array<int, 2>{id, other})[i]);
        EXPECT_EQ(webgl.uploads[2 + i].vertices, webgl.uploads[i].vertices);
        EXPECT_EQ(webgl.uploads[2 + i].indices, webgl.uploads[i].indices);
    }
}

}  // namespace
