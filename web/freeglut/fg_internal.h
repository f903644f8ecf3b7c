/* What freeglut's shape code (fg_geometry.c, fg_teapot.c) needs of freeglut's internals, for
 * the web: the shapes are drawn through OpenGL 1.1's vertex arrays, there is no OpenGL 2.0 path
 * and no window structure, and GLUT is always initialised by the time a shape is drawn. */
#ifndef TEZMO_WEB_FG_INTERNAL_H
#define TEZMO_WEB_FG_INTERNAL_H

#include <GL/freeglut.h>
/* freeglut's shape code takes the C library's declarations (sqrt, memset, memcpy, malloc)
 * from this header, as it does from freeglut's own. */
#include <math.h>
#include <stdlib.h>
#include <string.h>

typedef struct {
    GLint attribute_v_coord, attribute_v_normal, attribute_v_texture;
} SFG_WindowGL;
typedef struct {
    GLboolean VisualizeNormals;
} SFG_WindowState;
typedef struct {
    SFG_WindowGL Window;
    SFG_WindowState State;
} SFG_Window;
typedef struct {
    SFG_Window *CurrentWindow; /* always none: freeglut then draws with OpenGL 1.1 */
} SFG_Structure;
typedef struct {
    GLboolean HasOpenGL20;     /* always false */
} SFG_State;

extern SFG_Structure fgStructure;
extern SFG_State fgState;

/* freeglut's reports of allocation failures and oversized shapes, on standard error. */
void fgError(const char *format, ...);
void fgWarning(const char *format, ...);

#define FREEGLUT_EXIT_IF_NOT_INITIALISED(name)
#define FREEGLUT_INTERNAL_ERROR_EXIT_IF_NOT_DISPLAYING_WINDOW(name)

#endif
