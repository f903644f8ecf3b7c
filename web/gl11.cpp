// OpenGL 1.1 for the browser, for the calls TEZMO and freeglut's shapes make: OpenGL's state, the
// matrix stacks, the lights and materials, the vertex arrays, and its errors. The draws go to the
// geometry cache (geometry_cache.cpp), which answers which geometry resident in WebGL draws them;
// this layer then draws it with the uniforms of matrices, lights and material, as commands to
// WebGL (webgl_bridge.h) that glFlush hands over in one list, and the vertex shader in
// glut_webgl.js transforms and lights every vertex by OpenGL 1.1's equation.
#include "gl_layer.h"

#include "geometry_cache.h"
#include "gl_names.h"
#include "shader_layout.h"
#include "webgl_bridge.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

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
};

// OpenGL's first light starts white in diffuse and specular; the others start black.
constexpr Light firstLight = {{0, 0, 0, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}};

struct Material {
    Colour ambient{0.2f, 0.2f, 0.2f, 1}, diffuse{0.8f, 0.8f, 0.8f, 1}, specular{0, 0, 0, 1},
        emission{0, 0, 0, 1};
    float shininess = 0;
};


// The depths OpenGL asks at the least, which Mesa also gives the model-view stack.
constexpr std::size_t modelviewDepth = 32;
constexpr std::size_t projectionDepth = 2;
constexpr std::size_t textureDepth = 2;

// OpenGL's capabilities (gl_names.h), each kept at its place in the list.
constexpr GLenum capabilities[] = {
#define TEZMO_CAPABILITY_NAME(name, initially) name,
    TEZMO_GL_CAPABILITIES(TEZMO_CAPABILITY_NAME)
#undef TEZMO_CAPABILITY_NAME
};
constexpr std::size_t capabilityCount = sizeof capabilities / sizeof capabilities[0];

constexpr int placeOf(const GLenum* names, std::size_t count, GLenum name)
{
    for (std::size_t i = 0; i < count; ++i)
        if (names[i] == name)
            return static_cast<int>(i);
    return -1;
}

constexpr int capabilityAt(GLenum name) { return placeOf(capabilities, capabilityCount, name); }
constexpr int lightingAt = capabilityAt(GL_LIGHTING), depthTestAt = capabilityAt(GL_DEPTH_TEST),
              firstLightAt = capabilityAt(GL_LIGHT0);
static_assert(capabilityAt(GL_LIGHT0 + drawUniforms::maxLights - 1) == firstLightAt + drawUniforms::maxLights - 1,
              "the lights lie in order in TEZMO_GL_CAPABILITIES, as many as the shader draws");
static_assert(capabilityAt(GL_LIGHT0 + drawUniforms::maxLights) == -1, "no light past those the shader draws");

struct Enables {
    bool on[capabilityCount] = {
#define TEZMO_CAPABILITY_INITIALLY(name, initially) initially,
        TEZMO_GL_CAPABILITIES(TEZMO_CAPABILITY_INITIALLY)
#undef TEZMO_CAPABILITY_INITIALLY
    };
};

// OpenGL's client arrays (gl_names.h); the vertices' and normals' are kept with their arrays.
constexpr GLenum clientArrays[] = {
#define TEZMO_CLIENT_ARRAY_NAME(name) name,
    TEZMO_GL_CLIENT_ARRAYS(TEZMO_CLIENT_ARRAY_NAME)
#undef TEZMO_CLIENT_ARRAY_NAME
};
constexpr std::size_t clientArrayCount = sizeof clientArrays / sizeof clientArrays[0];

// How many floats each parameter of a light or a material takes: 0 for a name OpenGL refuses.
int lightFloats(GLenum name)
{
    switch (name) {
#define TEZMO_PARAMETER_FLOATS(name, floats) case name: return floats;
        TEZMO_GL_LIGHT_PARAMETERS(TEZMO_PARAMETER_FLOATS)
    default: return 0;
    }
}

