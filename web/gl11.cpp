// OpenGL 1.1 and GLU for the browser, for the calls TEZMO and freeglut's shapes make: the
// matrix stacks with GLU's perspective and camera matrices, the fixed-function lighting equation
// computed per vertex (one positional light, front material, non-local viewer, single-sided),
// vertex arrays drawn as triangles, depth test and smooth shading. Each vertex leaves here
// transformed to clip space and lit; WebGL (glut.js) only clips, interpolates and tests depth.
#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>
#include <cstring>
#include <vector>

extern "C" {
// In glut.js.
void tezmoWebglClear(float red, float green, float blue, float alpha, int colour, int depth);
void tezmoWebglViewport(int x, int y, int width, int height);
void tezmoWebglDraw(const float* vertices, int count, int depthTest);
void glutSwapBuffers(void);
}

namespace {

struct Matrix {
    float m[16];  // column-major, as OpenGL keeps it
};

constexpr Matrix identity = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};

Matrix multiply(const Matrix& a, const Matrix& b)
{
    Matrix product{};
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row) {
            float sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += a.m[k * 4 + row] * b.m[column * 4 + k];
            product.m[column * 4 + row] = sum;
        }
    return product;
}

struct Vec4 {
    float x, y, z, w;
};

Vec4 transform(const Matrix& a, Vec4 v)
{
    return {a.m[0] * v.x + a.m[4] * v.y + a.m[8] * v.z + a.m[12] * v.w,
            a.m[1] * v.x + a.m[5] * v.y + a.m[9] * v.z + a.m[13] * v.w,
            a.m[2] * v.x + a.m[6] * v.y + a.m[10] * v.z + a.m[14] * v.w,
            a.m[3] * v.x + a.m[7] * v.y + a.m[11] * v.z + a.m[15] * v.w};
}

struct Colour {
    float r, g, b, a;
};

struct Light {
    Colour ambient{0, 0, 0, 1}, diffuse{0, 0, 0, 1}, specular{0, 0, 0, 1};
    Vec4 position{0, 0, 1, 0};  // in eye space, as sent
    bool enabled = false;
};

struct Material {
    Colour ambient{0.2f, 0.2f, 0.2f, 1}, diffuse{0.8f, 0.8f, 0.8f, 1}, specular{0, 0, 0, 1},
        emission{0, 0, 0, 1};
    float shininess = 0;
};

struct ClientArray {
    bool enabled = false;
    int size = 3;
    GLsizei stride = 0;
    const GLvoid* pointer = nullptr;
};

constexpr int stackDepth = 32;
constexpr int lightCount = 8;
constexpr Colour lightModelAmbient = {0.2f, 0.2f, 0.2f, 1};
constexpr int floatsPerVertex = 8;  // clip x, y, z, w; red, green, blue, alpha

struct State {
    std::vector<Matrix> modelview{identity}, projection{identity};
    GLenum matrixMode = GL_MODELVIEW;
    Light lights[lightCount];
    Material front;
    bool lighting = false;
    bool depthTest = false;
    Colour clearColour{0, 0, 0, 0};
    Colour current{1, 1, 1, 1};
    ClientArray vertices, normals;
    std::vector<float> batch;  // triangles waiting to be drawn
    std::vector<Colour> litCache;
    std::vector<Vec4> clipCache;
    std::vector<bool> done;
};

State gl;

std::vector<Matrix>& currentStack()
{
    return gl.matrixMode == GL_PROJECTION ? gl.projection : gl.modelview;
}

void multiplyCurrent(const Matrix& by)
{
    Matrix& top = currentStack().back();
    top = multiply(top, by);
}

void flush()
{
    if (!gl.batch.empty())
        tezmoWebglDraw(gl.batch.data(), static_cast<int>(gl.batch.size() / floatsPerVertex), gl.depthTest);
    gl.batch.clear();
}

float clamp01(float value) { return value < 0 ? 0 : value > 1 ? 1 : value; }

