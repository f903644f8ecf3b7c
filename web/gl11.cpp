// OpenGL 1.1 and GLU for the browser, for the calls TEZMO and freeglut's shapes make. This side
// keeps OpenGL's state: the matrix stacks with GLU's perspective and camera matrices, the lights
// and materials, the vertex arrays. Geometry goes to WebGL once: the draws between two other
// calls are one batch, and a batch whose indices and vertices are the same as one drawn before is
// drawn from the buffers WebGL already holds, wherever in memory the program built them this time.
// For each draw only the matrices, the lights and the material go over; the vertex shader in
// glut.js transforms and lights every vertex by OpenGL 1.1's equation.
#include "gl11.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

extern "C" void glutSwapBuffers(void);

namespace {

struct Matrix {
    float m[16];  // column-major, as OpenGL keeps it
};

constexpr Matrix identity = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};

Matrix multiply(const Matrix& a, const Matrix& b)
{
    Matrix product{};
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row) {
            float sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += a.m[k * 4 + row] * b.m[column * 4 + k];
            product.m[column * 4 + row] = sum;
        }
    return product;
}

struct Vec4 {
    float x, y, z, w;
};

Vec4 transform(const Matrix& a, Vec4 v)
{
    return {a.m[0] * v.x + a.m[4] * v.y + a.m[8] * v.z + a.m[12] * v.w,
            a.m[1] * v.x + a.m[5] * v.y + a.m[9] * v.z + a.m[13] * v.w,
            a.m[2] * v.x + a.m[6] * v.y + a.m[10] * v.z + a.m[14] * v.w,
            a.m[3] * v.x + a.m[7] * v.y + a.m[11] * v.z + a.m[15] * v.w};
}

struct Colour {
    float r, g, b, a;
};

struct Light {
    Colour ambient{0, 0, 0, 1}, diffuse{0, 0, 0, 1}, specular{0, 0, 0, 1};
    Vec4 position{0, 0, 1, 0};  // in eye space, as sent
    bool enabled = false;
};

struct Material {
    Colour ambient{0.2f, 0.2f, 0.2f, 1}, diffuse{0.8f, 0.8f, 0.8f, 1}, specular{0, 0, 0, 1},
        emission{0, 0, 0, 1};
    float shininess = 0;
};

struct ClientArray {
    bool enabled = false;
    int size = 3;
    GLsizei stride = 0;
    const GLvoid* pointer = nullptr;
};

// The depths OpenGL asks at the least, which Mesa also gives the model-view stack.
constexpr std::size_t modelviewDepth = 32;
constexpr std::size_t projectionDepth = 2;
constexpr Colour lightModelAmbient = {0.2f, 0.2f, 0.2f, 1};

// The indices of one draw call: a list in memory, or the range from `first`.
struct Indices {
    GLenum type;  // 0 for a range
    const void* list;
    GLint first;
    GLsizei count;

    std::size_t bytes() const
    {
        const std::size_t each = type == GL_UNSIGNED_INT ? 4 : type == GL_UNSIGNED_SHORT ? 2 : type ? 1 : 0;
        return each * static_cast<std::size_t>(count);
    }

    std::uint32_t operator[](GLsizei i) const
    {
        switch (type) {
        case GL_UNSIGNED_BYTE: return static_cast<const GLubyte*>(list)[i];
        case GL_UNSIGNED_SHORT: return static_cast<const GLushort*>(list)[i];
        case GL_UNSIGNED_INT: return static_cast<const GLuint*>(list)[i];
        default: return static_cast<std::uint32_t>(first + i);
        }
    }
};

// One draw call as the program made it.
struct Draw {
    GLenum mode;
    GLenum type;
    GLint first;
    GLsizei count;
    std::vector<char> list;  // the indices' bytes, as given
    int low, high;           // the vertices it uses

    Indices indices() const { return {type, list.data(), first, count}; }
};

