// The recording stand-in for GL, GLU and GLUT, linked into the unit tests instead of the real
// libraries. Nothing is drawn; glutMainLoop returns at once.
#include "gl_recorder.h"

#include <GL/glut.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include "app/app_shell.h"
#include "scene/frame_renderer.h"

namespace {

// Defines GL, GLU and GLUT functions under their real names and signatures, so code that calls
// them links and runs without a window or a graphics context. Each function turns its arguments
// into text with the helpers at the top and hands them to record, which appends to one list shared
// by the whole process. Tests read that list through recordedCalls and empty it with clearCalls,
// or lines from earlier work stay in front. glutInit also keeps the argument pointer it was given.
std::vector<std::string> calls;
// Only the pointer is kept, so it is good for as long as the caller's array lives. clearCalls does
// not reset it.
char** glutInitArgv = nullptr;

// Tries a plain integer form first, then %g with one more digit each time until the text reads
// back as the same value. The limits passed below, 9 for float and 17 for double, are the digits
// that always suffice to tell two values of that type apart.
template <typename Real>
std::string shortest(Real value, int maxDigits)
{
    char text[40];
    // Negative zero compares equal to zero, so this test must come before the whole-number branch,
    // which would print it as 0.
    if (value == 0 && std::signbit(value))
        return "-0";  // a flipped sign shows even where the value is zero
    // Whole numbers skip the loop because %g with few digits turns to exponents: 800 at one digit
    // gives 8e+02, which reads back as 800 and would be accepted.
    if (value == static_cast<Real>(static_cast<long long>(value)) && value < 1e15 && value > -1e15) {
        std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value));
        return text;
    }
    for (int digits = 1; digits <= maxDigits; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(value));
        // The text is narrowed to Real before comparing. For the float 0.1f, "0.1" matches at one
        // digit; compared as doubles it would not, since 0.1f widens to about 0.10000000149.
        if (static_cast<Real>(std::strtod(text, nullptr)) == value)
            break;
    }
    return text;
}

std::string arg(float value) { return shortest(value, 9); }
// A value computed in float and then passed as a double shows its float rounding: 4/3 comes out as
// 1.3333333730697632.
std::string arg(double value) { return shortest(value, 17); }
std::string arg(int value) { return std::to_string(value); }

// Reads count elements, so the array must hold at least that many. Elements go through the float
// overload, giving text such as {0, 0.5, 1, 1}.
std::string arg(const GLfloat* values, int count)
{
    std::string text = "{";
    for (int i = 0; i < count; ++i)
        text += (i ? ", " : "") + arg(values[i]);
    return text + "}";
}

// Bytes outside printable ASCII become \xNN, so a label in an 8-bit encoding can be compared as
// plain text: byte 0xEC is written as \xEC. The input must end in a null byte.
std::string quoted(const char* text)
{
    std::string quoted = "\"";
    for (; *text; ++text) {
        // Where char is signed, 0xEC would be negative, fail the range test for the wrong reason
        // and print as FFFFFFEC. The cast keeps it in 0 to 255.
        const auto byte = static_cast<unsigned char>(*text);
        if (byte >= 0x20 && byte < 0x7F) {
            quoted += *text;
        } else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02X", byte);
            quoted += escape;
        }
    }
    return quoted + "\"";
}

// A value without a case is still recorded, as hex, so a new constant shows up in a failing
// comparison instead of vanishing. Add a case here to get its name.
std::string enumName(GLenum value)
{
    switch (value) {
    case GL_PROJECTION: return "GL_PROJECTION";
    case GL_MODELVIEW: return "GL_MODELVIEW";
    case GL_DEPTH_TEST: return "GL_DEPTH_TEST";
    case GL_LIGHTING: return "GL_LIGHTING";
    case GL_LIGHT0: return "GL_LIGHT0";
    case GL_LIGHT1: return "GL_LIGHT1";
    case GL_SMOOTH: return "GL_SMOOTH";
    case GL_FLAT: return "GL_FLAT";
    case GL_FRONT: return "GL_FRONT";
    case GL_BACK: return "GL_BACK";
    case GL_FRONT_AND_BACK: return "GL_FRONT_AND_BACK";
    case GL_POSITION: return "GL_POSITION";
    case GL_AMBIENT: return "GL_AMBIENT";
    case GL_DIFFUSE: return "GL_DIFFUSE";
    case GL_SPECULAR: return "GL_SPECULAR";
    case GL_SHININESS: return "GL_SHININESS";
    default: {
        char hex[16];
        std::snprintf(hex, sizeof hex, "0x%X", value);
        return hex;
    }
    }
}

