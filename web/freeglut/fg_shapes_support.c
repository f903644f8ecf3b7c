/* The few pieces of freeglut's state its shape code reads, for the web. */
#include "fg_gl2.h"

SFG_Structure fgStructure = {NULL};
SFG_State fgState = {GL_FALSE};

void (*fghGenBuffers)(GLsizei, GLuint *) = NULL;
void (*fghDeleteBuffers)(GLsizei, const GLuint *) = NULL;
void (*fghBindBuffer)(GLenum, GLuint) = NULL;
void (*fghBufferData)(GLenum, fghGLsizeiptr, const GLvoid *, GLenum) = NULL;
void (*fghEnableVertexAttribArray)(GLuint) = NULL;
void (*fghDisableVertexAttribArray)(GLuint) = NULL;
void (*fghVertexAttribPointer)(GLuint, GLint, GLenum, GLboolean, GLsizei, const GLvoid *) = NULL;

/* Only out of memory would bring freeglut here; like freeglut, end the program. */
void fgError(const char *format, ...)
{
    (void)format;
    exit(1);
}

/* Only shapes of more than 65535 vertices would; the program draws none. */
void fgWarning(const char *format, ...)
{
    (void)format;
}
