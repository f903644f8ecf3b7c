// What a program on the page's GLUT receives: every call of its keyboard, menu and reshape
// routines, kept in `tezmoCalls` as [kind, values...], and the frames it draws counted in
// `tezmoFrames`. Escape, or the menu's third entry, ends it with exit(0), as TEZMO does.
#include <GL/glut.h>
#include <emscripten.h>

#include <cstdlib>

#include "case_window.h"

namespace {

constexpr int escape = 27;
constexpr int endEntry = 3;

EM_JS(void, keep, (int kind, int a, int b, int c), {
    const kinds = ['key', 'menu', 'reshape'];
    window.tezmoCalls = window.tezmoCalls || [];
    tezmoCalls.push([kinds[kind]].concat(kind === 0 ? [a, b, c] : kind === 1 ? [a] : [a, b]));
});

void pressed(unsigned char key, int x, int y)
{
    keep(0, key, x, y);
    if (key == escape)
        std::exit(0);
}

void chosen(int value)
{
    keep(1, value, 0, 0);
    if (value == endEntry)
        std::exit(0);
}

void reshaped(int width, int height)
{
    keep(2, width, height, 0);
    glViewport(0, 0, width, height);
}

}  // namespace

int main(int argc, char** argv)
{
    openCaseWindow(&argc, argv, GLUT_DOUBLE | GLUT_RGB | GLUT_DEPTH, "input cases");
    glutReshapeFunc(reshaped);
    glutKeyboardFunc(pressed);
    glutCreateMenu(chosen);
    glutAddMenuEntry("one", 1);
    glutAddMenuEntry("two", 2);
    glutAddMenuEntry("end", endEntry);
    glutAttachMenu(GLUT_RIGHT_BUTTON);
    glutMainLoop();
    return 0;
}