// The 3 x 3 inverse transpose of the model-view matrix, which carries normals to eye space.
void normalMatrix(const Matrix& a, float n[9])
{
    const float* m = a.m;
    const float c00 = m[5] * m[10] - m[9] * m[6], c01 = m[9] * m[2] - m[1] * m[10], c02 = m[1] * m[6] - m[5] * m[2];
    const float c10 = m[8] * m[6] - m[4] * m[10], c11 = m[0] * m[10] - m[8] * m[2], c12 = m[4] * m[2] - m[0] * m[6];
    const float c20 = m[4] * m[9] - m[8] * m[5], c21 = m[8] * m[1] - m[0] * m[9], c22 = m[0] * m[5] - m[4] * m[1];
    const float det = m[0] * c00 + m[4] * c01 + m[8] * c02;
    const float inverse = det != 0 ? 1 / det : 0;
    // Rows of the inverse are the cofactor columns; its transpose maps normals.
    n[0] = c00 * inverse; n[1] = c10 * inverse; n[2] = c20 * inverse;
    n[3] = c01 * inverse; n[4] = c11 * inverse; n[5] = c21 * inverse;
    n[6] = c02 * inverse; n[7] = c12 * inverse; n[8] = c22 * inverse;
}

// OpenGL 1.1's lighting equation for one vertex, in eye space.
Colour lightVertex(Vec4 position, const float normal[3])
{
    const Material& mat = gl.front;
    float r = mat.emission.r + mat.ambient.r * lightModelAmbient.r;
    float g = mat.emission.g + mat.ambient.g * lightModelAmbient.g;
    float b = mat.emission.b + mat.ambient.b * lightModelAmbient.b;
    for (const Light& light : gl.lights) {
        if (!light.enabled)
            continue;
        float lx = light.position.x, ly = light.position.y, lz = light.position.z;
        if (light.position.w != 0) {
            lx = lx / light.position.w - position.x;
            ly = ly / light.position.w - position.y;
            lz = lz / light.position.w - position.z;
        }
        const float length = std::sqrt(lx * lx + ly * ly + lz * lz);
        if (length > 0) {
            lx /= length; ly /= length; lz /= length;
        }
        r += mat.ambient.r * light.ambient.r;
        g += mat.ambient.g * light.ambient.g;
        b += mat.ambient.b * light.ambient.b;
        const float diffuse = normal[0] * lx + normal[1] * ly + normal[2] * lz;
        if (diffuse > 0) {
            r += diffuse * mat.diffuse.r * light.diffuse.r;
            g += diffuse * mat.diffuse.g * light.diffuse.g;
            b += diffuse * mat.diffuse.b * light.diffuse.b;
            // Non-local viewer: the half vector between the light and the eye's direction, +Z.
            float hx = lx, hy = ly, hz = lz + 1;
            const float hl = std::sqrt(hx * hx + hy * hy + hz * hz);
            if (hl > 0) {
                hx /= hl; hy /= hl; hz /= hl;
            }
            const float nh = normal[0] * hx + normal[1] * hy + normal[2] * hz;
            if (nh > 0) {
                const float specular = std::pow(nh, mat.shininess);
                r += specular * mat.specular.r * light.specular.r;
                g += specular * mat.specular.g * light.specular.g;
                b += specular * mat.specular.b * light.specular.b;
            }
        }
    }
    return {clamp01(r), clamp01(g), clamp01(b), clamp01(mat.diffuse.a)};
}

const float* element(const ClientArray& array, int index, int size)
{
    const int stride = array.stride ? array.stride : size * static_cast<int>(sizeof(float));
    return reinterpret_cast<const float*>(static_cast<const char*>(array.pointer) + index * stride);
}

