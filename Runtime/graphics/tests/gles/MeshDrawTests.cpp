// A mesh with a quad and a strip sub-mesh uploaded to the OpenGL ES device on Mesa and drawn
// through its render-node record, directly and through a mesh renderer node's entry points: the
// quad must reach the screen through its triangle copy and the strip through its own indices,
// each covering exactly its quarter of the back buffer.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <new>
#include <vector>

#include "Runtime/GfxDevice/BatchRenderer.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/graphics/Mesh.h"
#include "Runtime/graphics/MeshBuffers.h"
#include "Runtime/objects/Object.h"
#include "TestSupport/GLESDrawHarness.h"

namespace
{
const char* const kSolidProgram =
    "#ifdef VERTEX\n#version 300 es\nin vec4 in_POSITION0;\n"
    "void main() { gl_Position = in_POSITION0; }\n#endif\n"
    "#ifdef FRAGMENT\n#version 300 es\nprecision highp float;\nout vec4 fragColor;\n"
    "void main() { fragColor = vec4(1.0, 0.5, 0.0, 1.0); }\n#endif\n";

// Bottom-left quarter as one quad (0..3), top-right quarter as a strip (4, 5, 7, 6).
void BuildQuarters(Mesh& mesh)
{
    const float positions[8][3] = {{-1, -1, 0}, {0, -1, 0}, {0, 0, 0}, {-1, 0, 0},
                                   {0, 0, 0},   {1, 0, 0},  {1, 1, 0}, {0, 1, 0}};
    uint32_t layout[kMaxVertexStreams];
    mesh.GetStreamLayout(layout);
    mesh.ResizeVertices(8, 1u << kShaderChannelVertex, 0, layout, kDefaultChannelFormats);
    SharedMeshData& data = mesh.GetSharedMeshData();
    uint32_t stride = 0;
    uint8_t* out = data.vertexData.GetChannelDataAndStride(kShaderChannelVertex, 0, stride);
    for (const auto& p : positions)
    {
        std::memcpy(out, p, sizeof(p));
        out += stride;
    }
    const uint16_t indices[] = {0, 1, 2, 3, 4, 5, 7, 6};
    data.indices.assign(indices, indices + 8);
    data.subMeshes.clear();
    for (GfxPrimitiveType topology : {kPrimitiveQuads, kPrimitiveTriangleStrip})
    {
        SubMesh s;
        s.topology = topology;
        s.nativeFirstByte = topology == kPrimitiveQuads ? 0 : 8;
        s.nativeIndexCount = 4;
        s.vertexCount = 8;
        data.subMeshes.push_back(s);
    }
}

const std::array<uint8_t, 4> kOrange = {255, 128, 0, 255}, kBlue = {0, 0, 255, 255};

// The quad's and the strip's quarters are orange, the other two the blue of the clear.
void ExpectQuarters(const vemro_test::BackBufferPixels& frame)
{
    const int w = frame.width, h = frame.height;
    struct Probe
    {
        int x, y;
        std::array<uint8_t, 4> colour;
    };
    const Probe probes[] = {
        {w / 4, h / 4, kOrange},         {3 * w / 4, 3 * h / 4, kOrange}, {3 * w / 4, h / 4, kBlue},
        {w / 4, 3 * h / 4, kBlue},       {w / 8, 3 * h / 8, kOrange},     {5 * w / 8, 7 * h / 8, kOrange},
        {7 * w / 8, 5 * h / 8, kOrange},
    };
    for (const Probe& p : probes)
    {
        const std::array<uint8_t, 4> got = frame.Pixel(p.x, p.y);
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(got[c], p.colour[c], 1) << "pixel " << p.x << ", " << p.y << " channel " << c;
    }
}

// An OpenGL ES 3 device with the solid program bound and culling off, around each case.
class MeshDraws : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Device = VEMRO_NEW(GfxDeviceGLES, kMemGfxDevice)(kGfxRendererOpenGLES3x);
        if (!m_Device->InitAtLevel(4))
        {
            DeleteWithLabel(m_Device, kMemGfxDevice);
            m_Device = nullptr;
            GTEST_SKIP() << "no OpenGL ES 3 device on this machine";
        }
        SetGfxDevice(m_Device);
        m_Program = VEMRO_NEW(GlslGpuProgramGLES, kMemGfxDevice)(4, kSolidProgram, m_Output);
        m_Mesh = static_cast<Mesh*>(
            Object::Produce(Mesh::GetTypeStatic(), 0, kMemBaseObject, kCreateOnMainThread));
        BuildQuarters(*m_Mesh);
        m_Mesh->UploadToGfxDevice();
    }
    void TearDown() override
    {
        if (m_Device == nullptr)
            return;
        DeleteObjectInternal(m_Mesh);
        m_Device->DestroyGpuProgram(m_Program);
        DeleteWithLabel(m_Output.parameters, kMemShader);
        SetGfxDevice(nullptr);
        DeleteWithLabel(m_Device, kMemGfxDevice);
    }
    void BeginDrawing()
    {
        GpuProgram* programs[kShaderTypeCount] = {nullptr, m_Program};
        const GpuProgramParameters* parameters[kShaderTypeCount] = {};
        const uint8_t* buffers[kShaderTypeCount] = {};
        m_Device->BeginFrame();
        m_Device->Clear(kGfxClearAll, ColorRGBAf(0.f, 0.f, 1.f, 1.f), 1.f, 0);
        GfxRasterState noCull;
        noCull.cullMode = 0;
        m_Device->SetRasterState(m_Device->CreateRasterState(noCull));
        m_Device->SetShadersThreadable(programs, parameters, buffers);
    }
    vemro_test::BackBufferPixels EndDrawing()
    {
        vemro_test::BackBufferPixels frame = vemro_test::ReadMainFramebuffer(*m_Device);
        m_Device->EndFrame();
        return frame;
    }

    GfxDeviceGLES* m_Device = nullptr;
    CreateGpuProgramOutput m_Output;
    GlslGpuProgramGLES* m_Program = nullptr;
    Mesh* m_Mesh = nullptr;
};