int materialFloats(GLenum name)
{
    switch (name) {
        TEZMO_GL_MATERIAL_PARAMETERS(TEZMO_PARAMETER_FLOATS)
#undef TEZMO_PARAMETER_FLOATS
    default: return 0;
    }
}
constexpr Colour lightModelAmbient = {0.2f, 0.2f, 0.2f, 1};

unsigned layersMade = 0;

// The words of a draw's command at the most: its code, the geometry, and each uniform's count
// and floats; and of a list of commands, room for many draws.
constexpr std::size_t drawWords = 2 + shaderLayout::index::uniformCount + drawUniforms::size;
constexpr std::size_t commandWords = 32 * drawWords;

// The layer's whole state: OpenGL's, and the geometry cache it owns.
struct Layer {
    unsigned made = ++layersMade;  // which layer this is, since the program started
    std::vector<Matrix> modelview{identity}, projection{identity}, texture{identity};
    GLenum matrixMode = GL_MODELVIEW;
    GLenum error = GL_NO_ERROR;
    Light lights[drawUniforms::maxLights] = {firstLight};  // the others as Light starts
    Material front, back;  // single-sided lighting reads only the front
    Enables enables;
    bool otherArrays[clientArrayCount] = {};  // of the client arrays, those but the vertices and normals
    Colour clearColour{0, 0, 0, 0};
    Colour current{1, 1, 1, 1};
    VertexArray vertices, normals;
    GeometryCache cache;
    // Between glLayerBeginSolid and glLayerEndSolid: the geometries drawn, and the last.
    bool recordingSolid = false;
    int solidDraws = 0, solidGeometry = 0;

    float uniforms[drawUniforms::size] = {};  // of the draw being made
    // The commands to WebGL since they were last handed over, at most a list's words.
    std::int32_t commands[commandWords];
    std::size_t commandCount = 0;
    // What WebGL holds of what the commands set, as they last set it: each is sent only when it
    // changes. A new context holds none of it.
    struct Held {
        bool uniformsKnown = false, clearColourKnown = false;
        float uniforms[drawUniforms::size] = {};
        Colour clearColour{0, 0, 0, 0};
        int depthTest = -1;  // unknown
    } held;
};

Layer gl;

void setError(GLenum error)
{
    if (gl.error == GL_NO_ERROR)
        gl.error = error;
}

// The uniforms of matrices, lights and material that go with each draw.
void fillUniforms(float* uniforms)
{
    const Matrix& modelview = gl.modelview.back();
    std::memcpy(uniforms + drawUniforms::modelview, modelview.m, sizeof modelview.m);
    std::memcpy(uniforms + drawUniforms::projection, gl.projection.back().m, sizeof modelview.m);

    // The 3 x 3 inverse transpose of the model-view matrix, which carries normals to eye space.
    const float* m = modelview.m;
    const float c00 = m[5] * m[10] - m[9] * m[6], c01 = m[9] * m[2] - m[1] * m[10], c02 = m[1] * m[6] - m[5] * m[2];
    const float c10 = m[8] * m[6] - m[4] * m[10], c11 = m[0] * m[10] - m[8] * m[2], c12 = m[4] * m[2] - m[0] * m[6];
    const float c20 = m[4] * m[9] - m[8] * m[5], c21 = m[8] * m[1] - m[0] * m[9], c22 = m[0] * m[5] - m[4] * m[1];
    const float det = m[0] * c00 + m[4] * c01 + m[8] * c02;
    const float inverse = det != 0 ? 1 / det : 0;
    const float normal[9] = {c00 * inverse, c10 * inverse, c20 * inverse, c01 * inverse, c11 * inverse,
                             c21 * inverse, c02 * inverse, c12 * inverse, c22 * inverse};
    std::memcpy(uniforms + drawUniforms::normalMatrix, normal, sizeof normal);

    const Material& mat = gl.front;
    float* sceneColour = uniforms + drawUniforms::sceneColour;
    int lit = 0;
    if (gl.enables.on[lightingAt]) {
        sceneColour[0] = mat.emission.r + mat.ambient.r * lightModelAmbient.r;
        sceneColour[1] = mat.emission.g + mat.ambient.g * lightModelAmbient.g;
        sceneColour[2] = mat.emission.b + mat.ambient.b * lightModelAmbient.b;
        sceneColour[3] = mat.diffuse.a;
        for (int i = 0; i < drawUniforms::maxLights; ++i) {
            if (!gl.enables.on[firstLightAt + i])
                continue;
            const Light& light = gl.lights[i];
            float* l = uniforms + drawUniforms::lights + lit++ * drawUniforms::floatsPerLight;
            const Vec4 products[4] = {
                light.position,
                {mat.ambient.r * light.ambient.r, mat.ambient.g * light.ambient.g, mat.ambient.b * light.ambient.b, 0},
                {mat.diffuse.r * light.diffuse.r, mat.diffuse.g * light.diffuse.g, mat.diffuse.b * light.diffuse.b, 0},
                {mat.specular.r * light.specular.r, mat.specular.g * light.specular.g,
                 mat.specular.b * light.specular.b, 0}};
            const int at[4] = {drawUniforms::lightPosition, drawUniforms::lightAmbient, drawUniforms::lightDiffuse,
                               drawUniforms::lightSpecular};
            for (int k = 0; k < 4; ++k)
                std::memcpy(l + at[k], &products[k], sizeof products[k]);
        }
    } else {
        std::memcpy(sceneColour, &gl.current, sizeof gl.current);
    }
    uniforms[drawUniforms::shininess] = mat.shininess;
    uniforms[drawUniforms::lightCount] = static_cast<float>(lit);
}


