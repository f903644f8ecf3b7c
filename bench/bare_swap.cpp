// The benchmark's yardstick: a window like TEZMO's whose every frame is only the clear and the
// swap. What a TEZMO frame costs beyond this is its camera, light, materials and three solids.
#include <GL/glut.h>

#include <cstdlib>

namespace {

void drawEmptyFrame()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_ACCUM_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glutSwapBuffers();
}

void handleKey(unsigned char key, int, int)
{
    if (key == 27)  // Escape, so that it ends as TEZMO does
        std::exit(0);
}

}  // namespace

int main(int argc, char** argv)
{
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    glutInit(&argc, argv);
    glutInitWindowSize(800, 600);
    glutInitWindowPosition(0, 0);
    glutCreateWindow("bare clear and swap");
    glutKeyboardFunc(handleKey);
    glutIdleFunc(drawEmptyFrame);
    glutDisplayFunc(drawEmptyFrame);
    glutMainLoop();
    return 0;
}
