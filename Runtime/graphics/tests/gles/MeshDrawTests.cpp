// A mesh with a quad and a strip sub-mesh uploaded to the OpenGL ES device on Mesa and drawn
// through its render-node record: the quad must reach the screen through its triangle copy and
// the strip through its own indices, each covering exactly its quarter of the back buffer.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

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

TEST(MeshDraws, AQuadAndAStripSubMeshDrawThroughTheNodeRecordToTheirQuarters)
{
    GfxDeviceGLES* device = VEMRO_NEW(GfxDeviceGLES, kMemGfxDevice)(kGfxRendererOpenGLES3x);
    if (!device->InitAtLevel(4))
    {
        DeleteWithLabel(device, kMemGfxDevice);
        GTEST_SKIP() << "no OpenGL ES 3 device on this machine";
    }
    SetGfxDevice(device);
    CreateGpuProgramOutput output;
    GlslGpuProgramGLES* program = VEMRO_NEW(GlslGpuProgramGLES, kMemGfxDevice)(4, kSolidProgram, output);
    {
        Mesh* mesh = static_cast<Mesh*>(
            Object::Produce(Mesh::GetTypeStatic(), 0, kMemBaseObject, kCreateOnMainThread));
        BuildQuarters(*mesh);
        mesh->UploadToGfxDevice();
        ASSERT_NE(mesh->GetRenderingData().indexBuffer, nullptr);
        EXPECT_EQ(mesh->GetRenderingData().indexBuffer->GetSize(), (8u + 6u + 6u) * 2u)
            << "the mesh's indices, then a triangle copy of each";

        MeshRenderData node;
        node.Init(*mesh, nullptr, 0, nullptr, nullptr);
        GpuProgram* programs[kShaderTypeCount] = {nullptr, program};
        const GpuProgramParameters* parameters[kShaderTypeCount] = {};
        const uint8_t* buffers[kShaderTypeCount] = {};
        device->BeginFrame();
        device->Clear(kGfxClearAll, ColorRGBAf(0.f, 0.f, 1.f, 1.f), 1.f, 0);
        GfxRasterState noCull;
        noCull.cullMode = 0;
        device->SetRasterState(device->CreateRasterState(noCull));
        device->SetShadersThreadable(programs, parameters, buffers);
        std::vector<GfxPrimitiveType> drawn;
        for (uint32_t s = 0; s < 2; ++s)
        {
            MeshBuffers meshBuffers;
            DrawBuffersRange range;
            ASSERT_TRUE(node.GetDrawInfo(1u << kShaderChannelVertex, s, meshBuffers, range));
            drawn.push_back(range.topology);
            device->DrawBuffers(meshBuffers.indexBuffer, meshBuffers.streams, meshBuffers.streamCount, &range,
                                1, meshBuffers.vertexDecl, 1u << kShaderChannelVertex);
        }
        const vemro_test::BackBufferPixels frame = vemro_test::ReadMainFramebuffer(*device);
        device->EndFrame();
        node.Release();
        EXPECT_EQ(drawn, (std::vector<GfxPrimitiveType>{kPrimitiveTriangles, kPrimitiveTriangleStrip}));

        const std::array<uint8_t, 4> orange = {255, 128, 0, 255}, blue = {0, 0, 255, 255};
        const int w = frame.width, h = frame.height;
        struct Probe
        {
            int x, y;
            std::array<uint8_t, 4> colour;
        };
        const Probe probes[] = {
            {w / 4, h / 4, orange},         {3 * w / 4, 3 * h / 4, orange}, {3 * w / 4, h / 4, blue},
            {w / 4, 3 * h / 4, blue},       {w / 8, 3 * h / 8, orange},     {5 * w / 8, 7 * h / 8, orange},
            {7 * w / 8, 5 * h / 8, orange},
        };
        for (const Probe& p : probes)
        {
            const std::array<uint8_t, 4> got = frame.Pixel(p.x, p.y);
            for (int c = 0; c < 4; ++c)
                EXPECT_NEAR(got[c], p.colour[c], 1) << "pixel " << p.x << ", " << p.y << " channel " << c;
        }
        DeleteObjectInternal(mesh);
    }
    device->DestroyGpuProgram(program);
    DeleteWithLabel(output.parameters, kMemShader);
    SetGfxDevice(nullptr);
    DeleteWithLabel(device, kMemGfxDevice);
}
} // namespace