std::int32_t wordOf(float value)
{
    std::int32_t word;
    std::memcpy(&word, &value, sizeof word);
    return word;
}

// Hands the commands since the last to WebGL.
void runCommands()
{
    if (gl.commandCount)
        tezmoWebglRun(gl.commands, static_cast<int>(gl.commandCount));
    gl.commandCount = 0;
}

// Room for `words` more words of commands: those before are handed over when the list is full.
std::int32_t* reserveCommand(std::size_t words)
{
    if (gl.commandCount + words > commandWords)
        runCommands();
    std::int32_t* at = gl.commands + gl.commandCount;
    gl.commandCount += words;
    return at;
}

void command(std::initializer_list<std::int32_t> words)
{
    std::copy(words.begin(), words.end(), reserveCommand(words.size()));
}

// The draw of resident geometry `id`, with its uniforms: of each, its floats from the first up to
// its last element that is not bit for bit what WebGL holds (whole elements; none when all are),
// their count first. Comparing here costs the frame less than comparing in JavaScript, and far
// less than the WebGL calls it saves. The shader reads no light past the light count, so those
// are neither compared nor sent: what WebGL holds of them stays as it was.
void commandDraw(int id)
{
    std::int32_t* at = reserveCommand(drawWords);
    *at++ = webglCommand::draw;
    *at++ = id;
    const int lightsRead = static_cast<int>(gl.uniforms[drawUniforms::lightCount]) * drawUniforms::floatsPerLight;
    const float* now = gl.uniforms;
    float* held = gl.held.uniforms;
    for (int i = 0; i < shaderLayout::index::uniformCount; ++i) {
        const shaderLayout::Uniform& uniform = shaderLayout::uniforms[i];
        const int size = uniform.count * uniform.floatsEach;
        int changed = i == shaderLayout::index::lights ? lightsRead : size;  // floats up to the last that changed
        if (gl.held.uniformsKnown)
            while (changed > 0 && wordOf(now[changed - 1]) == wordOf(held[changed - 1]))
                --changed;
        const int floats = (changed + uniform.floatsEach - 1) / uniform.floatsEach * uniform.floatsEach;
        *at++ = floats;
        for (int k = 0; k < floats; ++k) {
            *at++ = wordOf(now[k]);
            held[k] = now[k];
        }
        now += size;
        held += size;
    }
    gl.commandCount = static_cast<std::size_t>(at - gl.commands);  // the words the draw took of those reserved
    gl.held.uniformsKnown = true;
}