// A batch of draws with the vertices they use, held by WebGL. The vertices are kept as the
// arrays gave them, packed, so that the next frame's can be compared a block at a time.
struct Geometry {
    int id = 0;
    std::vector<Draw> draws;
    int size = 3;                  // coordinates a position
    bool normalsGiven = true;      // or OpenGL's first current normal, (0, 0, 1), for all
    int low = 0;                   // the first vertex held
    int count = 0;                 // how many
    std::vector<float> positions;  // `size` floats a vertex, from `low` on
    std::vector<float> normals;    // 3 a vertex
    std::vector<std::uint32_t> corners;  // of its triangles, counted from `low`
    unsigned lastUsed = 0;
};

constexpr int floatsPerVertex = 7;  // as WebGL gets them: x, y, z, w, then the normal
constexpr std::size_t cacheBudget = 4u << 20;  // bytes of geometry kept for comparison

struct State {
    std::vector<Matrix> modelview{identity}, projection{identity};
    GLenum matrixMode = GL_MODELVIEW;
    GLenum error = GL_NO_ERROR;
    Light lights[drawBlock::maxLights];
    Material front, back;  // single-sided lighting reads only the front
    bool lighting = false;
    bool depthTest = false;
    Colour clearColour{0, 0, 0, 0};
    Colour current{1, 1, 1, 1};
    ClientArray vertices, normals;

    float block[drawBlock::size] = {};  // of each draw, in one place for WebGL's views of it
    std::vector<std::unique_ptr<Geometry>> cache;
    int nextId = 1;
    unsigned uses = 0;
    // The batch being drawn: the geometry its draws match so far, or the one they make anew.
    bool batchOpen = false;
    Geometry* matching = nullptr;
    std::size_t matched = 0;
    std::unique_ptr<Geometry> building;
};

State gl;

void setError(GLenum error)
{
    if (gl.error == GL_NO_ERROR)
        gl.error = error;
}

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
bool sameRows(const ClientArray& array, int components, int from, int count, const float* kept)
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

void copyRows(const ClientArray& array, int components, int from, int count, float* kept)
{
    const auto row = static_cast<std::ptrdiff_t>(components * sizeof(float));
    const std::ptrdiff_t stride = array.stride ? array.stride : row;
    const char* given = static_cast<const char*>(array.pointer) + from * stride;
    for (int i = 0; i < count; ++i)
        std::memcpy(reinterpret_cast<char*>(kept) + i * row, given + i * stride, static_cast<std::size_t>(row));
}

