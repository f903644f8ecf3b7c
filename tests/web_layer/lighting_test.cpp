// The layer's normals, lights and materials, as each draw's uniforms carry them to the shader, held
// to OpenGL's lighting: normals to eye space, a light's position, the lights and material OpenGL
// starts with, the front and back material, and a capability turned off.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <array>
#include <string>
#include <vector>

#include "tests/web_layer/layer_fixture.h"

namespace {

// ---- Normals, lights and materials, as each draw's uniforms carry them ----------------------

TEST_F(LayerTest, NormalsGoToEyeSpaceByTheInverseTransposeUnnormalised)
{
    struct Case {
        const char* what;
        std::vector<GLfloat> matrix;  // column-major, multiplied on
        Vec4 normal, eye;
    } cases[] = {
        // A plane x = c stretched twice along x is still x = 2c: its normal is still along x, and
        // OpenGL leaves it half as long. The plane x + y = c becomes x/2 + y = c.
        {"stretched along x", {2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, {1, 0, 0, 0}, {0.5, 0, 0, 0}},
        {"a slanted plane stretched along x", {2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, {1, 1, 0, 0}, {0.5, 1, 0, 0}},
        // A quarter turn about z after the stretch: the stretched normal turned.
        {"stretched, then turned", {0, 2, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, {1, 0, 0, 0}, {0, 0.5, 0, 0}},
        // A translation moves no normal.
        {"moved", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 7, 8, 9, 1}, {0, 0, 1, 0}, {0, 0, 1, 0}},
        // A shear x += y: the plane x = c becomes x - y = c.
        {"sheared", {1, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, {1, 0, 0, 0}, {1, -1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        glLoadIdentity();
        glMultMatrixf(c.matrix.data());
        const DrawCall draw = drawTriangle();
        const float* n = draw.uniforms.data() + drawUniforms::normalMatrix;
        const Vec4 eye = {n[0] * c.normal[0] + n[3] * c.normal[1] + n[6] * c.normal[2],
                          n[1] * c.normal[0] + n[4] * c.normal[1] + n[7] * c.normal[2],
                          n[2] * c.normal[0] + n[5] * c.normal[1] + n[8] * c.normal[2], 0};
        expectNear(eye, c.eye);
    }
}

TEST_F(LayerTest, ALightsPositionIsTakenThroughTheModelViewMatrixWhenItIsSet)
{
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glTranslatef(1, 2, 3);
    const GLfloat point[4] = {0, 0, 0, 1}, direction[4] = {0, 0, 1, 0};
    glLightfv(GL_LIGHT0, GL_POSITION, point);
    glEnable(GL_LIGHT1);
    glLightfv(GL_LIGHT1, GL_POSITION, direction);  // a direction does not move with a translation
    glLoadIdentity();                              // later changes do not move a light already set
    const DrawCall draw = drawTriangle();
    EXPECT_EQ(draw.uniforms[drawUniforms::lightCount], 2);
    const float* first = draw.uniforms.data() + drawUniforms::lights;
    const float* second = first + drawUniforms::floatsPerLight;
    expectNear({first[0], first[1], first[2], first[3]}, {1, 2, 3, 1});
    expectNear({second[0], second[1], second[2], second[3]}, {0, 0, 1, 0});
}

// OpenGL's lights as it starts: each black in ambient, the first white in diffuse and specular
// and the others black, each a direction along +Z. With a white specular material, each part's
// product with OpenGL's first material (ambient 0.2, diffuse 0.8) shows the light's own colour.
TEST_F(LayerTest, OpenGLsFirstLightStartsWhiteAndTheOthersBlack)
{
    glEnable(GL_LIGHTING);
    const GLfloat white[4] = {1, 1, 1, 1};
    glMaterialfv(GL_FRONT, GL_SPECULAR, white);
    for (GLenum light = GL_LIGHT0; light < GL_LIGHT0 + drawUniforms::maxLights; ++light)
        glEnable(light);
    const DrawCall draw = drawTriangle();
    ASSERT_EQ(draw.uniforms[drawUniforms::lightCount], drawUniforms::maxLights);
    for (int i = 0; i < drawUniforms::maxLights; ++i) {
        SCOPED_TRACE("light " + std::to_string(i));
        const float* light = draw.uniforms.data() + drawUniforms::lights + i * drawUniforms::floatsPerLight;
        const float diffuse = i == 0 ? 0.8f : 0, specular = i == 0 ? 1 : 0;
        expectNear({light[drawUniforms::lightPosition], light[drawUniforms::lightPosition + 1],
                    light[drawUniforms::lightPosition + 2], light[drawUniforms::lightPosition + 3]},
                   {0, 0, 1, 0}, 0);
        for (int c = 0; c < 3; ++c) {
            EXPECT_FLOAT_EQ(light[drawUniforms::lightAmbient + c], 0) << "ambient " << c;
            EXPECT_FLOAT_EQ(light[drawUniforms::lightDiffuse + c], diffuse) << "diffuse " << c;
            EXPECT_FLOAT_EQ(light[drawUniforms::lightSpecular + c], specular) << "specular " << c;
        }
    }
}

TEST_F(LayerTest, OnlyTheFrontMaterialLightsAndBothFacesSetsIt)
{
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    const GLfloat grey[4] = {0.5f, 0.5f, 0.5f, 1}, sky[4] = {0.5f, 0.25f, 1, 1};
    glLightfv(GL_LIGHT0, GL_AMBIENT, grey);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, sky);
    glLightfv(GL_LIGHT0, GL_SPECULAR, grey);

    struct Step {
        const char* what;
        GLenum face, name;
        std::array<GLfloat, 4> value;
        std::array<float, 3> ambient, diffuse, specular;  // the light's products with the front
        std::array<float, 4> sceneColour;  // emission + ambient x 0.2; alpha from the diffuse
    } steps[] = {
        // OpenGL's first material: ambient 0.2, diffuse 0.8, no specular, no emission.
        {"as OpenGL starts", 0, 0, {}, {0.1f, 0.1f, 0.1f}, {0.4f, 0.2f, 0.8f}, {0, 0, 0}, {0.04f, 0.04f, 0.04f, 1}},
        {"the back material lights nothing", GL_BACK, GL_DIFFUSE, {1, 0, 0, 1},
         {0.1f, 0.1f, 0.1f}, {0.4f, 0.2f, 0.8f}, {0, 0, 0}, {0.04f, 0.04f, 0.04f, 1}},
        {"both faces set the front", GL_FRONT_AND_BACK, GL_DIFFUSE, {0, 1, 0, 0.5f},
         {0.1f, 0.1f, 0.1f}, {0, 0.25f, 0}, {0, 0, 0}, {0.04f, 0.04f, 0.04f, 0.5f}},
        {"the front alone", GL_FRONT, GL_SPECULAR, {1, 0.5f, 0, 1},
         {0.1f, 0.1f, 0.1f}, {0, 0.25f, 0}, {0.5f, 0.25f, 0}, {0.04f, 0.04f, 0.04f, 0.5f}},
        {"ambient and diffuse at once", GL_FRONT, GL_AMBIENT_AND_DIFFUSE, {1, 1, 0, 1},
         {0.5f, 0.5f, 0}, {0.5f, 0.25f, 0}, {0.5f, 0.25f, 0}, {0.2f, 0.2f, 0, 1}},
        {"emission adds to the scene colour", GL_FRONT, GL_EMISSION, {0.1f, 0.2f, 0.3f, 1},
         {0.5f, 0.5f, 0}, {0.5f, 0.25f, 0}, {0.5f, 0.25f, 0}, {0.3f, 0.4f, 0.3f, 1}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.face)
            glMaterialfv(step.face, step.name, step.value.data());
        const DrawCall draw = drawTriangle();
        const float* light = draw.uniforms.data() + drawUniforms::lights;
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(light[drawUniforms::lightAmbient + c], step.ambient[c], 1e-6) << "ambient " << c;
            EXPECT_NEAR(light[drawUniforms::lightDiffuse + c], step.diffuse[c], 1e-6) << "diffuse " << c;
            EXPECT_NEAR(light[drawUniforms::lightSpecular + c], step.specular[c], 1e-6) << "specular " << c;
        }
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(draw.uniforms[drawUniforms::sceneColour + c], step.sceneColour[c], 1e-6) << "scene colour " << c;
    }

    glMaterialf(GL_FRONT, GL_SHININESS, 50);
    glMaterialf(GL_FRONT, GL_SHININESS, 129);  // beyond OpenGL's 0 to 128: refused
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_INVALID_VALUE));
    EXPECT_EQ(drawTriangle().uniforms[drawUniforms::shininess], 50);

    // Unlit, a draw takes the current colour and no light.
    glDisable(GL_LIGHTING);
    glColor4f(0.25f, 0.5f, 0.75f, 1);
    const DrawCall unlit = drawTriangle();
    EXPECT_EQ(unlit.uniforms[drawUniforms::lightCount], 0);
    for (int c = 0; c < 4; ++c)
        EXPECT_FLOAT_EQ(unlit.uniforms[drawUniforms::sceneColour + c], (std::array<float, 4>{0.25f, 0.5f, 0.75f, 1})[c]);
}

TEST_F(LayerTest, TurningACapabilityOffTakesItsPartAway)
{
    const GLfloat red[4] = {1, 0, 0, 1}, side[4] = {1, 0, 0, 0};
    glLightfv(GL_LIGHT1, GL_DIFFUSE, red);
    glLightfv(GL_LIGHT1, GL_POSITION, side);
    glColor4f(0.25f, 0.5f, 0.75f, 1);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHT1);
    glEnable(GL_DEPTH_TEST);
    const DrawCall on = drawTriangle();
    EXPECT_EQ(on.depthTest, 1);
    EXPECT_EQ(on.uniforms[drawUniforms::lightCount], 2);

    struct Case {
        const char* what;
        GLenum capability;
        int depthTest, lights;
        float light0x;                 // the first light's x in the uniforms, where there is one
        std::array<float, 4> sceneColour;
    } cases[] = {
        // OpenGL's first material: emission 0 + ambient 0.2 x the scene's 0.2; unlit, the colour.
        {"the second light", GL_LIGHT1, 1, 1, 0, {0.04f, 0.04f, 0.04f, 1}},
        {"the first light: the second comes first", GL_LIGHT0, 1, 0, 1, {0.04f, 0.04f, 0.04f, 1}},
        {"the depth test", GL_DEPTH_TEST, 0, 0, 1, {0.04f, 0.04f, 0.04f, 1}},
        {"lighting: the current colour, no light", GL_LIGHTING, 0, 0, 0, {0.25f, 0.5f, 0.75f, 1}},
    };
    // Each case turns one more off, as listed; the count of lights is after it.
    const int lightsLeft[] = {1, 1, 1, 0};
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.capability == GL_LIGHT0)
            glEnable(GL_LIGHT1), glDisable(GL_LIGHT0);
        glDisable(c.capability);
        const DrawCall off = drawTriangle();
        EXPECT_EQ(off.depthTest, c.depthTest);
        EXPECT_EQ(off.uniforms[drawUniforms::lightCount], lightsLeft[i++]);
        if (off.uniforms[drawUniforms::lightCount] > 0) {
            EXPECT_EQ(off.uniforms[drawUniforms::lights], c.light0x);
        }
        for (int k = 0; k < 4; ++k)
            EXPECT_FLOAT_EQ(off.uniforms[drawUniforms::sceneColour + k], c.sceneColour[k]) << "scene colour " << k;
    }
}

}  // namespace
