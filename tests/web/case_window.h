// What the page's small test programs share: a window of their own that clears to one colour
// every frame and counts its frames in `tezmoFrames`, so that a test sees them go on or stop.
#pragma once

#include <GL/glut.h>
#include <emscripten.h>

EM_JS(void, countCaseFrame, (), { window.tezmoFrames = (window.tezmoFrames || 0) + 1; });

inline void drawCaseFrame()
{
    glClearColor(0.2f, 0.4f, 0.6f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glutSwapBuffers();
    countCaseFrame();
}

// The program's window, 400 x 300 pixels, drawn whenever GLUT is idle or asks for it.
inline void openCaseWindow(int* argc, char** argv, unsigned int displayMode, const char* title)
{
    glutInit(argc, argv);
    glutInitDisplayMode(displayMode);
    glutInitWindowSize(400, 300);
    glutCreateWindow(title);
    glutDisplayFunc(drawCaseFrame);
    glutIdleFunc(drawCaseFrame);
}