// Draws resident geometry `id` with OpenGL's state now.
void drawResident(int id)
{
    if (gl.recordingSolid) {
        ++gl.solidDraws;
        gl.solidGeometry = id;
    }
    const int depthTest = gl.enables.on[depthTestAt];
    if (gl.held.depthTest != depthTest) {
        command({webglCommand::depthTest, depthTest});
        gl.held.depthTest = depthTest;
    }
    fillUniforms(gl.uniforms);
    commandDraw(id);
}

// What the cache has evicted is deleted from WebGL, after the draws before that drew it.
void deleteEvicted()
{
    for (const int id : gl.cache.evicted)
        command({webglCommand::deleteGeometry, id});
    gl.cache.evicted.clear();
}

// Draws the batch of draws made since the last flush.
void flush()
{
    const int id = cacheFlush(gl.cache);
    deleteEvicted();
    if (id)
        drawResident(id);
}

// ---- Matrices -----------------------------------------------------------------------------------

std::vector<Matrix>& currentStack()
{
    return gl.matrixMode == GL_PROJECTION ? gl.projection : gl.matrixMode == GL_TEXTURE ? gl.texture : gl.modelview;
}

void multiplyCurrent(const Matrix& by)
{
    flush();
    Matrix& top = currentStack().back();
    top = multiply(top, by);
}

void setColour(Colour& colour, const GLfloat* values)
{
    colour = {values[0], values[1], values[2], values[3]};
}

void setMaterial(Material& material, GLenum name, const GLfloat* values)
{
    switch (name) {  // of the names OpenGL takes; the colour indexes are RGBA's nothing
    case GL_AMBIENT: setColour(material.ambient, values); break;
    case GL_DIFFUSE: setColour(material.diffuse, values); break;
    case GL_AMBIENT_AND_DIFFUSE:
        setColour(material.ambient, values);
        setColour(material.diffuse, values);
        break;
    case GL_SPECULAR: setColour(material.specular, values); break;
    case GL_EMISSION: setColour(material.emission, values); break;
    case GL_SHININESS: material.shininess = values[0]; break;
    default: break;
    }
}

// Where capability `name` is kept, or null for a name OpenGL refuses.
bool* capabilityFlag(GLenum name)
{
    const int at = capabilityAt(name);
    return at < 0 ? nullptr : &gl.enables.on[at];
}

// Where client array `name` is kept on or off, or null for a name OpenGL refuses.
bool* clientArrayFlag(GLenum name)
{
    if (name == GL_VERTEX_ARRAY)
        return &gl.vertices.enabled;
    if (name == GL_NORMAL_ARRAY)
        return &gl.normals.enabled;
    const int at = placeOf(clientArrays, clientArrayCount, name);
    return at < 0 ? nullptr : &gl.otherArrays[at];
}

// Turns capability or client array `flag` (null when OpenGL refused its name) on or off.
void setFlag(bool* flag, bool on)
{
    if (!flag)
        return setError(GL_INVALID_ENUM);
    flush();
    *flag = on;
}

bool isLight(GLenum name)
{
    return name >= GL_LIGHT0 && name < GL_LIGHT0 + drawUniforms::maxLights;
}

bool isFace(GLenum face)
{
    return face == GL_FRONT || face == GL_BACK || face == GL_FRONT_AND_BACK;
}

// Whether the values of parameter `name` lie in the range OpenGL takes; if not, GL_INVALID_VALUE
// is recorded.
bool inRange(GLenum name, const GLfloat* values)
{
    bool in = true;
    switch (name) {
    case GL_SHININESS:
    case GL_SPOT_EXPONENT: in = values[0] >= 0 && values[0] <= 128; break;
    case GL_SPOT_CUTOFF: in = (values[0] >= 0 && values[0] <= 90) || values[0] == 180; break;
    case GL_CONSTANT_ATTENUATION:
    case GL_LINEAR_ATTENUATION:
    case GL_QUADRATIC_ATTENUATION: in = values[0] >= 0; break;
    default: break;
    }
    if (!in)
        setError(GL_INVALID_VALUE);
    return in;
}

