// The layer tests' one fixture (layer_fixture.h): a fresh layer and stand-in for each test, and
// the shapes and sums the tests share.
#include "tests/web_layer/layer_fixture.h"

#include <cmath>
#include <cstddef>

std::array<float, 16> current(GLenum which)
{
    std::array<float, 16> m{};
    glGetFloatv(which, m.data());
    return m;
}

Vec4 transformed(const std::array<float, 16>& m, const Vec4& v)
{
    Vec4 out{};
    // Element (row, k) sits at m[k * 4 + row], so a translation in m[12] to m[14] counts only as
    // far as v[3] is not 0.
    for (int row = 0; row < 4; ++row)
        for (int k = 0; k < 4; ++k)
            out[row] += m[k * 4 + row] * v[k];
    return out;
}

void expectNear(const Vec4& seen, const Vec4& expected, double tolerance)
{
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(seen[i], expected[i], tolerance) << "component " << i;
}

void LayerTest::SetUp()
{
    glLayerReset();
    webgl = {};
}

DrawCall LayerTest::drawTriangle()
{
    static const GLfloat vertices[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    static const GLfloat normals[9] = {1, 0, 0, 1, 0, 0, 1, 0, 0};
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, vertices);
    glNormalPointer(GL_FLOAT, 0, normals);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glutSwapBuffers();
    EXPECT_FALSE(webgl.draws.empty());
    // EXPECT_FALSE does not end the test, so the empty case must not reach back(), which is
    // undefined on an empty vector.
    return webgl.draws.empty() ? DrawCall{} : webgl.draws.back();
}

Shape Shape::ring(float radius)
{
    Shape shape{{}, {}, {}, 2, 10};
    for (int row = 0; row < 3; ++row)
        for (int i = 0; i < 5; ++i) {
            // A fifth of a turn in radians; the fifth point is at 288 degrees, and no strip joins
            // it to the first.
            const float angle = static_cast<float>(i) * 1.2566371f;
            shape.vertices.insert(shape.vertices.end(), {radius * std::cos(angle), static_cast<float>(row),
                                                         radius * std::sin(angle)});
            shape.normals.insert(shape.normals.end(), {std::cos(angle), 0, std::sin(angle)});
        }
    // Part 0 gives 0, 5, 1, 6 up to 4, 9 and part 1 gives 5, 10 up to 9, 14: ten indices each, as
    // perPart says.
    for (int part = 0; part < 2; ++part)
        for (int i = 0; i < 5; ++i)
            shape.strips.insert(shape.strips.end(), {static_cast<GLushort>(part * 5 + i),
                                                     static_cast<GLushort>((part + 1) * 5 + i)});
    return shape;
}

void Shape::draw() const
{
    // The original is still alive, so the copy's non-empty arrays must have other addresses; they
    // are freed on return.
    const Shape fresh = *this;  // new memory, the same contents
    fresh.drawFromItsOwnMemory();
}

void Shape::drawFromItsOwnMemory() const
{
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, vertices.data());
    glNormalPointer(GL_FLOAT, 0, normals.data());
    for (int part = 0; part < parts; ++part)
        glDrawElements(GL_TRIANGLE_STRIP, perPart, GL_UNSIGNED_SHORT, strips.data() + part * perPart);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
}

std::vector<std::array<float, 9>> stripTriangles(const std::vector<GLfloat>& positions,
                                                 const std::vector<unsigned>& strip)
{
    std::vector<std::array<float, 9>> triangles;
    // Adding 2 to i, not taking it from size(), keeps a strip shorter than three from wrapping
    // round.
    for (std::size_t i = 0; i + 2 < strip.size(); ++i) {
        // Odd triangles swap their first two corners to keep the winding: 0, 5, 1, 6 gives (0, 5,
        // 1), then (1, 5, 6).
        const unsigned order[3] = {strip[i + (i % 2)], strip[i + 1 - (i % 2)], strip[i + 2]};
        std::array<float, 9> triangle{};
        for (int corner = 0; corner < 3; ++corner)
            for (int k = 0; k < 3; ++k)
                triangle[corner * 3 + k] = positions[order[corner] * 3 + k];
        triangles.push_back(triangle);
    }
    return triangles;
}
