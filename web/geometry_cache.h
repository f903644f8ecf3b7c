// The geometry cache's side of the OpenGL layer (geometry_cache.cpp): the draws it is given,
// with the vertex arrays as they are when each is made, and the draw it asks of the layer.
#ifndef TEZMO_WEB_GEOMETRY_CACHE_H
#define TEZMO_WEB_GEOMETRY_CACHE_H

#include <GL/gl.h>

#include <cstddef>
#include <cstdint>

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

// Adds a draw to the batch, reading the arrays now; a vertex the batch holds that has changed
// since ends the batch before it.
void batchDraw(GLenum mode, const Indices& indices, const VertexArray& positions, const VertexArray& normals);
// Ends the batch, if one is open, and draws it.
void endBatch();
// Hands geometry `id` to WebGL again: a context given back after a loss holds nothing.
void handOverAgain(int id);

// The layer's (gl11.cpp): draws geometry `id`, which WebGL holds, with OpenGL's state now.
void drawHeld(int id);

#endif
