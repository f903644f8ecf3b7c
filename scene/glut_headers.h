// GL, GLU and GLUT in one include. freeglut's own header where it is installed: a Windows
// freeglut has no GL/glut.h unless it was built as a GLUT replacement, and on Windows that
// header is what makes glutInit, glutCreateWindow and glutCreateMenu end the process through
// this program's own exit. Any other GLUT is reached through the classic header.
#pragma once

#if __has_include(<GL/freeglut.h>)
#include <GL/freeglut.h>
#else
#include <GL/glut.h>
#endif