// Whether a call setting parameter `name` of `floats` floats, where the call takes at most `most`,
// is taken: the light or face it names is one (`named`), and the values in range. If so, the
// batch before it is flushed; if not, its error is recorded.
bool taken(bool named, GLenum name, int floats, int most, const GLfloat* values)
{
    if (!named || floats == 0 || floats > most) {
        setError(GL_INVALID_ENUM);
        return false;
    }
    if (!inRange(name, values))
        return false;
    flush();
    return true;
}

// glLightfv and glLightf: light `which`'s parameter `name`, of at most `most` floats.
void setLight(GLenum which, GLenum name, const GLfloat* values, int most)
{
    if (!taken(isLight(which), name, lightFloats(name), most, values))
        return;
    Light& light = gl.lights[which - GL_LIGHT0];
    switch (name) {
    case GL_AMBIENT: setColour(light.ambient, values); break;
    case GL_DIFFUSE: setColour(light.diffuse, values); break;
    case GL_SPECULAR: setColour(light.specular, values); break;
    case GL_POSITION:  // kept as the model-view matrix carries it now
        light.position = transform(gl.modelview.back(), {values[0], values[1], values[2], values[3]});
        break;
    default: break;  // a spot light's and the attenuation: taken, not drawn (gl_names.h)
    }
}

// glMaterialfv and glMaterialf: face `face`'s parameter `name`, of at most `most` floats.
void setMaterials(GLenum face, GLenum name, const GLfloat* values, int most)
{
    if (!taken(isFace(face), name, materialFloats(name), most, values))
        return;
    if (face != GL_BACK)
        setMaterial(gl.front, name, values);
    if (face != GL_FRONT)
        setMaterial(gl.back, name, values);
}

// A draw OpenGL refuses: of no primitive it knows, or of a negative count.
bool refusedDraw(GLenum mode, GLsizei count)
{
    if (mode > GL_POLYGON)
        setError(GL_INVALID_ENUM);
    else if (count < 0)
        setError(GL_INVALID_VALUE);
    else
        return false;
    return true;
}

}  // namespace

void glLayerReset()
{
    gl = Layer{};
}

void glLayerBeginSolid()
{
    flush();  // as the solid's first call, enabling an array, would
    gl.recordingSolid = true;
    gl.solidDraws = 0;
}

SolidRecord glLayerEndSolid()
{
    flush();
    gl.recordingSolid = false;
    return {gl.made, gl.solidDraws == 1 ? gl.solidGeometry : 0, gl.vertices, gl.normals};
}

bool glLayerDrawSolid(const SolidRecord& solid)
{
    flush();  // first, so that no batch flushed now evicts the solid's geometry
    if (solid.layer != gl.made || !solid.geometry || !cacheUse(gl.cache, solid.geometry))
        return false;
    drawResident(solid.geometry);
    gl.vertices = solid.vertices;
    gl.normals = solid.normals;
    return true;
}