// The program's own callbacks by name; anything else would be a wiring fault.
template <typename Callback>
std::string callbackName(Callback callback)
{
    using Erased = void (*)();
    // The callbacks have different signatures, so they are converted to one function pointer type
    // just for comparison. The converted pointer must not be called.
    const auto erased = reinterpret_cast<Erased>(callback);
    if (erased == reinterpret_cast<Erased>(&drawFrame)) return "drawFrame";
    if (erased == reinterpret_cast<Erased>(&reshapeWindow)) return "reshapeWindow";
    if (erased == reinterpret_cast<Erased>(&handleKey)) return "handleKey";
    if (erased == reinterpret_cast<Erased>(&handleMenu)) return "handleMenu";
    // An unexpected callback does not stop the run; its text makes the comparison of the call list
    // fail instead.
    return callback ? "unknown callback" : "null";
}

// With no arguments the line still gets its brackets, as in glLoadIdentity(), so every line has
// the same shape.
void record(const char* name, std::initializer_list<std::string> args = {})
{
    std::string line = name;
    line += '(';
    bool first = true;
    for (const std::string& text : args) {
        line += (first ? "" : ", ") + text;
        first = false;
    }
    calls.push_back(line + ')');
}

}  // namespace

// This is a reference to the live list, not a snapshot: later calls add to it and clearCalls
// empties it. Copy it to keep it.
const std::vector<std::string>& recordedCalls() { return calls; }
void clearCalls() { calls.clear(); }
char** lastGlutInitArgv() { return glutInitArgv; }

extern "C" {

// OpenGL
void GLAPIENTRY glClear(GLbitfield mask)
{
    // The mask is a combination of bits, so it is shown in hex rather than looked up by name:
    // colour 0x4000 with depth 0x100 gives 0x4100.
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%X", mask);
    record("glClear", {hex});
}
void GLAPIENTRY glClearColor(GLclampf r, GLclampf g, GLclampf b, GLclampf a)
{
    record("glClearColor", {arg(r), arg(g), arg(b), arg(a)});
}
void GLAPIENTRY glLoadIdentity() { record("glLoadIdentity"); }
void GLAPIENTRY glMatrixMode(GLenum mode) { record("glMatrixMode", {enumName(mode)}); }
void GLAPIENTRY glViewport(GLint x, GLint y, GLsizei width, GLsizei height)
{
    record("glViewport", {arg(x), arg(y), arg(width), arg(height)});
}
void GLAPIENTRY glPushMatrix() { record("glPushMatrix"); }
void GLAPIENTRY glPopMatrix() { record("glPopMatrix"); }
void GLAPIENTRY glTranslatef(GLfloat x, GLfloat y, GLfloat z)
{
    record("glTranslatef", {arg(x), arg(y), arg(z)});
}
void GLAPIENTRY glRotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z)
{
    record("glRotatef", {arg(angle), arg(x), arg(y), arg(z)});
}
void GLAPIENTRY glEnable(GLenum capability) { record("glEnable", {enumName(capability)}); }
void GLAPIENTRY glShadeModel(GLenum mode) { record("glShadeModel", {enumName(mode)}); }
void GLAPIENTRY glLightfv(GLenum light, GLenum name, const GLfloat* values)
{
    // Four values are read whatever the parameter name, so the caller's array must hold four.
    record("glLightfv", {enumName(light), enumName(name), arg(values, 4)});
}
void GLAPIENTRY glMaterialfv(GLenum face, GLenum name, const GLfloat* values)
{
    record("glMaterialfv", {enumName(face), enumName(name), arg(values, 4)});
}
void GLAPIENTRY glMaterialf(GLenum face, GLenum name, GLfloat value)
{
    record("glMaterialf", {enumName(face), enumName(name), arg(value)});
}

