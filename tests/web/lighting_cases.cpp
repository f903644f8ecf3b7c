// The page's lighting, case by case, through the layer's own OpenGL calls and its vertex shader:
// each case is one triangle in a cell of its own, lit as the case says, in a colour the test
// has worked out by hand; above the cells, the clear colour. The cases come from the test, put
// into the page as `tezmoCases`. Each triangle is drawn by a list of indices of its own, of one
// of the three widths in turn, so that a cell drawn with another's list shows it. The last key
// pressed, with the pointer's place, is kept in `tezmoKey`.
#include <GL/glut.h>
#include <emscripten.h>

#include <cmath>
#include <vector>

namespace {

// One case, as the test lays it out (floats).
struct Case {
    float normal[3];
    float scale[3];  // of the model-view matrix
    float lightPosition[4];
    float lightAmbient[3], lightDiffuse[3], lightSpecular[3];
    float ambient[3], diffuse[4], specular[3], emission[3], shininess;
    float face;      // 1 front, 2 back, 3 both
    float lighting;  // 0 or 1
    float colour[4]; // the current colour, unlit
    float secondLightPosition[4], secondLightDiffuse[3];  // GL_LIGHT1, dark unless given
    float spread;    // 1: the triangle's corners are vertices 0 and the last two of spreadVertices
};

constexpr int spreadVertices = 70000;  // more than 16-bit indices count
constexpr GLfloat clearColour[4] = {0.2f, 0.4f, 0.6f, 1};

constexpr int cell = 20;                 // pixels each way
constexpr float triangleRadius = 3;      // in eye space: the triangle covers its cell
constexpr int floatsPerCase = sizeof(Case) / sizeof(float);

EM_JS(int, caseCount, (), { return tezmoCases.length; });
EM_JS(void, readCase, (int index, float* values, int count), {
    HEAPF32.set(tezmoCases[index].slice(0, count), values >> 2);
});
EM_JS(void, keepKey, (int key, int x, int y), { window.tezmoKey = [key, x, y]; });

void pressed(unsigned char key, int x, int y) { keepKey(key, x, y); }

void withAlpha(const float rgb[3], float alpha, float out[4])
{
    out[0] = rgb[0];
    out[1] = rgb[1];
    out[2] = rgb[2];
    out[3] = alpha;
}

void drawCase(int index, const Case& c)
{
    // OpenGL's first material for both faces, then the case's for its face.
    const GLfloat ambient[4] = {0.2f, 0.2f, 0.2f, 1}, diffuse[4] = {0.8f, 0.8f, 0.8f, 1}, black[4] = {0, 0, 0, 1};
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, black);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, black);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 0);
    const GLenum face = c.face == 1 ? GL_FRONT : c.face == 2 ? GL_BACK : GL_FRONT_AND_BACK;
    GLfloat value[4];
    withAlpha(c.ambient, 1, value);
    glMaterialfv(face, GL_AMBIENT, value);
    glMaterialfv(face, GL_DIFFUSE, c.diffuse);
    withAlpha(c.specular, 1, value);
    glMaterialfv(face, GL_SPECULAR, value);
    withAlpha(c.emission, 1, value);
    glMaterialfv(face, GL_EMISSION, value);
    glMaterialf(face, GL_SHININESS, c.shininess);

    glLoadIdentity();
    glLightfv(GL_LIGHT0, GL_POSITION, c.lightPosition);
    withAlpha(c.lightAmbient, 1, value);
    glLightfv(GL_LIGHT0, GL_AMBIENT, value);
    withAlpha(c.lightDiffuse, 1, value);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, value);
    withAlpha(c.lightSpecular, 1, value);
    glLightfv(GL_LIGHT0, GL_SPECULAR, value);
    glLightfv(GL_LIGHT1, GL_POSITION, c.secondLightPosition);
    withAlpha(c.secondLightDiffuse, 1, value);
    glLightfv(GL_LIGHT1, GL_DIFFUSE, value);
    if (c.lighting != 0)
        glEnable(GL_LIGHTING);
    else
        glDisable(GL_LIGHTING);
    glColor4f(c.colour[0], c.colour[1], c.colour[2], c.colour[3]);

    // An equilateral triangle about the cell's middle in eye space, so that a light on its axis
    // reaches its three corners alike: each corner is lit the same, and so is every pixel.
    const GLfloat scale[16] = {c.scale[0], 0, 0, 0, 0, c.scale[1], 0, 0, 0, 0, c.scale[2], 0, 0, 0, 0, 1};
    glMultMatrixf(scale);
    GLfloat vertices[9], normals[9];
    for (int k = 0; k < 3; ++k) {
        const double angle = (90 + 120 * k) * 3.14159265358979323846 / 180;
        vertices[3 * k] = static_cast<GLfloat>(triangleRadius * std::cos(angle)) / c.scale[0];
        vertices[3 * k + 1] = static_cast<GLfloat>(triangleRadius * std::sin(angle)) / c.scale[1];
        vertices[3 * k + 2] = 0;
        for (int i = 0; i < 3; ++i)
            normals[3 * k + i] = c.normal[i];
    }
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    if (c.spread != 0) {
        // The same triangle as corners 0, n - 2 and n - 1 of n vertices: 32-bit indices.
        static std::vector<GLfloat> spreadPositions(3 * spreadVertices), spreadNormals(3 * spreadVertices);
        const GLuint corners[3] = {0, spreadVertices - 2, spreadVertices - 1};
        for (int k = 0; k < 3; ++k)
            for (int i = 0; i < 3; ++i) {
                spreadPositions[3 * corners[k] + i] = vertices[3 * k + i];
                spreadNormals[3 * corners[k] + i] = normals[3 * k + i];
            }
        glVertexPointer(3, GL_FLOAT, 0, spreadPositions.data());
        glNormalPointer(GL_FLOAT, 0, spreadNormals.data());
        glDrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_INT, corners);
    } else {
        // The corners as vertices 0, k and 4 of five, k from 1 to 3 by the case; the vertices
        // between are copies of the first corner, so that a list of another case's draws a
        // triangle of no area.
        const int k = 1 + index % 3;
        GLfloat slotPositions[15], slotNormals[15];
        for (int slot = 0; slot < 5; ++slot) {
            const int corner = slot == 4 ? 2 : slot == k ? 1 : 0;
            for (int i = 0; i < 3; ++i) {
                slotPositions[3 * slot + i] = vertices[3 * corner + i];
                slotNormals[3 * slot + i] = normals[3 * corner + i];
            }
        }
        glVertexPointer(3, GL_FLOAT, 0, slotPositions);
        glNormalPointer(GL_FLOAT, 0, slotNormals);
        const GLubyte bytes[3] = {0, static_cast<GLubyte>(k), 4};
        const GLushort shorts[3] = {0, static_cast<GLushort>(k), 4};
        const GLuint ints[3] = {0, static_cast<GLuint>(k), 4};
        switch (index % 3) {
        case 0: glDrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_BYTE, bytes); break;
        case 1: glDrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_SHORT, shorts); break;
        default: glDrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_INT, ints); break;
        }
    }
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
}

void drawCases()
{
    glViewport(0, 0, caseCount() * cell, 2 * cell);
    glClearColor(clearColour[0], clearColour[1], clearColour[2], clearColour[3]);
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();  // eye space is clip space: the cell spans -1 to 1 each way
    glMatrixMode(GL_MODELVIEW);
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHT1);
    for (int i = 0; i < caseCount(); ++i) {
        Case c;
        readCase(i, reinterpret_cast<float*>(&c), floatsPerCase);
        glViewport(i * cell, 0, cell, cell);
        drawCase(i, c);
    }
    glutSwapBuffers();
}

}  // namespace

int main(int argc, char** argv)
{
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_DOUBLE | GLUT_RGB | GLUT_DEPTH);
    glutInitWindowSize(caseCount() * cell, 2 * cell);
    glutCreateWindow("lighting cases");
    glutDisplayFunc(drawCases);
    glutIdleFunc(drawCases);
    glutKeyboardFunc(pressed);
    glutMainLoop();
    return 0;
}