// Transforms and lights the vertices this draw names, each once, and adds its triangles.
template <typename IndexAt>
void drawIndexed(GLenum mode, GLsizei count, const IndexAt& indexAt)
{
    if (!gl.vertices.enabled || count < 3)
        return;
    int highest = 0;
    for (GLsizei i = 0; i < count; ++i)
        highest = indexAt(i) > highest ? indexAt(i) : highest;
    gl.done.assign(static_cast<std::size_t>(highest) + 1, false);
    gl.clipCache.resize(gl.done.size());
    gl.litCache.resize(gl.done.size());

    const Matrix& modelview = gl.modelview.back();
    const Matrix clipFromObject = multiply(gl.projection.back(), modelview);
    float n[9];
    normalMatrix(modelview, n);
    const auto vertex = [&](int index) {
        if (!gl.done[index]) {
            const float* p = element(gl.vertices, index, gl.vertices.size);
            const Vec4 object{p[0], p[1], gl.vertices.size > 2 ? p[2] : 0, 1};
            gl.clipCache[index] = transform(clipFromObject, object);
            if (gl.lighting) {
                const float* o = gl.normals.enabled ? element(gl.normals, index, 3) : nullptr;
                const float on[3] = {o ? o[0] : 0, o ? o[1] : 0, o ? o[2] : 1};
                const float eyeNormal[3] = {n[0] * on[0] + n[3] * on[1] + n[6] * on[2],
                                            n[1] * on[0] + n[4] * on[1] + n[7] * on[2],
                                            n[2] * on[0] + n[5] * on[1] + n[8] * on[2]};
                gl.litCache[index] = lightVertex(transform(modelview, object), eyeNormal);
            } else {
                gl.litCache[index] = gl.current;
            }
            gl.done[index] = true;
        }
        const Vec4& c = gl.clipCache[index];
        const Colour& colour = gl.litCache[index];
        const float out[floatsPerVertex] = {c.x, c.y, c.z, c.w, colour.r, colour.g, colour.b, colour.a};
        gl.batch.insert(gl.batch.end(), out, out + floatsPerVertex);
    };
    const auto triangle = [&](GLsizei a, GLsizei b, GLsizei c) {
        vertex(indexAt(a));
        vertex(indexAt(b));
        vertex(indexAt(c));
    };
    switch (mode) {
    case GL_TRIANGLES:
        for (GLsizei i = 0; i + 2 < count; i += 3)
            triangle(i, i + 1, i + 2);
        break;
    case GL_TRIANGLE_STRIP:
        for (GLsizei i = 0; i + 2 < count; ++i)
            i % 2 ? triangle(i + 1, i, i + 2) : triangle(i, i + 1, i + 2);
        break;
    case GL_TRIANGLE_FAN:
        for (GLsizei i = 1; i + 1 < count; ++i)
            triangle(0, i, i + 1);
        break;
    default:
        break;  // the program and the solid shapes draw no points or lines
    }
}

void setColour(Colour& colour, const GLfloat* values)
{
    colour = {values[0], values[1], values[2], values[3]};
}

}  // namespace

