// GLUT for TEZMO in a browser, the entry points that work on OpenGL's side rather than the
// page's (glut.js): the end of a frame, and the solid shapes. A solid is freeglut's own
// (freeglutSolidSphere and the others: freeglut's shape code, its entry points renamed in
// web.cmake), made the first time for its arguments; since a solid depends on its arguments
// alone, the same solid again is the geometry the layer made of it then, drawn with OpenGL's
// state now, neither rebuilt nor compared.
#include <GL/glut.h>

#include "gl_layer.h"

#include <cstring>
#include <vector>

extern "C" {
void freeglutSolidTeapot(double size);
void freeglutSolidSphere(double radius, GLint slices, GLint stacks);
void freeglutSolidTorus(double innerRadius, double outerRadius, GLint sides, GLint rings);
}

namespace {

enum class Shape { teapot, sphere, torus };

// A solid's arguments; its sizes compared bit for bit, so that a radius of -0 is not one of 0.
struct SolidArguments {
    Shape shape;
    double sizes[2];
    GLint counts[2];

    bool operator==(const SolidArguments& other) const
    {
        return shape == other.shape && std::memcmp(sizes, other.sizes, sizeof sizes) == 0 &&
               counts[0] == other.counts[0] && counts[1] == other.counts[1];
    }
};

struct RememberedSolid {
    SolidArguments arguments;
    SolidRecord record;
    unsigned lastUsed;
};

constexpr std::size_t solidsRemembered = 64;  // past which the least recently drawn is forgotten

struct Solids {
    std::vector<RememberedSolid> remembered;
    unsigned uses = 0;
};

Solids solids;

// The place to remember a solid not remembered yet: a new one, or the least recently drawn's.
RememberedSolid& placeForAnother()
{
    if (solids.remembered.size() < solidsRemembered)
        return solids.remembered.emplace_back();
    RememberedSolid* leastRecent = &solids.remembered[0];
    for (RememberedSolid& solid : solids.remembered)
        leastRecent = solid.lastUsed < leastRecent->lastUsed ? &solid : leastRecent;
    return *leastRecent;
}

// Draws the solid remembered for these arguments, or makes it by its OpenGL calls (`make`) and
// remembers what they came to: the first time, or once the layer's cache has evicted it.
template <typename Make>
void drawSolid(const SolidArguments& arguments, Make make)
{
    RememberedSolid* solid = nullptr;
    for (RememberedSolid& remembered : solids.remembered)
        if (remembered.arguments == arguments)
            solid = &remembered;
    if (solid && glLayerDrawSolid(solid->record)) {
        solid->lastUsed = ++solids.uses;
        return;
    }
    glLayerBeginSolid();
    make();
    const SolidRecord record = glLayerEndSolid();
    if (!solid)
        solid = &placeForAnother();
    *solid = {arguments, record, ++solids.uses};
}

}  // namespace

extern "C" {

// The picture is shown when the browser next composites the canvas, once the frame's callback
// has returned; here the frame's last draws are flushed to WebGL.
void glutSwapBuffers(void) { glFlush(); }

void glutSolidTeapot(double size)
{
    drawSolid({Shape::teapot, {size, 0}, {0, 0}}, [&] { freeglutSolidTeapot(size); });
}

void glutSolidSphere(double radius, GLint slices, GLint stacks)
{
    drawSolid({Shape::sphere, {radius, 0}, {slices, stacks}}, [&] { freeglutSolidSphere(radius, slices, stacks); });
}

void glutSolidTorus(double innerRadius, double outerRadius, GLint sides, GLint rings)
{
    drawSolid({Shape::torus, {innerRadius, outerRadius}, {sides, rings}},
              [&] { freeglutSolidTorus(innerRadius, outerRadius, sides, rings); });
}

}  // extern "C"
