// The device-facing draw helpers: the full-screen quad's texture coordinates follow the rectangle
// and the flip, and surfaces bound directly consume their pending load actions.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/graphics/GraphicsHelper.h"
#include "Runtime/graphics/tests/rendertexture/RenderTextureTestSupport.h"

namespace
{
struct QuadCorner
{
    float x, y, z, u, v;
};

class QuadRecordingDevice : public vemro_test::RecordingGfxDevice
{
public:
    void ImmediateBegin(GfxPrimitiveType topology, uint32_t channels) noexcept override
    {
        corners.clear();
        beganTopology = topology;
        beganChannels = channels;
    }
    void ImmediateColor(float r, float g, float b, float a) noexcept override { color = {r, g, b, a}; }
    void ImmediateTexCoordAll(float u, float v, float) noexcept override
    {
        pendingU = u;
        pendingV = v;
    }
    void ImmediateVertex(float x, float y, float z) noexcept override
    {
        corners.push_back({x, y, z, pendingU, pendingV});
    }
    void ImmediateEnd() noexcept override { ++ended; }

    std::vector<QuadCorner> corners;
    std::vector<float> color;
    GfxPrimitiveType beganTopology = kPrimitiveTriangles;
    uint32_t beganChannels = 0;
    float pendingU = -1.f, pendingV = -1.f;
    int ended = 0;
};

TEST(DrawFullScreenQuad, TexCoordsSpanTheRectangleAndFlipExchangesV)
{
    struct Case
    {
        bool flipV;
        float bottomV, topV;
    };
    const Case cases[] = {{false, 0.5f, 0.75f}, {true, 0.75f, 0.5f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.flipV ? "flipped" : "upright");
        QuadRecordingDevice device;
        DrawFullScreenQuad(device, 0x9, c.flipV, Rectf(0.25f, 0.5f, 0.5f, 0.25f));
        EXPECT_EQ(device.beganTopology, kPrimitiveQuads);
        EXPECT_EQ(device.beganChannels, 0x9u);
        EXPECT_EQ(device.color, (std::vector<float>{1.f, 1.f, 1.f, 1.f}));
        EXPECT_EQ(device.ended, 1);
        ASSERT_EQ(device.corners.size(), 4u);
        const QuadCorner expected[4] = {{0, 0, 0.1f, 0.25f, c.bottomV},
                                        {0, 1, 0.1f, 0.25f, c.topV},
                                        {1, 1, 0.1f, 0.75f, c.topV},
                                        {1, 0, 0.1f, 0.75f, c.bottomV}};
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ(device.corners[i].x, expected[i].x) << i;
            EXPECT_EQ(device.corners[i].y, expected[i].y) << i;
            EXPECT_FLOAT_EQ(device.corners[i].z, expected[i].z) << i;
            EXPECT_FLOAT_EQ(device.corners[i].u, expected[i].u) << i;
            EXPECT_FLOAT_EQ(device.corners[i].v, expected[i].v) << i;
        }
    }
}

using SurfaceTargets = RecordingRTFixture;

TEST_F(SurfaceTargets, SurfacesAreBoundAsGivenAndTheirLoadActionsConsumed)
{
    RenderTexture* first = MakeTexture();
    RenderTexture* second = MakeTexture();
    ASSERT_TRUE(first->Create());
    ASSERT_TRUE(second->Create());
    RenderSurfaceBase* colors[2] = {first->GetColorSurface(), second->GetColorSurface()};
    colors[0]->loadAction = 1;
    colors[1]->loadAction = 2;
    first->GetDepthSurface()->loadAction = 1;
    m_Device->ClearCalls();

    SetRenderTargetsFromSurfaces(*m_Device, 2, colors, first->GetDepthSurface(), 0, -1, 0, 0);
    const auto calls = m_Device->CallsNamed("SetRenderTargets");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0]->args.size(), 4u) << "two colours and the depth";
    EXPECT_EQ(calls[0]->args[0], 2);
    EXPECT_EQ(colors[0]->loadAction, 0);
    EXPECT_EQ(colors[1]->loadAction, 0);
    EXPECT_EQ(first->GetDepthSurface()->loadAction, 0);

    // A null colour array binds nothing rather than reading through it.
    m_Device->ClearCalls();
    SetRenderTargetsFromSurfaces(*m_Device, 1, nullptr, first->GetDepthSurface(), 0, -1, 0, 0);
    EXPECT_TRUE(m_Device->CallsNamed("SetRenderTargets").empty());
    Logged();
}
} // namespace