extern "C" {

void glClearColor(GLclampf red, GLclampf green, GLclampf blue, GLclampf alpha)
{
    gl.clearColour = {red, green, blue, alpha};
}

void glClear(GLbitfield mask)
{
    flush();
    // The accumulation and stencil bits ask for buffers the window does not have.
    tezmoWebglClear(gl.clearColour.r, gl.clearColour.g, gl.clearColour.b, gl.clearColour.a,
                    (mask & GL_COLOR_BUFFER_BIT) != 0, (mask & GL_DEPTH_BUFFER_BIT) != 0);
}

void glViewport(GLint x, GLint y, GLsizei width, GLsizei height)
{
    flush();
    tezmoWebglViewport(x, y, width, height);
}

void glMatrixMode(GLenum mode) { gl.matrixMode = mode; }
void glLoadIdentity() { currentStack().back() = identity; }

void glPushMatrix()
{
    std::vector<Matrix>& stack = currentStack();
    if (stack.size() < stackDepth)
        stack.push_back(stack.back());
}

void glPopMatrix()
{
    std::vector<Matrix>& stack = currentStack();
    if (stack.size() > 1)
        stack.pop_back();
}

void glMultMatrixf(const GLfloat* m)
{
    Matrix by;
    std::memcpy(by.m, m, sizeof by.m);
    multiplyCurrent(by);
}

void glMultMatrixd(const GLdouble* m)
{
    Matrix by;
    for (int i = 0; i < 16; ++i)
        by.m[i] = static_cast<float>(m[i]);
    multiplyCurrent(by);
}

void glTranslatef(GLfloat x, GLfloat y, GLfloat z)
{
    Matrix by = identity;
    by.m[12] = x;
    by.m[13] = y;
    by.m[14] = z;
    multiplyCurrent(by);
}

void glTranslated(GLdouble x, GLdouble y, GLdouble z)
{
    glTranslatef(static_cast<GLfloat>(x), static_cast<GLfloat>(y), static_cast<GLfloat>(z));
}

void glRotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z)
{
    const double radians = angle * 3.14159265358979323846 / 180.0;
    const float s = static_cast<float>(std::sin(radians)), c = static_cast<float>(std::cos(radians));
    const float length = std::sqrt(x * x + y * y + z * z);
    if (length == 0)
        return;
    x /= length;
    y /= length;
    z /= length;
    const float t = 1 - c;
    const Matrix by = {{t * x * x + c, t * x * y + s * z, t * x * z - s * y, 0,
                        t * x * y - s * z, t * y * y + c, t * y * z + s * x, 0,
                        t * x * z + s * y, t * y * z - s * x, t * z * z + c, 0,
                        0, 0, 0, 1}};
    multiplyCurrent(by);
}

void glEnable(GLenum capability)
{
    if (capability == GL_LIGHTING)
        gl.lighting = true;
    else if (capability == GL_DEPTH_TEST && !gl.depthTest) {
        flush();
        gl.depthTest = true;
    } else if (capability >= GL_LIGHT0 && capability < GL_LIGHT0 + lightCount)
        gl.lights[capability - GL_LIGHT0].enabled = true;
}

void glDisable(GLenum capability)
{
    if (capability == GL_LIGHTING)
        gl.lighting = false;
    else if (capability == GL_DEPTH_TEST && gl.depthTest) {
        flush();
        gl.depthTest = false;
    } else if (capability >= GL_LIGHT0 && capability < GL_LIGHT0 + lightCount)
        gl.lights[capability - GL_LIGHT0].enabled = false;
}

void glShadeModel(GLenum) {}  // smooth, the only shading WebGL's varyings give

void glLightfv(GLenum which, GLenum name, const GLfloat* values)
{
    if (which < GL_LIGHT0 || which >= GL_LIGHT0 + lightCount)
        return;
    Light& light = gl.lights[which - GL_LIGHT0];
    switch (name) {
    case GL_AMBIENT: setColour(light.ambient, values); break;
    case GL_DIFFUSE: setColour(light.diffuse, values); break;
    case GL_SPECULAR: setColour(light.specular, values); break;
    case GL_POSITION:  // kept as the model-view matrix carries it now
        light.position = transform(gl.modelview.back(), {values[0], values[1], values[2], values[3]});
        break;
    default: break;
    }
}

void glMaterialfv(GLenum face, GLenum name, const GLfloat* values)
{
    if (face == GL_BACK)
        return;  // single-sided lighting never reads the back material
    switch (name) {
    case GL_AMBIENT: setColour(gl.front.ambient, values); break;
    case GL_DIFFUSE: setColour(gl.front.diffuse, values); break;
    case GL_SPECULAR: setColour(gl.front.specular, values); break;
    case GL_EMISSION: setColour(gl.front.emission, values); break;
    case GL_SHININESS: gl.front.shininess = values[0]; break;
    default: break;
    }
}

void glMaterialf(GLenum face, GLenum name, GLfloat value) { glMaterialfv(face, name, &value); }

void glEnableClientState(GLenum array)
{
    if (array == GL_VERTEX_ARRAY)
        gl.vertices.enabled = true;
    else if (array == GL_NORMAL_ARRAY)
        gl.normals.enabled = true;
}

