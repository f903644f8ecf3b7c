/* GLUT for TEZMO in a browser: the window, the frame loop, keys, reshape and the pop-up menu
 * come from glut.js over a canvas; the solid shapes are freeglut's own code. This is not
 * freeglut's menu, which draws labels in a Latin-1 font: labels are shown as the Windows-1250
 * text they are, so this header does not say FREEGLUT. */
#ifndef TEZMO_WEB_GLUT_H
#define TEZMO_WEB_GLUT_H

#include <GL/gl.h>
#include <GL/glu.h>

#ifdef __cplusplus
extern "C" {
#endif

#define GLUT_RGB 0
#define GLUT_RGBA 0
#define GLUT_SINGLE 0
#define GLUT_DOUBLE 2
#define GLUT_DEPTH 16

#define GLUT_LEFT_BUTTON 0
#define GLUT_MIDDLE_BUTTON 1
#define GLUT_RIGHT_BUTTON 2

void glutInit(int *argc, char **argv);
void glutInitDisplayMode(unsigned int mode);
void glutInitWindowPosition(int x, int y);
void glutInitWindowSize(int width, int height);
int glutCreateWindow(const char *title);

void glutKeyboardFunc(void (*callback)(unsigned char key, int x, int y));
void glutIdleFunc(void (*callback)(void));
void glutDisplayFunc(void (*callback)(void));
void glutReshapeFunc(void (*callback)(int width, int height));
void glutMainLoop(void);
void glutSwapBuffers(void);

int glutCreateMenu(void (*callback)(int value));
void glutAddMenuEntry(const char *label, int value);
void glutAttachMenu(int button);

void glutSolidTeapot(double size);
void glutSolidSphere(double radius, GLint slices, GLint stacks);
void glutSolidTorus(double innerRadius, double outerRadius, GLint sides, GLint rings);

#ifdef __cplusplus
}
#endif

#endif
