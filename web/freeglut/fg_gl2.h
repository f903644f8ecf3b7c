/* freeglut's OpenGL 2.0 entry points, which its shape code names but, with no OpenGL 2.0 path
 * on the web, never calls. */
#ifndef TEZMO_WEB_FG_GL2_H
#define TEZMO_WEB_FG_GL2_H

#include "fg_internal.h"

#define FGH_ARRAY_BUFFER 0x8892
#define FGH_STATIC_DRAW 0x88E4
#define FGH_ELEMENT_ARRAY_BUFFER 0x8893

typedef int fghGLsizeiptr;
extern void (*fghGenBuffers)(GLsizei n, GLuint *buffers);
extern void (*fghDeleteBuffers)(GLsizei n, const GLuint *buffers);
extern void (*fghBindBuffer)(GLenum target, GLuint buffer);
extern void (*fghBufferData)(GLenum target, fghGLsizeiptr size, const GLvoid *data, GLenum usage);
extern void (*fghEnableVertexAttribArray)(GLuint index);
extern void (*fghDisableVertexAttribArray)(GLuint index);
extern void (*fghVertexAttribPointer)(GLuint index, GLint size, GLenum type, GLboolean normalized,
                                      GLsizei stride, const GLvoid *pointer);

#endif
