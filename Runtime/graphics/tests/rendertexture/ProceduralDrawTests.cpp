// Draws without vertex buffers, direct and from a compute buffer's arguments, against a device that
// records them.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Runtime/graphics/GraphicsHelper.h"
#include "Runtime/graphics/tests/rendertexture/RenderTextureTestSupport.h"

namespace
{
class NullGeometryDevice : public vemro_test::RecordingGfxDevice
{
public:
    void DrawNullGeometry(GfxPrimitiveType topology, int vertexCount, int instanceCount) noexcept override
    {
        Record("DrawNullGeometry", {topology, vertexCount, instanceCount});
    }
    void DrawNullGeometryIndirect(GfxPrimitiveType topology, ComputeBufferID buffer,
                                  uint32_t argsOffset) noexcept override
    {
        Record("DrawNullGeometryIndirect", {topology, buffer.m_ID, argsOffset});
    }
};

class ProceduralDraw : public RecordingRTFixture
{
protected:
    void SetUp() override
    {
        m_Device = new NullGeometryDevice();
        RecordingRTFixture::SetUp();
        GraphicsCaps& caps = *GetGraphicsCaps();
        m_Saved[0] = caps.hasInstancing;
        m_Saved[1] = caps.gles.hasDrawIndirect;
        m_Saved[2] = caps.metal.hasIndirectDrawAndDispatch;
        caps.hasInstancing = true;
        caps.gles.hasDrawIndirect = true;
        caps.metal.hasIndirectDrawAndDispatch = false;
        m_Device->GetFrameStats().ResetCounters();
    }
    void TearDown() override
    {
        GraphicsCaps& caps = *GetGraphicsCaps();
        caps.hasInstancing = m_Saved[0];
        caps.gles.hasDrawIndirect = m_Saved[1];
        caps.metal.hasIndirectDrawAndDispatch = m_Saved[2];
        RecordingRTFixture::TearDown();
    }
    std::vector<int64_t> Counters() const
    {
        const GfxDeviceStats::Counters& c = m_Device->GetFrameStats().counters;
        return {c.drawCalls, c.batchedDrawCalls, c.primitives, c.vertices, c.batchedVertices};
    }

    bool m_Saved[3] = {};
};

TEST_F(ProceduralDraw, DirectDrawsCountOneCallAndEveryInstancesVertices)
{
    DrawProcedural(kPrimitiveTriangles, 3, 2);
    DrawProcedural(kPrimitivePoints, 5, 1);
    const auto calls = m_Device->CallsNamed("DrawNullGeometry");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0]->args, (std::vector<int64_t>{kPrimitiveTriangles, 3, 2}));
    EXPECT_EQ(calls[1]->args, (std::vector<int64_t>{kPrimitivePoints, 5, 1}));
    EXPECT_EQ(Counters(), (std::vector<int64_t>{2, 2, 11, 11, 11}));
    EXPECT_EQ(Logged(), "");

    // One instance needs no instancing; more do.
    GetGraphicsCaps()->hasInstancing = false;
    DrawProcedural(kPrimitiveTriangles, 3, 1);
    DrawProcedural(kPrimitiveTriangles, 3, 2);
    EXPECT_EQ(m_Device->CallsNamed("DrawNullGeometry").size(), 3u);
    EXPECT_NE(Logged().find("Can't do instanced Graphics.DrawProcedural"), std::string::npos);
    EXPECT_EQ(Counters(), (std::vector<int64_t>{3, 3, 14, 14, 14}));
}

TEST_F(ProceduralDraw, IndirectDrawsNeedInstancingTheIndirectCapabilityAndABuffer)
{
    struct Case
    {
        bool instancing, glesIndirect, metalIndirect;
        int32_t buffer;
        const char* message; // null: drawn
    };
    const Case cases[] = {
        {true, true, false, 7, nullptr},
        {true, false, true, 7, nullptr},
        {false, true, true, 7, "Can't do indirect Graphics.DrawProcedural"},
        {true, false, false, 7, "Can't do indirect Graphics.DrawProcedural"},
        {true, true, false, 0, "Graphics.DrawProceduralIndirect with invalid buffer"},
    };
    for (const Case& c : cases)
    {
        GraphicsCaps& caps = *GetGraphicsCaps();
        caps.hasInstancing = c.instancing;
        caps.gles.hasDrawIndirect = c.glesIndirect;
        caps.metal.hasIndirectDrawAndDispatch = c.metalIndirect;
        m_Device->ClearCalls();
        m_Device->GetFrameStats().ResetCounters();
        DrawProceduralIndirect(kPrimitiveLines, ComputeBufferID(c.buffer), 16);
        const auto calls = m_Device->CallsNamed("DrawNullGeometryIndirect");
        const std::string logged = Logged();
        if (c.message == nullptr)
        {
            ASSERT_EQ(calls.size(), 1u);
            EXPECT_EQ(calls[0]->args, (std::vector<int64_t>{kPrimitiveLines, 7, 16}));
            EXPECT_EQ(Counters(), (std::vector<int64_t>{1, 1, 1, 1, 1}));
            EXPECT_EQ(logged, "");
        }
        else
        {
            EXPECT_TRUE(calls.empty()) << c.message;
            EXPECT_NE(logged.find(c.message), std::string::npos) << logged;
            EXPECT_EQ(Counters(), (std::vector<int64_t>{0, 0, 0, 0, 0})) << c.message;
        }
    }
}
} // namespace
