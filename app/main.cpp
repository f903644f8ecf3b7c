// TEZMO: a teapot, a sphere and a torus moving about the origin, in one GLUT window.
#include "scene/glut_headers.h"

#include "app_shell.h"
#include "scene/frame_renderer.h"

void initScene()
{
    // A starting projection and camera only: the first reshape and the first frame replace them.
    glMatrixMode(GL_PROJECTION);
    gluPerspective(45.0, 1.0, 1.0, 1000.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(0.0, 5.0, 20.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);

    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glShadeModel(GL_SMOOTH);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT1);  // the only light; its colours and position are sent every frame

    buildMenu();  // while the new window is current, so the menu belongs to it
}

// The command line goes to GLUT as it is: its own window-system options work, the rest is ignored.
// On Windows freeglut's header routes glutInit, glutCreateWindow and glutCreateMenu to the
// variants that end the process through this program's own exit.
int main(int argc, char** argv)
{
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    glutInit(&argc, argv);
    glutInitWindowPosition(0, 0);
    glutInitWindowSize(800, 600);  // pixels
    glutCreateWindow("TEZMO");
    initScene();

    glutKeyboardFunc(handleKey);
    glutIdleFunc(drawFrame);  // a new frame whenever GLUT has nothing else to do
    glutDisplayFunc(drawFrame);
    glutReshapeFunc(reshapeWindow);
    glutMainLoop();
    return 0;
}