extern "C" {

// A draw reads the arrays as it is made. Every call that changes how a draw looks flushes the
// batch of draws before it, so that each batch is drawn with the state its draws were made in.

GLenum glGetError(void)
{
    const GLenum error = gl.error;
    gl.error = GL_NO_ERROR;
    return error;
}

void glClearColor(GLclampf red, GLclampf green, GLclampf blue, GLclampf alpha)
{
    gl.clearColour = {red, green, blue, alpha};
}

void glClear(GLbitfield mask)
{
    if (mask & ~GLbitfield{GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_ACCUM_BUFFER_BIT | GL_STENCIL_BUFFER_BIT})
        return setError(GL_INVALID_VALUE);  // a bit of no buffer OpenGL has
    flush();
    const Colour& colour = gl.clearColour;
    if (!gl.held.clearColourKnown || std::memcmp(&gl.held.clearColour, &colour, sizeof colour) != 0) {
        command({webglCommand::clearColour, wordOf(colour.r), wordOf(colour.g), wordOf(colour.b), wordOf(colour.a)});
        gl.held.clearColour = colour;
        gl.held.clearColourKnown = true;
    }
    // WebGL's bits are OpenGL's; the accumulation and stencil bits ask for buffers the window
    // does not have.
    command({webglCommand::clear, static_cast<std::int32_t>(mask & (GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT))});
}

void glViewport(GLint x, GLint y, GLsizei width, GLsizei height)
{
    if (width < 0 || height < 0)
        return setError(GL_INVALID_VALUE);
    flush();
    command({webglCommand::viewport, x, y, width, height});
}

void glMatrixMode(GLenum mode)
{
    if (mode == GL_MODELVIEW || mode == GL_PROJECTION || mode == GL_TEXTURE)
        gl.matrixMode = mode;  // the texture matrix kept, and read by nothing: nothing here is textured
    else
        setError(GL_INVALID_ENUM);
}

void glLoadIdentity()
{
    flush();
    currentStack().back() = identity;
}

void glPushMatrix()
{
    std::vector<Matrix>& stack = currentStack();
    if (stack.size() == (&stack == &gl.projection ? projectionDepth : &stack == &gl.texture ? textureDepth : modelviewDepth))
        setError(GL_STACK_OVERFLOW);
    else
        stack.push_back(stack.back());
}

void glPopMatrix()
{
    std::vector<Matrix>& stack = currentStack();
    if (stack.size() == 1)
        return setError(GL_STACK_UNDERFLOW);
    flush();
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

// A translation changes only the last column: the product's others are the matrix's own, as
// Mesa computes them too.
void glTranslatef(GLfloat x, GLfloat y, GLfloat z)
{
    flush();
    float* m = currentStack().back().m;
    for (int row = 0; row < 4; ++row)
        m[12 + row] = m[row] * x + m[4 + row] * y + m[8 + row] * z + m[12 + row];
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
    const float by[3][3] = {{t * x * x + c, t * x * y + s * z, t * x * z - s * y},  // by columns
                            {t * x * y - s * z, t * y * y + c, t * y * z + s * x},
                            {t * x * z + s * y, t * y * z - s * x, t * z * z + c}};
    // A rotation changes only the first three columns, each a sum of those three: the last
    // column is the matrix's own, as Mesa computes it too.
    flush();
    float* m = currentStack().back().m;
    float product[12];
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 4; ++row)
            product[column * 4 + row] =
                m[row] * by[column][0] + m[4 + row] * by[column][1] + m[8 + row] * by[column][2];
    std::memcpy(m, product, sizeof product);
}

void glEnable(GLenum capability) { setFlag(capabilityFlag(capability), true); }

void glDisable(GLenum capability) { setFlag(capabilityFlag(capability), false); }

GLboolean glIsEnabled(GLenum capability)
{
    const bool* flag = capabilityFlag(capability);
    if (!flag)
        flag = clientArrayFlag(capability);
    if (!flag) {
        setError(GL_INVALID_ENUM);
        return GL_FALSE;
    }
    return *flag ? GL_TRUE : GL_FALSE;
}

// Smooth, the only shading WebGL's varyings give, is drawn; flat is taken and not drawn.
void glShadeModel(GLenum mode)
{
    if (mode != GL_SMOOTH && mode != GL_FLAT)
        setError(GL_INVALID_ENUM);
}

void glLightfv(GLenum which, GLenum name, const GLfloat* values) { setLight(which, name, values, 4); }

void glLightf(GLenum which, GLenum name, GLfloat value) { setLight(which, name, &value, 1); }

void glMaterialfv(GLenum face, GLenum name, const GLfloat* values) { setMaterials(face, name, values, 4); }

void glMaterialf(GLenum face, GLenum name, GLfloat value) { setMaterials(face, name, &value, 1); }

void glEnableClientState(GLenum array) { setFlag(clientArrayFlag(array), true); }

void glDisableClientState(GLenum array) { setFlag(clientArrayFlag(array), false); }

// Arrays of floats alone: another type is refused, as OpenGL refuses one it does not take, and
// the arrays stay as they were.
void glVertexPointer(GLint size, GLenum type, GLsizei stride, const GLvoid* pointer)
{
    if (type != GL_FLOAT)
        return setError(GL_INVALID_ENUM);
    if (size < 2 || size > 4 || stride < 0)
        return setError(GL_INVALID_VALUE);
    flush();
    gl.vertices = {gl.vertices.enabled, size, stride, pointer};
}

void glNormalPointer(GLenum type, GLsizei stride, const GLvoid* pointer)
{
    if (type != GL_FLOAT)
        return setError(GL_INVALID_ENUM);
    if (stride < 0)
        return setError(GL_INVALID_VALUE);
    flush();
    gl.normals = {gl.normals.enabled, 3, stride, pointer};
}

// Checked as OpenGL checks it, and not drawn: nothing here is textured.
void glTexCoordPointer(GLint size, GLenum type, GLsizei stride, const GLvoid*)
{
    if (type != GL_SHORT && type != GL_INT && type != GL_FLOAT && type != GL_DOUBLE)
        return setError(GL_INVALID_ENUM);
    if (size < 1 || size > 4 || stride < 0)
        return setError(GL_INVALID_VALUE);
}

void glDrawArrays(GLenum mode, GLint first, GLsizei count)
{
    if (refusedDraw(mode, count))
        return;
    const int before = cacheAddDraw(gl.cache, mode, {0, nullptr, first, count}, gl.vertices, gl.normals);
    deleteEvicted();
    if (before)
        drawResident(before);
}

void glDrawElements(GLenum mode, GLsizei count, GLenum type, const GLvoid* indices)
{
    if (type != GL_UNSIGNED_BYTE && type != GL_UNSIGNED_SHORT && type != GL_UNSIGNED_INT) {
        setError(GL_INVALID_ENUM);
        return;
    }
    if (refusedDraw(mode, count))
        return;
    const int before = cacheAddDraw(gl.cache, mode, {type, indices, 0, count}, gl.vertices, gl.normals);
    deleteEvicted();
    if (before)
        drawResident(before);
}

void glColor4f(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha)
{
    flush();
    gl.current = {red, green, blue, alpha};
}

// Of OpenGL's state, the layer answers what it keeps: the current colour, the matrices and which
// is current, and each capability and client array, on (1) or off (0). Another name, whether OpenGL answers it
// or not, is refused with GL_INVALID_ENUM and nothing written: the one way OpenGL has to say that
// the values are not there.
void glGetFloatv(GLenum name, GLfloat* values)
{
    switch (name) {
    case GL_CURRENT_COLOR: std::memcpy(values, &gl.current, sizeof gl.current); return;
    case GL_MODELVIEW_MATRIX: std::memcpy(values, gl.modelview.back().m, sizeof(Matrix::m)); return;
    case GL_PROJECTION_MATRIX: std::memcpy(values, gl.projection.back().m, sizeof(Matrix::m)); return;
    case GL_TEXTURE_MATRIX: std::memcpy(values, gl.texture.back().m, sizeof(Matrix::m)); return;
    case GL_MATRIX_MODE: values[0] = static_cast<GLfloat>(gl.matrixMode); return;
    default: break;
    }
    const bool* flag = capabilityFlag(name);
    if (!flag)
        flag = clientArrayFlag(name);
    if (!flag)
        return setError(GL_INVALID_ENUM);
    values[0] = *flag ? 1.0f : 0.0f;
}

void glFlush(void)
{
    flush();
    runCommands();
}

// A new context holds nothing: what was still to go to the lost one is dropped, and the next
// commands set everything again.
void glLayerContextRestored(void)
{
    gl.commandCount = 0;
    gl.held = {};
    cacheRestore(gl.cache);
}

}  // extern "C"
