// A WebGL context lost and given back to the layer: what it is given again.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <array>

#include "web/webgl_bridge.h"  // glLayerContextRestored, as the page calls it

#include "tests/web_layer/layer_fixture.h"

namespace {

// A context given back holds nothing: the layer uploads the geometry again and sends again all
// it had sent (the clear colour, the depth test, every uniform), so that the same frame is drawn.
TEST_F(LayerTest, AContextRestoredAfterALossIsGivenTheGeometryAndTheStateAgain)
{
    const Shape ring = Shape::ring(3);
    const auto frame = [&] {
        glClear(GL_COLOR_BUFFER_BIT);
        ring.draw();
        glutSwapBuffers();
    };
    glClearColor(0.5f, 0.25f, 1, 1);
    glEnable(GL_DEPTH_TEST);
    frame();
    ASSERT_EQ(webgl.uploads.size(), 1u);
    loseContext();
    glLayerContextRestored();
    ASSERT_EQ(webgl.uploads.size(), 2u);
    EXPECT_EQ(webgl.uploads[1].id, webgl.uploads[0].id);
    EXPECT_EQ(webgl.uploads[1].vertices, webgl.uploads[0].vertices);
    frame();
    ASSERT_EQ(webgl.draws.size(), 2u);
    EXPECT_EQ(webgl.draws[1].uniforms, webgl.draws[0].uniforms);
    EXPECT_EQ(webgl.draws[1].depthTest, 1);
    ASSERT_EQ(webgl.clears.size(), 2u);
    EXPECT_EQ(webgl.clears[1].colour, (std::array<float, 4>{0.5f, 0.25f, 1, 1}));
}

}  // namespace