void glDisableClientState(GLenum array)
{
    if (array == GL_VERTEX_ARRAY)
        gl.vertices.enabled = false;
    else if (array == GL_NORMAL_ARRAY)
        gl.normals.enabled = false;
}

void glVertexPointer(GLint size, GLenum, GLsizei stride, const GLvoid* pointer)
{
    gl.vertices = {gl.vertices.enabled, size, stride, pointer};
}

void glNormalPointer(GLenum, GLsizei stride, const GLvoid* pointer)
{
    gl.normals = {gl.normals.enabled, 3, stride, pointer};
}

void glTexCoordPointer(GLint, GLenum, GLsizei, const GLvoid*) {}  // no texturing

void glDrawArrays(GLenum mode, GLint first, GLsizei count)
{
    drawIndexed(mode, count, [first](GLsizei i) { return static_cast<int>(first + i); });
}

void glDrawElements(GLenum mode, GLsizei count, GLenum type, const GLvoid* indices)
{
    if (type != GL_UNSIGNED_SHORT)
        return;  // freeglut's shapes index with shorts only
    const auto* list = static_cast<const GLushort*>(indices);
    drawIndexed(mode, count, [list](GLsizei i) { return static_cast<int>(list[i]); });
}

void glColor4f(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha)
{
    gl.current = {red, green, blue, alpha};
}

void glGetFloatv(GLenum name, GLfloat* values)
{
    if (name == GL_CURRENT_COLOR)
        std::memcpy(values, &gl.current, sizeof gl.current);
}

// GLU, as the SGI sample implementation computes it: the perspective in double precision, the
// camera's axes in single precision, each multiplied onto the current matrix.
void gluPerspective(GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar)
{
    const double radians = fovy / 2 * 3.14159265358979323846 / 180;
    const double deltaZ = zFar - zNear;
    const double sine = std::sin(radians);
    if (deltaZ == 0 || sine == 0 || aspect == 0)
        return;
    const double cotangent = std::cos(radians) / sine;
    GLdouble m[16] = {};
    m[0] = cotangent / aspect;
    m[5] = cotangent;
    m[10] = -(zFar + zNear) / deltaZ;
    m[11] = -1;
    m[14] = -2 * zNear * zFar / deltaZ;
    glMultMatrixd(m);
}

void gluLookAt(GLdouble eyeX, GLdouble eyeY, GLdouble eyeZ, GLdouble centerX, GLdouble centerY,
               GLdouble centerZ, GLdouble upX, GLdouble upY, GLdouble upZ)
{
    const auto normalise = [](float v[3]) {
        const float r = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        if (r != 0) {
            v[0] /= r; v[1] /= r; v[2] /= r;
        }
    };
    const auto cross = [](const float a[3], const float b[3], float out[3]) {
        out[0] = a[1] * b[2] - a[2] * b[1];
        out[1] = a[2] * b[0] - a[0] * b[2];
        out[2] = a[0] * b[1] - a[1] * b[0];
    };
    float forward[3] = {static_cast<float>(centerX - eyeX), static_cast<float>(centerY - eyeY),
                        static_cast<float>(centerZ - eyeZ)};
    float up[3] = {static_cast<float>(upX), static_cast<float>(upY), static_cast<float>(upZ)};
    float side[3];
    normalise(forward);
    cross(forward, up, side);
    normalise(side);
    cross(side, forward, up);
    const GLfloat m[16] = {side[0], up[0], -forward[0], 0, side[1], up[1], -forward[1], 0,
                           side[2], up[2], -forward[2], 0, 0, 0, 0, 1};
    glMultMatrixf(m);
    glTranslated(-eyeX, -eyeY, -eyeZ);
}

// The picture is shown when the browser next composites the canvas, once the frame's
// callback has returned; here the frame's triangles are handed over.
void glutSwapBuffers(void) { flush(); }

}  // extern "C"
