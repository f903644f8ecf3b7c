// The geometry cache of the OpenGL layer: which geometry resident in WebGL draws what the program's
// draws ask for. The layer (gl11.cpp) adds each draw with the vertex arrays as they are then; the
// draws between two flushes are one batch, and the cache answers which resident geometry draws
// it, uploading a new one (webgl_bridge.h) when none matches. It never calls back into the layer:
// the layer draws what the cache names, and deletes what it evicts, after the draws before.
#ifndef TEZMO_WEB_GEOMETRY_CACHE_H
#define TEZMO_WEB_GEOMETRY_CACHE_H

#include <GL/gl.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// A vertex array as glVertexPointer or glNormalPointer set it, of floats.
struct VertexArray {
    bool enabled = false;
    int size = 3;  // floats a vertex
    GLsizei stride = 0;
    const GLvoid* pointer = nullptr;
};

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
struct CachedDraw {
    GLenum mode;
    GLenum type;
    GLint first;
    GLsizei count;
    std::vector<char> list;  // the indices' bytes, as given
    int low, high;           // the vertices it uses

    Indices indices() const { return {type, list.data(), first, count}; }
};

// A batch of draws with the vertices they use, resident in WebGL. The vertices are kept as the
// arrays gave them, packed, so that the next frame's can be compared a block at a time.
struct Geometry {
    int id = 0;
    std::vector<CachedDraw> draws;
    int size = 3;                  // coordinates a position
    bool normalsGiven = true;      // or OpenGL's first current normal, (0, 0, 1), for all
    int low = 0;                   // the first vertex kept
    int count = 0;                 // how many
    std::vector<float> positions;  // `size` floats a vertex, from `low` on
    std::vector<float> normals;    // 3 a vertex
    std::vector<std::uint32_t> triangleIndices;  // of its triangles, counted from `low`
    unsigned lastUsed = 0;
};

struct GeometryCache {
    std::size_t budget = 4u << 20;  // bytes of geometry kept for comparison, past which the least
                                    // recently used are evicted
    std::vector<std::unique_ptr<Geometry>> resident;  // in the order they were uploaded
    std::vector<int> evicted;  // evicted, and still to be deleted from WebGL, in that order
    int nextId = 1;
    unsigned uses = 0;
    VertexArray positions, normals;  // as the draw being added gives them
    // The batch being added to: the resident geometry its draws match so far, or the one they
    // make anew.
    bool batchOpen = false;
    Geometry* matching = nullptr;
    std::size_t matched = 0;
    std::unique_ptr<Geometry> building;
};

// Adds a draw to the batch, reading the arrays now. A vertex the batch holds that has changed
// since ends the batch before it: the resident geometry that draws that batch is returned, to be
// drawn before this draw; otherwise 0.
int cacheAddDraw(GeometryCache& cache, GLenum mode, const Indices& indices, const VertexArray& positions,
                 const VertexArray& normals);
// Ends the batch: the resident geometry that draws it, uploaded now if it is new, or 0 when no
// batch was open.
int cacheFlush(GeometryCache& cache);
// Marks resident geometry `id` used now, as a batch it draws would; false when it is not resident.
bool cacheUse(GeometryCache& cache, int id);
// Uploads every resident geometry again, under its id, for a context restored after a loss,
// which holds nothing.
void cacheRestore(const GeometryCache& cache);

#endif