// Whether vertices [from, to] of the arrays are, bit for bit, those the geometry holds. This runs
// over every vertex of every frame.
bool holdsVertices(const Geometry& geometry, int from, int to)
{
    if (from < geometry.low || to >= geometry.low + geometry.count || geometry.size != gl.vertices.size ||
        geometry.normalsGiven != gl.normals.enabled)
        return false;
    const int offset = from - geometry.low, count = to - from + 1;
    return sameRows(gl.vertices, geometry.size, from, count, &geometry.positions[static_cast<std::size_t>(offset * geometry.size)]) &&
           (!geometry.normalsGiven || sameRows(gl.normals, 3, from, count, &geometry.normals[static_cast<std::size_t>(offset * 3)]));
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
bool sameEachVertex(const Geometry& geometry, const Index* list, GLsizei count)
{
    const std::ptrdiff_t positionStride = gl.vertices.stride ? gl.vertices.stride : size * 4;
    const std::ptrdiff_t normalStride = gl.normals.stride ? gl.normals.stride : 12;
    const auto* positions = static_cast<const char*>(gl.vertices.pointer);
    const auto* normals = static_cast<const char*>(gl.normals.pointer);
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
bool sameEachVertexOfSize(const Geometry& geometry, const Index* list, GLsizei count)
{
    switch (geometry.size) {
    case 2: return sameEachVertex<2>(geometry, list, count);
    case 3: return sameEachVertex<3>(geometry, list, count);
    default: return sameEachVertex<4>(geometry, list, count);
    }
}

// The same for the vertices a draw names, one by one: for a draw whose few vertices lie far
// apart, as in a strip of freeglut's torus, which takes one vertex of every ring.
bool holdsEachVertex(const Geometry& geometry, const Draw& draw)
{
    if (!holdsVertices(geometry, draw.low, draw.low) || !holdsVertices(geometry, draw.high, draw.high))
        return false;  // the geometry is laid out as the arrays are, and holds the draw's range
    // A range is never spread out, so the draw has a list.
    const auto* list = draw.list.data();
    switch (draw.type) {
    case GL_UNSIGNED_BYTE: return sameEachVertexOfSize(geometry, reinterpret_cast<const GLubyte*>(list), draw.count);
    case GL_UNSIGNED_SHORT: return sameEachVertexOfSize(geometry, reinterpret_cast<const GLushort*>(list), draw.count);
    default: return sameEachVertexOfSize(geometry, reinterpret_cast<const GLuint*>(list), draw.count);
    }
}

// Makes the geometry hold vertices [from, to] too, read from the arrays now.
void holdVertices(Geometry& geometry, int from, int to)
{
    if (geometry.count == 0) {
        geometry.size = gl.vertices.size;
        geometry.normalsGiven = gl.normals.enabled;
        geometry.low = from;
    }
    const int low = from < geometry.low ? from : geometry.low;
    const int high = to > geometry.low + geometry.count - 1 ? to : geometry.low + geometry.count - 1;
    const int size = geometry.size;
    const auto grow = [&](std::vector<float>& kept, int components, const ClientArray& array, bool given) {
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
    grow(geometry.positions, size, gl.vertices, true);
    grow(geometry.normals, 3, gl.normals, geometry.normalsGiven);
    geometry.low = low;
    geometry.count = high - low + 1;
}

// ---- The draws of a batch ---------------------------------------------------------------------

bool sameDraw(const Draw& draw, GLenum mode, const Indices& indices)
{
    return draw.mode == mode && draw.type == indices.type && draw.count == indices.count &&
           (indices.type ? sameBytes(draw.list.data(), static_cast<const char*>(indices.list), draw.list.size())
                         : draw.first == indices.first);
}

// The triangles a draw's indices make, in OpenGL's order for each primitive.
void addTriangles(const Draw& draw, int low, std::vector<std::uint32_t>& corners)
{
    const Indices v = draw.indices();
    const std::ptrdiff_t count = draw.count;
    const auto triangle = [&](std::ptrdiff_t a, std::ptrdiff_t b, std::ptrdiff_t c) {
        corners.push_back(v[static_cast<GLsizei>(a)] - low);
        corners.push_back(v[static_cast<GLsizei>(b)] - low);
        corners.push_back(v[static_cast<GLsizei>(c)] - low);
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

void upload(const Geometry& geometry)
{
    std::vector<float> vertices(static_cast<std::size_t>(geometry.count) * floatsPerVertex);
    for (int i = 0; i < geometry.count; ++i) {
        const float* p = &geometry.positions[static_cast<std::size_t>(i * geometry.size)];
        float* v = &vertices[static_cast<std::size_t>(i) * floatsPerVertex];
        v[0] = p[0];
        v[1] = p[1];
        v[2] = geometry.size > 2 ? p[2] : 0;  // OpenGL's defaults for what a position leaves out
        v[3] = geometry.size > 3 ? p[3] : 1;
        std::memcpy(v + 4, &geometry.normals[static_cast<std::size_t>(i) * 3], 3 * sizeof(float));
    }
    const auto corners = static_cast<int>(geometry.corners.size());
    if (geometry.count <= 65536) {
        const std::vector<GLushort> narrow(geometry.corners.begin(), geometry.corners.end());
        tezmoWebglGeometry(geometry.id, vertices.data(), geometry.count, narrow.data(), corners, 0);
    } else {
        tezmoWebglGeometry(geometry.id, vertices.data(), geometry.count, geometry.corners.data(), corners, 1);
    }
}

std::size_t bytesOf(const Geometry& geometry)
{
    std::size_t bytes = (geometry.positions.size() + geometry.normals.size() + geometry.corners.size()) * 4;
    for (const Draw& draw : geometry.draws)
        bytes += draw.list.size();
    return bytes;
}

// Keeps a finished batch, and lets go of the geometries drawn longest ago beyond the budget.
Geometry* keep(std::unique_ptr<Geometry> geometry)
{
    geometry->id = gl.nextId++;
    for (const Draw& draw : geometry->draws)
        addTriangles(draw, geometry->low, geometry->corners);
    upload(*geometry);
    gl.cache.push_back(std::move(geometry));
    std::size_t total = 0;
    for (const auto& held : gl.cache)
        total += bytesOf(*held);
    while (total > cacheBudget && gl.cache.size() > 1) {
        auto oldest = gl.cache.begin();
        for (auto it = gl.cache.begin(); it != gl.cache.end() - 1; ++it)
            oldest = (*it)->lastUsed < (*oldest)->lastUsed ? it : oldest;
        total -= bytesOf(**oldest);
        tezmoWebglForget((*oldest)->id);
        gl.cache.erase(oldest);
    }
    return gl.cache.back().get();
}

// A geometry of the first `draws` draws of another, with the vertices they use.
std::unique_ptr<Geometry> prefixOf(const Geometry& geometry, std::size_t draws)
{
    auto prefix = std::make_unique<Geometry>();
    prefix->draws.assign(geometry.draws.begin(), geometry.draws.begin() + static_cast<std::ptrdiff_t>(draws));
    int low = prefix->draws[0].low, high = prefix->draws[0].high;
    for (const Draw& draw : prefix->draws) {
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

// The block of matrices, lights and material that goes with each draw.
void fillBlock(float block[drawBlock::size])
{
    const Matrix& modelview = gl.modelview.back();
    std::memcpy(block + drawBlock::modelview, modelview.m, sizeof modelview.m);
    std::memcpy(block + drawBlock::projection, gl.projection.back().m, sizeof modelview.m);

    // The 3 x 3 inverse transpose of the model-view matrix, which carries normals to eye space.
    const float* m = modelview.m;
    const float c00 = m[5] * m[10] - m[9] * m[6], c01 = m[9] * m[2] - m[1] * m[10], c02 = m[1] * m[6] - m[5] * m[2];
    const float c10 = m[8] * m[6] - m[4] * m[10], c11 = m[0] * m[10] - m[8] * m[2], c12 = m[4] * m[2] - m[0] * m[6];
    const float c20 = m[4] * m[9] - m[8] * m[5], c21 = m[8] * m[1] - m[0] * m[9], c22 = m[0] * m[5] - m[4] * m[1];
    const float det = m[0] * c00 + m[4] * c01 + m[8] * c02;
    const float inverse = det != 0 ? 1 / det : 0;
    const float normal[9] = {c00 * inverse, c10 * inverse, c20 * inverse, c01 * inverse, c11 * inverse,
                             c21 * inverse, c02 * inverse, c12 * inverse, c22 * inverse};
    std::memcpy(block + drawBlock::normalMatrix, normal, sizeof normal);

    const Material& mat = gl.front;
    float* base = block + drawBlock::base;
    int lit = 0;
    if (gl.lighting) {
        base[0] = mat.emission.r + mat.ambient.r * lightModelAmbient.r;
        base[1] = mat.emission.g + mat.ambient.g * lightModelAmbient.g;
        base[2] = mat.emission.b + mat.ambient.b * lightModelAmbient.b;
        base[3] = mat.diffuse.a;
        for (const Light& light : gl.lights) {
            if (!light.enabled)
                continue;
            float* l = block + drawBlock::lights + lit++ * drawBlock::floatsPerLight;
            const float values[drawBlock::floatsPerLight] = {
                light.position.x, light.position.y, light.position.z, light.position.w,
                mat.ambient.r * light.ambient.r, mat.ambient.g * light.ambient.g, mat.ambient.b * light.ambient.b, 0,
                mat.diffuse.r * light.diffuse.r, mat.diffuse.g * light.diffuse.g, mat.diffuse.b * light.diffuse.b, 0,
                mat.specular.r * light.specular.r, mat.specular.g * light.specular.g,
                mat.specular.b * light.specular.b, 0};
            std::memcpy(l, values, sizeof values);
        }
    } else {
        std::memcpy(base, &gl.current, sizeof gl.current);
    }
    block[drawBlock::shininess] = mat.shininess;
    block[drawBlock::lightCount] = static_cast<float>(lit);
}

void drawGeometry(Geometry& geometry)
{
    geometry.lastUsed = ++gl.uses;
    float* block = gl.block;
    fillBlock(block);
    if (!tezmoWebglDraw(geometry.id, block, gl.depthTest)) {
        upload(geometry);
        tezmoWebglDraw(geometry.id, block, gl.depthTest);
    }
}

// Ends the batch: draws what it matched, or keeps what it built and draws that.
void flush()
{
    if (!gl.batchOpen)
        return;
    gl.batchOpen = false;
    Geometry* drawn = gl.matching;
    if (drawn && gl.matched < drawn->draws.size())
        drawn = keep(prefixOf(*drawn, gl.matched));
    else if (!drawn)
        drawn = keep(std::move(gl.building));
    gl.matching = nullptr;
    gl.building.reset();
    drawGeometry(*drawn);
}

void addDraw(GLenum mode, const Indices& indices)
{
    if (!gl.vertices.enabled || indices.count <= 0)
        return;
    const auto matches = [&](const Geometry& geometry, std::size_t at) {
        if (at >= geometry.draws.size())
            return false;
        const Draw& draw = geometry.draws[at];
        if (!sameDraw(draw, mode, indices))
            return false;
        return draw.high - draw.low + 1 <= 2 * draw.count ? holdsVertices(geometry, draw.low, draw.high)
                                                           : holdsEachVertex(geometry, draw);
    };
    if (!gl.batchOpen) {
        gl.batchOpen = true;
        gl.matched = 0;
        gl.matching = nullptr;
        for (auto it = gl.cache.rbegin(); it != gl.cache.rend() && !gl.matching; ++it)
            if (matches(**it, 0))
                gl.matching = it->get();
        if (gl.matching) {
            gl.matched = 1;
            return;
        }
        gl.building = std::make_unique<Geometry>();
    } else if (gl.matching) {
        if (matches(*gl.matching, gl.matched)) {
            ++gl.matched;
            return;
        }
        gl.building = prefixOf(*gl.matching, gl.matched);
        gl.matching = nullptr;
    }

    const auto* bytes = static_cast<const char*>(indices.list);
    Draw draw{mode, indices.type, indices.first, indices.count,
              std::vector<char>(bytes, bytes + indices.bytes()), 0, 0};
    draw.low = draw.high = static_cast<int>(indices[0]);
    for (GLsizei i = 1; i < indices.count; ++i) {
        const auto index = static_cast<int>(indices[i]);
        draw.low = index < draw.low ? index : draw.low;
        draw.high = index > draw.high ? index : draw.high;
    }
    // A vertex the batch already holds that has changed since: what came before is drawn as it was.
    Geometry& building = *gl.building;
    const int from = draw.low > building.low ? draw.low : building.low;
    const int to = draw.high < building.low + building.count - 1 ? draw.high : building.low + building.count - 1;
    if (building.count > 0 && from <= to && !holdsVertices(building, from, to)) {
        flush();
        addDraw(mode, indices);
        return;
    }
    holdVertices(building, draw.low, draw.high);
    building.draws.push_back(std::move(draw));
}

// ---- Matrices -----------------------------------------------------------------------------------

std::vector<Matrix>& currentStack()
{
    return gl.matrixMode == GL_PROJECTION ? gl.projection : gl.modelview;
}

void multiplyCurrent(const Matrix& by)
{
    flush();
    Matrix& top = currentStack().back();
    top = multiply(top, by);
}

void setColour(Colour& colour, const GLfloat* values)
{
    colour = {values[0], values[1], values[2], values[3]};
}

void setMaterial(Material& material, GLenum name, const GLfloat* values)
{
    switch (name) {
    case GL_AMBIENT: setColour(material.ambient, values); break;
    case GL_DIFFUSE: setColour(material.diffuse, values); break;
    case GL_AMBIENT_AND_DIFFUSE:
        setColour(material.ambient, values);
        setColour(material.diffuse, values);
        break;
    case GL_SPECULAR: setColour(material.specular, values); break;
    case GL_EMISSION: setColour(material.emission, values); break;
    case GL_SHININESS:
        if (values[0] < 0 || values[0] > 128)
            setError(GL_INVALID_VALUE);
        else
            material.shininess = values[0];
        break;
    default: setError(GL_INVALID_ENUM); break;
    }
}

}  // namespace

extern "C" {

// A draw reads the arrays as it is made. Every call that changes how a draw looks ends the batch
// of draws before it, so that each batch is drawn with the state its draws were made in.

GLenum glGetError(void)
{
    const GLenum error = gl.error;
    gl.error = GL_NO_ERROR;
    return error;
}

void glClearColor(GLclampf red, GLclampf green, GLclampf blue, GLclampf alpha)
{
    gl.clearColour = {red, green, blue, alpha};
}

void glClear(GLbitfield mask)
{
    flush();
    // The accumulation and stencil bits ask for buffers the window does not have.
    tezmoWebglClear(gl.clearColour.r, gl.clearColour.g, gl.clearColour.b, gl.clearColour.a,
                    (mask & GL_COLOR_BUFFER_BIT) != 0, (mask & GL_DEPTH_BUFFER_BIT) != 0);
}

void glViewport(GLint x, GLint y, GLsizei width, GLsizei height)
{
    flush();
    tezmoWebglViewport(x, y, width, height);
}

void glMatrixMode(GLenum mode)
{
    if (mode == GL_MODELVIEW || mode == GL_PROJECTION)
        gl.matrixMode = mode;
    else
        setError(GL_INVALID_ENUM);  // no texture matrix: nothing here is textured
}

void glLoadIdentity()
{
    flush();
    currentStack().back() = identity;
}

void glPushMatrix()
{
    std::vector<Matrix>& stack = currentStack();
    if (stack.size() == (&stack == &gl.projection ? projectionDepth : modelviewDepth))
        setError(GL_STACK_OVERFLOW);
    else
        stack.push_back(stack.back());
}

void glPopMatrix()
{
    flush();
    std::vector<Matrix>& stack = currentStack();
    if (stack.size() == 1)
        setError(GL_STACK_UNDERFLOW);
    else
        stack.pop_back();
}

void glMultMatrixf(const GLfloat* m)
{
    Matrix by;
    std::memcpy(by.m, m, sizeof by.m);
    multiplyCurrent(by);
}

void glMultMatrixd(const GLdouble* m)
{
    Matrix by;
    for (int i = 0; i < 16; ++i)
        by.m[i] = static_cast<float>(m[i]);
    multiplyCurrent(by);
}

void glTranslatef(GLfloat x, GLfloat y, GLfloat z)
{
    Matrix by = identity;
    by.m[12] = x;
    by.m[13] = y;
    by.m[14] = z;
    multiplyCurrent(by);
}

void glTranslated(GLdouble x, GLdouble y, GLdouble z)
{
    glTranslatef(static_cast<GLfloat>(x), static_cast<GLfloat>(y), static_cast<GLfloat>(z));
}

void glRotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z)
{
    const double radians = angle * 3.14159265358979323846 / 180.0;
    const float s = static_cast<float>(std::sin(radians)), c = static_cast<float>(std::cos(radians));
    const float length = std::sqrt(x * x + y * y + z * z);
    if (length == 0)
        return;
    x /= length;
    y /= length;
    z /= length;
    const float t = 1 - c;
    const Matrix by = {{t * x * x + c, t * x * y + s * z, t * x * z - s * y, 0,
                        t * x * y - s * z, t * y * y + c, t * y * z + s * x, 0,
                        t * x * z + s * y, t * y * z - s * x, t * z * z + c, 0,
                        0, 0, 0, 1}};
    multiplyCurrent(by);
}

void glEnable(GLenum capability)
{
    flush();
    if (capability == GL_LIGHTING)
        gl.lighting = true;
    else if (capability == GL_DEPTH_TEST)
        gl.depthTest = true;
    else if (capability >= GL_LIGHT0 && capability < GL_LIGHT0 + drawBlock::maxLights)
        gl.lights[capability - GL_LIGHT0].enabled = true;
}

void glDisable(GLenum capability)
{
    flush();
    if (capability == GL_LIGHTING)
        gl.lighting = false;
    else if (capability == GL_DEPTH_TEST)
        gl.depthTest = false;
    else if (capability >= GL_LIGHT0 && capability < GL_LIGHT0 + drawBlock::maxLights)
        gl.lights[capability - GL_LIGHT0].enabled = false;
}

void glShadeModel(GLenum) {}  // smooth, the only shading WebGL's varyings give

void glLightfv(GLenum which, GLenum name, const GLfloat* values)
{
    flush();
    if (which < GL_LIGHT0 || which >= GL_LIGHT0 + drawBlock::maxLights) {
        setError(GL_INVALID_ENUM);
        return;
    }
    Light& light = gl.lights[which - GL_LIGHT0];
    switch (name) {
    case GL_AMBIENT: setColour(light.ambient, values); break;
    case GL_DIFFUSE: setColour(light.diffuse, values); break;
    case GL_SPECULAR: setColour(light.specular, values); break;
    case GL_POSITION:  // kept as the model-view matrix carries it now
        light.position = transform(gl.modelview.back(), {values[0], values[1], values[2], values[3]});
        break;
    default: break;  // no spot lights or attenuation: nothing here sets them
    }
}

void glMaterialfv(GLenum face, GLenum name, const GLfloat* values)
{
    flush();
    if (face != GL_FRONT && face != GL_BACK && face != GL_FRONT_AND_BACK) {
        setError(GL_INVALID_ENUM);
        return;
    }
    if (face != GL_BACK)
        setMaterial(gl.front, name, values);
    if (face != GL_FRONT)
        setMaterial(gl.back, name, values);
}

void glMaterialf(GLenum face, GLenum name, GLfloat value) { glMaterialfv(face, name, &value); }

void glEnableClientState(GLenum array)
{
    flush();
    if (array == GL_VERTEX_ARRAY)
        gl.vertices.enabled = true;
    else if (array == GL_NORMAL_ARRAY)
        gl.normals.enabled = true;
}

void glDisableClientState(GLenum array)
{
    flush();
    if (array == GL_VERTEX_ARRAY)
        gl.vertices.enabled = false;
    else if (array == GL_NORMAL_ARRAY)
        gl.normals.enabled = false;
}

// Arrays of floats alone: another type is refused, as OpenGL refuses one it does not take, and
// the arrays stay as they were.
void glVertexPointer(GLint size, GLenum type, GLsizei stride, const GLvoid* pointer)
{
    if (type != GL_FLOAT)
        return setError(GL_INVALID_ENUM);
    if (size < 2 || size > 4 || stride < 0)
        return setError(GL_INVALID_VALUE);
    flush();
    gl.vertices = {gl.vertices.enabled, size, stride, pointer};
}

void glNormalPointer(GLenum type, GLsizei stride, const GLvoid* pointer)
{
    if (type != GL_FLOAT)
        return setError(GL_INVALID_ENUM);
    if (stride < 0)
        return setError(GL_INVALID_VALUE);
    flush();
    gl.normals = {gl.normals.enabled, 3, stride, pointer};
}

void glTexCoordPointer(GLint, GLenum, GLsizei, const GLvoid*) {}  // no texturing

void glDrawArrays(GLenum mode, GLint first, GLsizei count)
{
    addDraw(mode, {0, nullptr, first, count});
}

void glDrawElements(GLenum mode, GLsizei count, GLenum type, const GLvoid* indices)
{
    if (type != GL_UNSIGNED_BYTE && type != GL_UNSIGNED_SHORT && type != GL_UNSIGNED_INT) {
        setError(GL_INVALID_ENUM);
        return;
    }
    addDraw(mode, {type, indices, 0, count});
}

void glColor4f(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha)
{
    flush();
    gl.current = {red, green, blue, alpha};
}

void glGetFloatv(GLenum name, GLfloat* values)
{
    switch (name) {
    case GL_CURRENT_COLOR: std::memcpy(values, &gl.current, sizeof gl.current); break;
    case GL_MODELVIEW_MATRIX: std::memcpy(values, gl.modelview.back().m, sizeof(Matrix::m)); break;
    case GL_PROJECTION_MATRIX: std::memcpy(values, gl.projection.back().m, sizeof(Matrix::m)); break;
    default: setError(GL_INVALID_ENUM); break;
    }
}

// GLU, as the SGI sample implementation computes it: the perspective in double precision, the
// camera's axes in single precision, each multiplied onto the current matrix.
void gluPerspective(GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar)
{
    const double radians = fovy / 2 * 3.14159265358979323846 / 180;
    const double deltaZ = zFar - zNear;
    const double sine = std::sin(radians);
    if (deltaZ == 0 || sine == 0 || aspect == 0)
        return;
    const double cotangent = std::cos(radians) / sine;
    GLdouble m[16] = {};
    m[0] = cotangent / aspect;
    m[5] = cotangent;
    m[10] = -(zFar + zNear) / deltaZ;
    m[11] = -1;
    m[14] = -2 * zNear * zFar / deltaZ;
    glMultMatrixd(m);
}

void gluLookAt(GLdouble eyeX, GLdouble eyeY, GLdouble eyeZ, GLdouble centerX, GLdouble centerY,
               GLdouble centerZ, GLdouble upX, GLdouble upY, GLdouble upZ)
{
    const auto normalise = [](float v[3]) {
        const float r = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        if (r != 0) {
            v[0] /= r; v[1] /= r; v[2] /= r;
        }
    };
    const auto cross = [](const float a[3], const float b[3], float out[3]) {
        out[0] = a[1] * b[2] - a[2] * b[1];
        out[1] = a[2] * b[0] - a[0] * b[2];
        out[2] = a[0] * b[1] - a[1] * b[0];
    };
    float forward[3] = {static_cast<float>(centerX - eyeX), static_cast<float>(centerY - eyeY),
                        static_cast<float>(centerZ - eyeZ)};
    float up[3] = {static_cast<float>(upX), static_cast<float>(upY), static_cast<float>(upZ)};
    float side[3];
    normalise(forward);
    cross(forward, up, side);
    normalise(side);
    cross(side, forward, up);
    const GLfloat m[16] = {side[0], up[0], -forward[0], 0, side[1], up[1], -forward[1], 0,
                           side[2], up[2], -forward[2], 0, 0, 0, 0, 1};
    glMultMatrixf(m);
    glTranslated(-eyeX, -eyeY, -eyeZ);
}

// The picture is shown when the browser next composites the canvas, once the frame's
// callback has returned; here the frame's last batch is drawn.
void glutSwapBuffers(void) { flush(); }

}  // extern "C"
