/* The few pieces of freeglut's state its shape code reads, for the web. */
#include "fg_gl2.h"

#include <stdarg.h>
#include <stdio.h>

SFG_Structure fgStructure = {NULL};
SFG_State fgState = {GL_FALSE};

void (*fghGenBuffers)(GLsizei, GLuint *) = NULL;
void (*fghDeleteBuffers)(GLsizei, const GLuint *) = NULL;
void (*fghBindBuffer)(GLenum, GLuint) = NULL;
void (*fghBufferData)(GLenum, fghGLsizeiptr, const GLvoid *, GLenum) = NULL;
void (*fghEnableVertexAttribArray)(GLuint) = NULL;
void (*fghDisableVertexAttribArray)(GLuint) = NULL;
void (*fghVertexAttribPointer)(GLuint, GLint, GLenum, GLboolean, GLsizei, const GLvoid *) = NULL;

/* freeglut's own words, as freeglut writes them: out of memory ends the program; a shape of
 * more than 65535 vertices is only warned about. The program meets neither. */
void fgError(const char *format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    fputs("freeglut: ", stderr);
    vfprintf(stderr, format, arguments);
    fputc('\n', stderr);
    va_end(arguments);
    exit(1);
}

void fgWarning(const char *format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    fputs("freeglut: ", stderr);
    vfprintf(stderr, format, arguments);
    fputc('\n', stderr);
    va_end(arguments);
}
