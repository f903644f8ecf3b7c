// GLUT for TEZMO in a browser, the entry points that work on OpenGL's side rather than the
// page's (glut.js): the end of a frame.
#include <GL/glut.h>

extern "C" {

// The picture is shown when the browser next composites the canvas, once the frame's callback
// has returned; here the frame's last draws are flushed to WebGL.
void glutSwapBuffers(void) { glFlush(); }

}  // extern "C"