// GLU
void GLAPIENTRY gluPerspective(GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar)
{
    record("gluPerspective", {arg(fovy), arg(aspect), arg(zNear), arg(zFar)});
}
void GLAPIENTRY gluLookAt(GLdouble eyeX, GLdouble eyeY, GLdouble eyeZ, GLdouble centerX,
                          GLdouble centerY, GLdouble centerZ, GLdouble upX, GLdouble upY,
                          GLdouble upZ)
{
    record("gluLookAt", {arg(eyeX), arg(eyeY), arg(eyeZ), arg(centerX), arg(centerY),
                         arg(centerZ), arg(upX), arg(upY), arg(upZ)});
}

// GLUT
void FGAPIENTRY glutInitDisplayMode(unsigned int mode)
{
    // arg has no unsigned overload, and a call with one would be ambiguous between float, double
    // and int. The mode is written in decimal: GLUT_DOUBLE (2) with GLUT_DEPTH (16) gives 18.
    record("glutInitDisplayMode", {std::to_string(mode)});
}
void FGAPIENTRY glutInit(int* argc, char** argv)
{
    glutInitArgv = argv;
    std::string words = "{";
    // Neither the count nor the array is changed, whereas real GLUT removes the options it
    // recognises. An option such as -iconic therefore stays in the recorded words.
    for (int i = 0; i < *argc; ++i)
        words += (i ? ", " : "") + quoted(argv[i]);
    record("glutInit", {arg(*argc), words + "}"});
}
void FGAPIENTRY glutInitWindowPosition(int x, int y)
{
    record("glutInitWindowPosition", {arg(x), arg(y)});
}
void FGAPIENTRY glutInitWindowSize(int width, int height)
{
    record("glutInitWindowSize", {arg(width), arg(height)});
}
int FGAPIENTRY glutCreateWindow(const char* title)
{
    record("glutCreateWindow", {quoted(title)});
    // A fixed id, since no window is tracked; real GLUT numbers its windows from 1.
    return 1;
}
void FGAPIENTRY glutKeyboardFunc(void (*callback)(unsigned char, int, int))
{
    record("glutKeyboardFunc", {callbackName(callback)});
}
void FGAPIENTRY glutIdleFunc(void (*callback)())
{
    record("glutIdleFunc", {callbackName(callback)});
}
void FGAPIENTRY glutDisplayFunc(void (*callback)())
{
    record("glutDisplayFunc", {callbackName(callback)});
}
void FGAPIENTRY glutReshapeFunc(void (*callback)(int, int))
{
    record("glutReshapeFunc", {callbackName(callback)});
}
void FGAPIENTRY glutMainLoop() { record("glutMainLoop"); }
int FGAPIENTRY glutCreateMenu(void (*callback)(int))
{
    record("glutCreateMenu", {callbackName(callback)});
    return 1;
}
void FGAPIENTRY glutAddMenuEntry(const char* label, int value)
{
    record("glutAddMenuEntry", {quoted(label), arg(value)});
}
void FGAPIENTRY glutAttachMenu(int button) { record("glutAttachMenu", {arg(button)}); }
void FGAPIENTRY glutSwapBuffers() { record("glutSwapBuffers"); }
void FGAPIENTRY glutSolidTeapot(double size) { record("glutSolidTeapot", {arg(size)}); }
void FGAPIENTRY glutSolidSphere(double radius, GLint slices, GLint stacks)
{
    record("glutSolidSphere", {arg(radius), arg(slices), arg(stacks)});
}
void FGAPIENTRY glutSolidTorus(double innerRadius, double outerRadius, GLint sides, GLint rings)
{
    record("glutSolidTorus", {arg(innerRadius), arg(outerRadius), arg(sides), arg(rings)});
}

}  // extern "C"
