// The geometry cache: a batch whose indices and vertices are the same as one drawn before is
// drawn from the geometry already resident in WebGL, wherever in memory the program built it this
// time. The same means the same draws, in order, no more and no fewer, each of the same
// primitive, kind and width of indices, count, and list or first vertex; and every vertex they
// read the same bit for bit, as the arrays give it: its position of as many coordinates, and its
// normal or none. A batch new to the cache is uploaded once, and the least recently used
// geometries are evicted past the cache's budget.
#include "geometry_cache.h"

#include "shader_layout.h"
#include "webgl_bridge.h"

#include <cstdint>
#include <cstring>

namespace {

// ---- Vertices as the arrays give them ---------------------------------------------------------

bool sameBytes(const char* a, const char* b, std::size_t bytes)
{
    // Four words at a time, one branch for each: this runs over every vertex of every frame.
    std::size_t i = 0;
    for (; i + 32 <= bytes; i += 32) {
        std::uint64_t x[4], y[4];
        std::memcpy(x, a + i, 32);
        std::memcpy(y, b + i, 32);
        if (((x[0] ^ y[0]) | (x[1] ^ y[1]) | (x[2] ^ y[2]) | (x[3] ^ y[3])) != 0)
            return false;
    }
    for (; i + 8 <= bytes; i += 8) {
        std::uint64_t x, y;
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        if (x != y)
            return false;
    }
    for (; i < bytes; ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

// Whether `count` rows of an array, from its row `from`, are those kept packed in `kept`.
bool sameRows(const VertexArray& array, int components, int from, int count, const float* kept)
{
    const auto row = static_cast<std::ptrdiff_t>(components * sizeof(float));
    const std::ptrdiff_t stride = array.stride ? array.stride : row;
    const char* given = static_cast<const char*>(array.pointer) + from * stride;
    const auto* packed = reinterpret_cast<const char*>(kept);
    if (stride == row)
        return sameBytes(given, packed, static_cast<std::size_t>(count * row));
    for (int i = 0; i < count; ++i)
        if (!sameBytes(given + i * stride, packed + i * row, static_cast<std::size_t>(row)))
            return false;
    return true;
}

void copyRows(const VertexArray& array, int components, int from, int count, float* kept)
{
    const auto row = static_cast<std::ptrdiff_t>(components * sizeof(float));
    const std::ptrdiff_t stride = array.stride ? array.stride : row;
    const char* given = static_cast<const char*>(array.pointer) + from * stride;
    for (int i = 0; i < count; ++i)
        std::memcpy(reinterpret_cast<char*>(kept) + i * row, given + i * stride, static_cast<std::size_t>(row));
}

// Whether vertices [from, to] of the arrays are, bit for bit, those the geometry holds. This runs
// over every vertex of every frame.
bool sameVertices(const GeometryCache& cache, const Geometry& geometry, int from, int to)
{
    if (from < geometry.low || to >= geometry.low + geometry.count || geometry.size != cache.positions.size ||
        geometry.normalsGiven != cache.normals.enabled)
        return false;
    const int offset = from - geometry.low, count = to - from + 1;
    return sameRows(cache.positions, geometry.size, from, count, &geometry.positions[static_cast<std::size_t>(offset * geometry.size)]) &&
           (!geometry.normalsGiven || sameRows(cache.normals, 3, from, count, &geometry.normals[static_cast<std::size_t>(offset * 3)]));
}

template <int components>
bool sameWords(const char* given, const float* kept)
{
    std::uint32_t a[components], b[components];
    std::memcpy(a, given, sizeof a);
    std::memcpy(b, kept, sizeof b);
    std::uint32_t difference = 0;
    for (int k = 0; k < components; ++k)
        difference |= a[k] ^ b[k];
    return difference == 0;
}

template <int size, typename Index>
bool sameEachVertex(const GeometryCache& cache, const Geometry& geometry, const Index* list, GLsizei count)
{
    const std::ptrdiff_t positionStride = cache.positions.stride ? cache.positions.stride : size * 4;
    const std::ptrdiff_t normalStride = cache.normals.stride ? cache.normals.stride : 12;
    const auto* positions = static_cast<const char*>(cache.positions.pointer);
    const auto* normals = static_cast<const char*>(cache.normals.pointer);
    for (GLsizei i = 0; i < count; ++i) {
        const auto index = static_cast<std::ptrdiff_t>(list[i]);
        const auto at = static_cast<std::size_t>(index - geometry.low);
        if (!sameWords<size>(positions + index * positionStride, &geometry.positions[at * size]) ||
            (geometry.normalsGiven && !sameWords<3>(normals + index * normalStride, &geometry.normals[at * 3])))
            return false;
    }
    return true;
}

template <typename Index>
bool sameEachVertexOfSize(const GeometryCache& cache, const Geometry& geometry, const Index* list, GLsizei count)
{
    switch (geometry.size) {
    case 2: return sameEachVertex<2>(cache, geometry, list, count);
    case 3: return sameEachVertex<3>(cache, geometry, list, count);
    default: return sameEachVertex<4>(cache, geometry, list, count);
    }
}

// The same for the vertices a draw names, one by one: for a draw whose few vertices lie far
// apart, as in a strip of freeglut's torus, which takes one vertex of every ring.
bool sameVerticesOfDraw(const GeometryCache& cache, const Geometry& geometry, const CachedDraw& draw)
{
    if (!sameVertices(cache, geometry, draw.low, draw.low) || !sameVertices(cache, geometry, draw.high, draw.high))
        return false;  // the geometry is laid out as the arrays are, and holds the draw's range
    // A range is never spread out, so the draw has a list.
    const auto* list = draw.list.data();
    switch (draw.type) {
    case GL_UNSIGNED_BYTE: return sameEachVertexOfSize(cache, geometry, reinterpret_cast<const GLubyte*>(list), draw.count);
    case GL_UNSIGNED_SHORT: return sameEachVertexOfSize(cache, geometry, reinterpret_cast<const GLushort*>(list), draw.count);
    default: return sameEachVertexOfSize(cache, geometry, reinterpret_cast<const GLuint*>(list), draw.count);
    }
}

// Makes the geometry keep vertices [from, to] too, read from the arrays now.
void copyVertices(const GeometryCache& cache, Geometry& geometry, int from, int to)
{
    if (geometry.count == 0) {
        geometry.size = cache.positions.size;
        geometry.normalsGiven = cache.normals.enabled;
        geometry.low = from;
    }
    const int low = from < geometry.low ? from : geometry.low;
    const int high = to > geometry.low + geometry.count - 1 ? to : geometry.low + geometry.count - 1;
    const int size = geometry.size;
    const auto grow = [&](std::vector<float>& kept, int components, const VertexArray& array, bool given) {
        kept.insert(kept.begin(), static_cast<std::size_t>((geometry.low - low) * components), 0.0f);
        kept.resize(static_cast<std::size_t>((high - low + 1) * components));
        if (!given) {
            for (std::size_t i = 0; i < kept.size(); i += 3) {
                kept[i] = 0; kept[i + 1] = 0; kept[i + 2] = 1;
            }
            return;
        }
        if (low < geometry.low)
            copyRows(array, components, low, geometry.low - low, kept.data());
        const int end = geometry.count ? geometry.low + geometry.count : low;
        if (high >= end)
            copyRows(array, components, end, high - end + 1, &kept[static_cast<std::size_t>((end - low) * components)]);
    };
    grow(geometry.positions, size, cache.positions, true);
    grow(geometry.normals, 3, cache.normals, geometry.normalsGiven);
    geometry.low = low;
    geometry.count = high - low + 1;
}

// ---- The draws of a batch ---------------------------------------------------------------------

bool sameDraw(const CachedDraw& draw, GLenum mode, const Indices& indices)
{
    return draw.mode == mode && draw.type == indices.type && draw.count == indices.count &&
           (indices.type ? sameBytes(draw.list.data(), static_cast<const char*>(indices.list), draw.list.size())
                         : draw.first == indices.first);
}

// The triangles a draw's indices make, in OpenGL's order for each primitive.
void addTriangles(const CachedDraw& draw, int low, std::vector<std::uint32_t>& triangleIndices)
{
    const Indices v = draw.indices();
    const std::ptrdiff_t count = draw.count;
    const auto triangle = [&](std::ptrdiff_t a, std::ptrdiff_t b, std::ptrdiff_t c) {
        triangleIndices.push_back(v[static_cast<GLsizei>(a)] - low);
        triangleIndices.push_back(v[static_cast<GLsizei>(b)] - low);
        triangleIndices.push_back(v[static_cast<GLsizei>(c)] - low);
    };
    switch (draw.mode) {
    case GL_TRIANGLES:
        for (std::ptrdiff_t i = 0; i + 2 < count; i += 3)
            triangle(i, i + 1, i + 2);
        break;
    case GL_TRIANGLE_STRIP:
        for (std::ptrdiff_t i = 0; i + 2 < count; ++i)
            i % 2 ? triangle(i + 1, i, i + 2) : triangle(i, i + 1, i + 2);
        break;
    case GL_TRIANGLE_FAN:
    case GL_POLYGON:
        for (std::ptrdiff_t i = 1; i + 1 < count; ++i)
            triangle(0, i, i + 1);
        break;
    case GL_QUADS:
        for (std::ptrdiff_t i = 0; i + 3 < count; i += 4) {
            triangle(i, i + 1, i + 2);
            triangle(i, i + 2, i + 3);
        }
        break;
    case GL_QUAD_STRIP:
        for (std::ptrdiff_t i = 0; i + 3 < count; i += 2) {
            triangle(i, i + 1, i + 3);
            triangle(i, i + 3, i + 2);
        }
        break;
    default:
        break;  // points and lines are not drawn: nothing here draws them
    }
}

// Uploads a geometry's vertices in the shader's vertex format, and its triangles' indices, 16
// bits each where they count its vertices.
void upload(const Geometry& geometry)
{
    std::vector<float> vertices(static_cast<std::size_t>(geometry.count) * vertexFormat::floatsPerVertex);
    for (int i = 0; i < geometry.count; ++i) {
        const float* p = &geometry.positions[static_cast<std::size_t>(i * geometry.size)];
        float* v = &vertices[static_cast<std::size_t>(i) * vertexFormat::floatsPerVertex];
        float* position = v + vertexFormat::position;
        position[0] = p[0];
        position[1] = p[1];
        position[2] = geometry.size > 2 ? p[2] : 0;  // OpenGL's defaults for what a position leaves out
        position[3] = geometry.size > 3 ? p[3] : 1;
        std::memcpy(v + vertexFormat::normal, &geometry.normals[static_cast<std::size_t>(i) * 3], 3 * sizeof(float));
    }
    const auto indexCount = static_cast<int>(geometry.triangleIndices.size());
    if (geometry.count <= 65536) {
        const std::vector<GLushort> narrow(geometry.triangleIndices.begin(), geometry.triangleIndices.end());
        tezmoWebglUpload(geometry.id, vertices.data(), geometry.count, narrow.data(), indexCount, 0);
    } else {
        tezmoWebglUpload(geometry.id, vertices.data(), geometry.count, geometry.triangleIndices.data(),
                         indexCount, 1);
    }
}

std::size_t bytesOf(const Geometry& geometry)
{
    std::size_t bytes = (geometry.positions.size() + geometry.normals.size() + geometry.triangleIndices.size()) * 4;
    for (const CachedDraw& draw : geometry.draws)
        bytes += draw.list.size();
    return bytes;
}

// Makes a finished batch resident, and evicts the least recently used geometries past the budget.
Geometry* makeResident(GeometryCache& cache, std::unique_ptr<Geometry> geometry)
{
    geometry->id = cache.nextId++;
    for (const CachedDraw& draw : geometry->draws)
        addTriangles(draw, geometry->low, geometry->triangleIndices);
    upload(*geometry);
    cache.resident.push_back(std::move(geometry));
    std::size_t total = 0;
    for (const auto& resident : cache.resident)
        total += bytesOf(*resident);
    while (total > cache.budget && cache.resident.size() > 1) {
        auto leastRecent = cache.resident.begin();
        for (auto it = cache.resident.begin(); it != cache.resident.end() - 1; ++it)
            leastRecent = (*it)->lastUsed < (*leastRecent)->lastUsed ? it : leastRecent;
        total -= bytesOf(**leastRecent);
        cache.evicted.push_back((*leastRecent)->id);
        cache.resident.erase(leastRecent);
    }
    return cache.resident.back().get();
}

// A geometry of the first `draws` draws of another, with the vertices they use.
std::unique_ptr<Geometry> prefixOf(const Geometry& geometry, std::size_t draws)
{
    auto prefix = std::make_unique<Geometry>();
    prefix->draws.assign(geometry.draws.begin(), geometry.draws.begin() + static_cast<std::ptrdiff_t>(draws));
    int low = prefix->draws[0].low, high = prefix->draws[0].high;
    for (const CachedDraw& draw : prefix->draws) {
        low = draw.low < low ? draw.low : low;
        high = draw.high > high ? draw.high : high;
    }
    prefix->size = geometry.size;
    prefix->normalsGiven = geometry.normalsGiven;
    prefix->low = low;
    prefix->count = high - low + 1;
    const auto part = [&](const std::vector<float>& kept, int components) {
        return std::vector<float>(kept.begin() + (low - geometry.low) * components,
                                  kept.begin() + (high + 1 - geometry.low) * components);
    };
    prefix->positions = part(geometry.positions, geometry.size);
    prefix->normals = part(geometry.normals, 3);
    return prefix;
}

}  // namespace

int cacheFlush(GeometryCache& cache)
{
    if (!cache.batchOpen)
        return 0;
    cache.batchOpen = false;
    Geometry* drawn = cache.matching;
    if (drawn && cache.matched < drawn->draws.size())
        drawn = makeResident(cache, prefixOf(*drawn, cache.matched));
    else if (!drawn)
        drawn = makeResident(cache, std::move(cache.building));
    cache.matching = nullptr;
    cache.building.reset();
    drawn->lastUsed = ++cache.uses;
    return drawn->id;
}

bool cacheUse(GeometryCache& cache, int id)
{
    for (const auto& geometry : cache.resident)
        if (geometry->id == id) {
            geometry->lastUsed = ++cache.uses;
            return true;
        }
    return false;
}

void cacheRestore(const GeometryCache& cache)
{
    for (const auto& geometry : cache.resident)
        upload(*geometry);
}

int cacheAddDraw(GeometryCache& cache, GLenum mode, const Indices& indices, const VertexArray& positions,
                 const VertexArray& normals)
{
    if (!positions.enabled || indices.count <= 0)
        return 0;
    cache.positions = positions;
    cache.normals = normals;
    const auto matches = [&](const Geometry& geometry, std::size_t at) {
        if (at >= geometry.draws.size())
            return false;
        const CachedDraw& draw = geometry.draws[at];
        if (!sameDraw(draw, mode, indices))
            return false;
        return draw.high - draw.low + 1 <= 2 * draw.count ? sameVertices(cache, geometry, draw.low, draw.high)
                                                           : sameVerticesOfDraw(cache, geometry, draw);
    };
    if (!cache.batchOpen) {
        cache.batchOpen = true;
        cache.matched = 0;
        cache.matching = nullptr;
        for (auto it = cache.resident.rbegin(); it != cache.resident.rend() && !cache.matching; ++it)
            if (matches(**it, 0))
                cache.matching = it->get();
        if (cache.matching) {
            cache.matched = 1;
            return 0;
        }
        cache.building = std::make_unique<Geometry>();
    } else if (cache.matching) {
        if (matches(*cache.matching, cache.matched)) {
            ++cache.matched;
            return 0;
        }
        cache.building = prefixOf(*cache.matching, cache.matched);
        cache.matching = nullptr;
    }

    const auto* bytes = static_cast<const char*>(indices.list);
    CachedDraw draw{mode, indices.type, indices.first, indices.count,
                    std::vector<char>(bytes, bytes + indices.bytes()), 0, 0};
    draw.low = draw.high = static_cast<int>(indices[0]);
    for (GLsizei i = 1; i < indices.count; ++i) {
        const auto index = static_cast<int>(indices[i]);
        draw.low = index < draw.low ? index : draw.low;
        draw.high = index > draw.high ? index : draw.high;
    }
    // A vertex the batch already keeps that has changed since: what came before is drawn as it was.
    Geometry& building = *cache.building;
    const int from = draw.low > building.low ? draw.low : building.low;
    const int to = draw.high < building.low + building.count - 1 ? draw.high : building.low + building.count - 1;
    if (building.count > 0 && from <= to && !sameVertices(cache, building, from, to)) {
        const int finished = cacheFlush(cache);
        cacheAddDraw(cache, mode, indices, positions, normals);
        return finished;
    }
    copyVertices(cache, building, draw.low, draw.high);
    building.draws.push_back(std::move(draw));
    return 0;
}