TEST_F(MeshDraws, AQuadAndAStripSubMeshDrawThroughTheNodeRecordToTheirQuarters)
{
    ASSERT_NE(m_Mesh->GetRenderingData().indexBuffer, nullptr);
    EXPECT_EQ(m_Mesh->GetRenderingData().indexBuffer->GetSize(), (8u + 6u + 6u) * 2u)
        << "the mesh's indices, then a triangle copy of each";
    MeshRenderData node;
    node.Init(*m_Mesh, nullptr, 0, nullptr, nullptr);
    BeginDrawing();
    std::vector<GfxPrimitiveType> drawn;
    for (uint32_t s = 0; s < 2; ++s)
    {
        MeshBuffers meshBuffers;
        DrawBuffersRange range;
        ASSERT_TRUE(node.GetDrawInfo(1u << kShaderChannelVertex, s, meshBuffers, range));
        drawn.push_back(range.topology);
        m_Device->DrawBuffers(meshBuffers.indexBuffer, meshBuffers.streams, meshBuffers.streamCount, &range,
                              1, meshBuffers.vertexDecl, 1u << kShaderChannelVertex);
    }
    const vemro_test::BackBufferPixels frame = EndDrawing();
    node.Release();
    EXPECT_EQ(drawn, (std::vector<GfxPrimitiveType>{kPrimitiveTriangles, kPrimitiveTriangleStrip}));
    ExpectQuarters(frame);
}

// A mesh renderer's node (kind 1, a MeshRenderData record) drawn through the entry points the
// renderer installs: sub-mesh by sub-mesh, and as one list through the batching draw.
TEST_F(MeshDraws, AMeshRenderersNodeDrawsThroughItsEntryPoints)
{
    RenderNodeQueue queue;
    const uint32_t index = queue.AddEmpty(1);
    RenderNode& node = queue.GetNode(index);
    node.rendererType = kRendererMesh;
    node.worldMatrix = Matrix4x4f::identity;
    auto* record = new (queue.GetScratch().Reserve(sizeof(MeshRenderData))) MeshRenderData();
    record->Init(*m_Mesh, nullptr, 0, nullptr, nullptr);
    node.rendererData = record;
    node.drawCallback = &DrawMeshRenderNode;
    node.drawBatch = &DrawMeshRenderNodes;

    const RenderNodeItem items[] = {{index, 0}, {index, 1}};
    const uint32_t channels = 1u << kShaderChannelVertex;
    for (const bool batched : {false, true})
    {
        SCOPED_TRACE(batched ? "batch entry point" : "single entry point");
        BeginDrawing();
        if (batched)
            node.drawBatch(queue, items, 2, channels);
        else
            for (const RenderNodeItem& item : items)
                node.drawCallback(queue, item.nodeIndex, channels, item.subMeshIndex);
        ExpectQuarters(EndDrawing());
    }
    // The record gives its references back at the node's clean-up.
    record->Release();
    node.rendererData = nullptr;
}
} // namespace
