// Metal draws on the layer, which records each draw with the state it was made with: one pipeline
// per combination (a failing one reported once and its draws skipped), the constant bytes and
// built-in matrices each draw reads, vertex streams bound per base vertex, the statistics, and the
// procedural and indirect forms with the arguments read on the CPU where indirect draws are missing.
#include <string>
#include <vector>

#include "Runtime/GfxDevice/metal/MetalBuffers.h"
#include "Runtime/GfxDevice/tests/metal/MetalDeviceFixture.h"
#include "Runtime/shaders/ShaderPropertyName.h"
#include "Runtime/shaders/ShaderPropertySheet.h"
#include "TestSupport/LogCapture.h"

namespace
{
using metal_test::Read;

class MetalDrawTest : public metal_test::MetalDeviceFixture
{
};

size_t Occurrences(const std::string& text, const std::string& what)
{
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

TEST_F(MetalDrawTest, OnePipelinePerKeyAndAFailingOneIsPrintedOnceAndItsDrawsSkipped)
{
    RenderSurfaceMetal& color = Surface(true);
    Device().SetRenderTargets(Targets(&color, nullptr));
    BindPrograms();
    GfxBuffer* vertices = Buffer(12 * 6);
    const int created = m_System->pipelinesCreated();
    Draw(vertices, {Range(kPrimitiveTriangles, 3)});
    Draw(vertices, {Range(kPrimitiveTriangles, 3)});
    ASSERT_NE(Encoder(), nullptr);
    ASSERT_EQ(Encoder()->draws().size(), 2u);
    EXPECT_EQ(m_System->pipelinesCreated(), created + 1);
    EXPECT_EQ(Encoder()->pipelineSets(), 1) << "the pipeline is set only when it changes";
    EXPECT_EQ(Encoder()->draws()[1].state.pipeline, Encoder()->draws()[0].state.pipeline);

    GfxBlendState additive;
    additive.dstBlend = 1;
    Device().SetBlendState(Device().CreateBlendState(additive));
    Draw(vertices, {Range(kPrimitiveTriangles, 3)});
    ASSERT_EQ(Encoder()->draws().size(), 3u);
    EXPECT_EQ(m_System->pipelinesCreated(), created + 2) << "another blend state is another key";
    EXPECT_EQ(Encoder()->pipelineSets(), 2);
    EXPECT_TRUE(Encoder()->draws()[2].state.pipeline->descriptor().colorAttachments[0].blendingEnabled);

    GfxBlendState failing;
    failing.srcBlend = 5;
    Device().SetBlendState(Device().CreateBlendState(failing));
    m_System->setPipelineError(mtl::CompileError{true, "no such function", true, "it is missing"});
    GfxDeviceStats& stats = Device().GetFrameStats();
    const int32_t drawCalls = stats.counters.drawCalls;
    LogCapture log;
    Draw(vertices, {Range(kPrimitiveTriangles, 3)});
    Draw(vertices, {Range(kPrimitiveTriangles, 3)});
    m_System->clearPipelineError();
    Draw(vertices, {Range(kPrimitiveTriangles, 3)});
    EXPECT_EQ(Occurrences(log.Take(), "Metal: Error creating pipeline state"), 1u);
    EXPECT_EQ(m_System->pipelinesCreated(), created + 3) << "the failure is remembered, not retried";
    EXPECT_EQ(Encoder()->draws().size(), 3u) << "draws of the failing combination are skipped";
    EXPECT_EQ(stats.counters.drawCalls, drawCalls) << "and not counted";

    Device().SetBlendState(nullptr);
    Draw(vertices, {Range(kPrimitiveTriangles, 3)});
    EXPECT_EQ(Encoder()->draws().size(), 4u) << "the first combination draws again with its pipeline";
    EXPECT_EQ(Encoder()->draws()[3].state.pipeline, Encoder()->draws()[0].state.pipeline);
}

TEST_F(MetalDrawTest, EachDrawReadsTheConstantBytesAndBuiltinMatricesAsWritten)
{
    GpuProgramParameters parameters;
    const int32_t cb = parameters.AddConstantBuffer("VGlobals", 160, kConstantBufferOrdinary);
    parameters.AddMatrixParamDefault("vemro_ObjectToWorld", 0, 0, 0, 4, 4, cb, nullptr);
    parameters.AddMatrixParamDefault("vemro_MatrixVP", 64, 0, 0, 4, 4, cb, nullptr);
    parameters.AddVectorParam("_DrawTint", 128, 0, 0, 4, cb, nullptr);
    parameters.AddVectorParam("_DrawInts", 144, 2, 1, 1, cb, nullptr);
    parameters.AddVectorParam("_DrawFlags", 152, 2, 2, 1, cb, nullptr);
    parameters.AddVectorParam("_DrawHalves", 156, 0, 3, 2, cb, nullptr);
    parameters.Finalize();

    ShaderPropertySheet* sheet = ShaderPropertySheet::Create(kMemTest);
    sheet->SetVector(ShaderPropertyName::GetID("_DrawTint"), Vector4f(0.25f, 0.5f, -1.f, 2.f));
    const float ints[] = {2.7f, -2.7f};
    sheet->SetFloatArray(ShaderPropertyName::GetID("_DrawInts"), ints, 2);
    const float flags[] = {0.f, 3.f};
    sheet->SetFloatArray(ShaderPropertyName::GetID("_DrawFlags"), flags, 2);
    sheet->SetVector(ShaderPropertyName::GetID("_DrawHalves"), Vector4f(1.f, -2.f, 0.f, 0.f));

    // Setting the view resets the world matrix: the world comes last.
    Device().SetViewMatrix(Matrix4x4f::identity);
    Matrix4x4f projection;
    projection.SetOrtho(0.f, 2.f, 0.f, 4.f, -1.f, 1.f);
    Device().SetProjectionMatrix(projection);
    Matrix4x4f world = Matrix4x4f::identity;
    world[12] = 5.f; // a translation in x
    Device().SetWorldMatrix(world);
    dynamic_array<uint8_t> values(kMemTest);
    parameters.PrepareValues(Device().GetBuiltinParamValues(), sheet, nullptr, values, 0, nullptr, nullptr);
    BindPrograms(&parameters, values.data());
    sheet->Release();

    GfxBuffer* vertices = Buffer(12 * 3);
    Draw(vertices, {Range(kPrimitiveTriangles, 3)});
    Draw(vertices, {Range(kPrimitiveTriangles, 3)});
    Matrix4x4f moved = Matrix4x4f::identity;
    moved[13] = -3.f;
    Device().SetWorldMatrix(moved);
    Draw(vertices, {Range(kPrimitiveTriangles, 3)});
    ASSERT_NE(Encoder(), nullptr);
    const std::vector<mtl::DrawRecord>& draws = Encoder()->draws();
    ASSERT_EQ(draws.size(), 3u);

    const Matrix4x4f& viewProjection = Device().GetBuiltinParamValues().GetMatrix(kShaderMatViewProj);
    for (size_t i = 0; i < draws.size(); ++i)
    {
        SCOPED_TRACE(i);
        const uint8_t* bytes = draws[i].state.vertex.bufferBytes(0);
        ASSERT_NE(bytes, nullptr) << "the constant buffer sits at its bind index";
        EXPECT_EQ(Read<float>(bytes, 12 * 4), 5.f * (i < 2)) << "the world matrix of the draw";
        EXPECT_EQ(Read<float>(bytes, 13 * 4), -3.f * (i == 2));
        EXPECT_EQ(std::memcmp(bytes + 64, viewProjection.GetPtr(), 64), 0);
        EXPECT_EQ(Read<float>(bytes, 128), 0.25f);
        EXPECT_EQ(Read<float>(bytes, 140), 2.f);
        EXPECT_EQ(Read<int32_t>(bytes, 144), 2);
        EXPECT_EQ(Read<int32_t>(bytes, 148), -2);
        EXPECT_EQ(bytes[152], 0);
        EXPECT_EQ(bytes[153], 1);
        EXPECT_EQ(Read<uint16_t>(bytes, 156), 0x3C00);
        EXPECT_EQ(Read<uint16_t>(bytes, 158), 0xC000);
        // The stream follows the vertex stage's constant buffer.
        EXPECT_EQ(draws[i].state.vertex.buffers[1], static_cast<BufferMetal*>(vertices)->Range().buffer);
    }
    EXPECT_NE(draws[1].state.vertex.bufferOffsets[0], draws[0].state.vertex.bufferOffsets[0])
        << "every draw reads a block of its own";
    EXPECT_EQ(draws[0].state.vertex.bufferOffsets[0] % 64, 0u);
}

TEST_F(MetalDrawTest, RangesBindTheirStreamsPerBaseVertexAndCountWhatTheyDraw)
{
    BindPrograms();
    GfxBuffer* vertices = Buffer(12 * 120);
    const MetalBufferRange& range = static_cast<BufferMetal*>(vertices)->Range();
    Draw(vertices,
         {Range(kPrimitiveTriangles, 3), Range(kPrimitiveTriangles, 3), Range(kPrimitiveTriangles, 3, 10)});
    ASSERT_NE(Encoder(), nullptr);
    const std::vector<mtl::DrawRecord>& draws = Encoder()->draws();
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_EQ(Encoder()->bufferBinds(), 2) << "the second range shares the first one's base vertex";
    EXPECT_EQ(draws[0].state.vertex.bufferOffsets[0], range.offset);
    EXPECT_EQ(draws[2].state.vertex.bufferOffsets[0], range.offset + 10 * 12);

    struct Case
    {
        const char* what;
        GfxPrimitiveType topology;
        uint32_t count, instances;
        int32_t primitives;
        uint32_t type;
    };
    const Case cases[] = {
        {"100 vertices as quads", kPrimitiveQuads, 100, 0, 50, mtl::PrimitiveTypeTriangle},
        {"2 vertices as a strip", kPrimitiveTriangleStrip, 2, 0, 0, mtl::PrimitiveTypeTriangleStrip},
        {"9 vertices as triangles, 3 instances", kPrimitiveTriangles, 9, 3, 9, mtl::PrimitiveTypeTriangle},
        {"8 vertices as lines", kPrimitiveLines, 8, 0, 4, mtl::PrimitiveTypeLine},
        {"5 vertices as a line strip", kPrimitiveLineStrip, 5, 0, 4, mtl::PrimitiveTypeLineStrip},
        {"7 points", kPrimitivePoints, 7, 0, 7, mtl::PrimitiveTypePoint},
    };
    GfxBuffer* indices = Buffer(2 * 100, kGfxBufferTargetIndex);
    for (const Case& c : cases)
        for (bool indexed : {false, true})
        {
            SCOPED_TRACE(std::string(c.what) + (indexed ? ", indexed" : ""));
            GfxDeviceStats& stats = Device().GetFrameStats();
            stats.ResetCounters();
            DrawBuffersRange drawn = Range(c.topology, c.count, 0, c.instances);
            drawn.firstIndexByte = 8;
            Draw(vertices, {drawn}, indexed ? indices : nullptr);
            const mtl::DrawRecord& draw = Encoder()->draws().back();
            EXPECT_EQ(draw.kind, indexed ? mtl::DrawRecord::IndexedPrimitives : mtl::DrawRecord::Primitives);
            EXPECT_EQ(draw.primitiveType, c.type);
            EXPECT_EQ(draw.instanceCount, c.instances == 0 ? 1u : c.instances) << "no instances draws one";
            EXPECT_EQ(indexed ? draw.indexCount : draw.vertexCount, c.count);
            if (indexed)
            {
                EXPECT_EQ(draw.indexType, uint32_t(mtl::IndexTypeUInt16));
                EXPECT_EQ(draw.indexBufferOffset,
                          static_cast<BufferMetal*>(indices)->Range().offset + drawn.firstIndexByte);
            }
            EXPECT_EQ(stats.counters.drawCalls, 1);
            EXPECT_EQ(stats.counters.primitives, c.primitives);
            EXPECT_EQ(stats.counters.vertices, int32_t(c.count * (c.instances == 0 ? 1 : c.instances)));
            EXPECT_EQ(stats.counters.batchedDrawCalls, 0) << "that counter is dynamic batching's";
        }

    // Nothing is drawn without a vertex declaration.
    const size_t before = Encoder()->draws().size();
    const VertexStreamSource stream{vertices, 12};
    const DrawBuffersRange one = Range(kPrimitiveTriangles, 3);
    Device().DrawBuffers(nullptr, &stream, 1, &one, 1, nullptr, 1);
    EXPECT_EQ(Encoder()->draws().size(), before);
}

TEST_F(MetalDrawTest, StreamsAreDrawnFromTheirCurrentBytes)
{
    BindPrograms();
    // A dynamic buffer written twice in a frame moves to a second range.
    GfxBuffer* vertices = Buffer(36, kGfxBufferTargetVertex, 1);
    for (uint8_t value : {1, 2})
    {
        auto* bytes = static_cast<uint8_t*>(Device().BeginBufferWrite(vertices, 0, 36));
        ASSERT_NE(bytes, nullptr);
        bytes[0] = value;
        Device().EndBufferWrite(vertices, 36);
    }
    Draw(vertices, {Range(kPrimitiveTriangles, 3)});
    ASSERT_NE(Encoder(), nullptr);
    EXPECT_EQ(Encoder()->draws().back().state.vertex.bufferBytes(0)[0], 2) << "the second write is drawn";

    // A chunk of the dynamic vertex buffer: its place in the pool counts once.
    DynamicVBO& vbo = Device().GetDynamicVBO();
    for (uint32_t indexCount : {0u, 3u})
    {
        SCOPED_TRACE(indexCount);
        DynamicChunkRef chunk;
        ASSERT_TRUE(vbo.AcquireChunk(12, 3, indexCount, kPrimitiveTriangles, &chunk));
        static_cast<uint8_t*>(chunk.vertexPtr)[0] = 77;
        if (indexCount != 0)
            chunk.indexPtr[0] = 42;
        vbo.CommitChunk(chunk, 3, indexCount);
        vbo.RenderChunk(chunk, 1u << kShaderChannelVertex, 1u << kShaderChannelVertex, m_Declaration, nullptr,
                        0);
        const mtl::DrawRecord& draw = Encoder()->draws().back();
        const uint8_t* stream = draw.state.vertex.bufferBytes(0);
        ASSERT_NE(stream, nullptr);
        if (indexCount == 0)
            EXPECT_EQ(stream + draw.vertexStart * 12, chunk.vertexPtr);
        else
        {
            ASSERT_TRUE(draw.indexBuffer);
            const uint8_t* index = draw.indexBuffer->contents() + draw.indexBufferOffset;
            EXPECT_EQ(static_cast<const void*>(index), static_cast<const void*>(chunk.indexPtr));
            EXPECT_EQ(stream[0], 77) << "the base vertex is the stream's offset";
        }
    }
}

TEST_F(MetalDrawTest, RasterAndDepthStencilStateAreAppliedWhenTheyChanged)
{
    BindPrograms();
    GfxBuffer* vertices = Buffer(36);
    GfxRasterState raster;
    raster.cullMode = 1;
    raster.depthBias = 2;
    raster.slopeScaledDepthBias = 1.f;
    Device().SetRasterState(Device().CreateRasterState(raster));
    Device().SetGlobalDepthBias(1.f, 0.5f);
    Device().SetWireframe(true);
    GfxStencilState stencil;
    stencil.stencilEnable = 1;
    Device().SetStencilState(Device().CreateStencilState(stencil), 9);
    Draw(vertices, {Range(kPrimitiveTriangles, 3)});
    ASSERT_NE(Encoder(), nullptr);
    const mtl::RenderEncoderState& state = Encoder()->draws().back().state;
    EXPECT_EQ(state.cullMode, uint32_t(mtl::CullModeFront));
    EXPECT_EQ(state.frontFacing, uint32_t(mtl::WindingClockwise)) << "(false == false) != inverted";
    EXPECT_EQ(state.depthBias, -3.f);
    EXPECT_EQ(state.slopeScale, -1.5f);
    EXPECT_EQ(state.fillMode, uint32_t(mtl::TriangleFillModeLines));
    EXPECT_EQ(state.stencilReference, 9u);

    Device().SetInvertProjectionMatrix(true);
    Draw(vertices, {Range(kPrimitiveTriangles, 3)});
    EXPECT_EQ(Encoder()->draws().back().state.frontFacing, uint32_t(mtl::WindingCounterClockwise));
    Device().SetForceCullMode(0);
    Draw(vertices, {Range(kPrimitiveTriangles, 3)});
    EXPECT_EQ(Encoder()->draws().back().state.cullMode, uint32_t(mtl::CullModeNone));
    EXPECT_EQ(Encoder()->draws().back().state.frontFacing, uint32_t(mtl::WindingClockwise))
        << "without culling the winding is clockwise";
}

TEST_F(MetalDrawTest, BoundTexturesAreBoundAgainInTheNextPass)
{
    BindPrograms();
    const TextureID texture = Device().GenerateTextureID();
    const uint8_t pixels[16] = {};
    Device().UploadTexture2D(texture, kTexDim2D, pixels, sizeof(pixels), 2, 2, 4, 1, 0);
    GfxTextureParam binding;
    binding.textureID = texture;
    binding.bindIndex = 3;
    binding.samplerIndex = 3;
    GfxBuffer* vertices = Buffer(36);
    Draw(vertices, {Range(kPrimitiveTriangles, 3)});
    Device().SetTextures(kShaderFragment, 1, &binding);
    ASSERT_NE(Encoder(), nullptr);
    const mtl::TexturePtr bound = Encoder()->fragmentBindings().textures[3];
    ASSERT_TRUE(bound);

    Device().EndRenderPass();
    Draw(vertices, {Range(kPrimitiveTriangles, 3)});
    ASSERT_NE(Encoder(), nullptr);
    EXPECT_EQ(Encoder()->draws().back().state.fragment.textures[3], bound);
    EXPECT_TRUE(Encoder()->draws().back().state.fragment.samplers[3]);
    Device().DeleteTexture(texture);
}

TEST_F(MetalDrawTest, ProceduralAndIndirectDrawsTakeTheirArgumentsFromTheGpuOrTheCpu)
{
    BindPrograms();
    GfxBuffer* indices = Buffer(64, kGfxBufferTargetIndex);
    const MetalBufferRange& indexRange = static_cast<BufferMetal*>(indices)->Range();
    GfxDeviceStats& stats = Device().GetFrameStats();
    stats.ResetCounters();
    Device().DrawNullGeometry(kPrimitiveTriangles, 6, 0);
    ASSERT_NE(Encoder(), nullptr);
    const mtl::DrawRecord first = Encoder()->draws().back();
    EXPECT_EQ(first.kind, mtl::DrawRecord::Primitives);
    EXPECT_EQ(first.vertexStart, 0u);
    EXPECT_EQ(first.vertexCount, 6u);
    EXPECT_EQ(first.instanceCount, 1u);
    EXPECT_EQ(stats.counters.primitives, 2);
    Device().DrawIndexedNullGeometry(kPrimitiveTriangles, indices, 9, 2, 5);
    const mtl::DrawRecord second = Encoder()->draws().back();
    EXPECT_EQ(second.kind, mtl::DrawRecord::IndexedPrimitives);
    EXPECT_EQ(second.indexBufferOffset, indexRange.offset + 10u) << "first index x 2 bytes";
    EXPECT_EQ(second.indexCount, 9u);
    EXPECT_EQ(stats.counters.primitives, 2 + 6);
    EXPECT_EQ(stats.counters.vertices, 6 + 18);
    EXPECT_EQ(stats.counters.drawCalls, 2);

    const ComputeBufferID id(7);
    Device().CreateComputeBuffer(id, 4, 4, 0);
    ComputeBufferMetal* arguments = Device().FindComputeBuffer(id);
    ASSERT_NE(arguments, nullptr);
    const uint32_t words[4] = {6, 2, 1, 0};
    std::memcpy(arguments->Range().contents + arguments->Range().offset + ComputeBufferMetal::kDataOffset,
                words, sizeof(words));
    const size_t dataOffset = arguments->Range().offset + ComputeBufferMetal::kDataOffset;

    // Missing buffers draw nothing.
    const size_t count = Encoder()->draws().size();
    Device().DrawIndexedNullGeometry(kPrimitiveTriangles, nullptr, 3, 1, 0);
    Device().DrawNullGeometryIndirect(kPrimitiveTriangles, ComputeBufferID(99), 0);
    Device().DrawIndexedNullGeometryIndirect(kPrimitiveTriangles, nullptr, id, 0);
    Device().DrawIndexedNullGeometryIndirect(kPrimitiveTriangles, indices, ComputeBufferID(99), 0);
    const VertexStreamSource stream{Buffer(36), 12};
    Device().DrawBuffersIndirect(nullptr, &stream, 1, kPrimitiveTriangles, ComputeBufferID(99), 0,
                                 m_Declaration, 1);
    EXPECT_EQ(Encoder()->draws().size(), count);

    GetGraphicsCaps()->metal.hasIndirectDrawAndDispatch = true;
    stats.ResetCounters();
    Device().DrawNullGeometryIndirect(kPrimitiveTriangles, id, 4);
    Device().DrawIndexedNullGeometryIndirect(kPrimitiveTriangles, indices, id, 0);
    Device().DrawBuffersIndirect(indices, &stream, 1, kPrimitiveTriangles, id, 0, m_Declaration, 1);
    const std::vector<mtl::DrawRecord>& gpu = Encoder()->draws();
    ASSERT_EQ(gpu.size(), count + 3);
    EXPECT_EQ(gpu[count].kind, mtl::DrawRecord::PrimitivesIndirect);
    EXPECT_EQ(gpu[count].indirectBuffer, arguments->Range().buffer);
    EXPECT_EQ(gpu[count].indirectBufferOffset, dataOffset + 4);
    EXPECT_EQ(gpu[count + 1].kind, mtl::DrawRecord::IndexedPrimitivesIndirect);
    EXPECT_EQ(gpu[count + 1].indexBufferOffset, indexRange.offset) << "index offset 0";
    EXPECT_EQ(gpu[count + 2].kind, mtl::DrawRecord::IndexedPrimitivesIndirect);
    EXPECT_EQ(stats.counters.drawCalls, 0) << "indirect draws are not counted";

    // Without indirect draws the words are read here: index count and instances, or vertex count,
    // instances and first vertex; words past the buffer are refused.
    GetGraphicsCaps()->metal.hasIndirectDrawAndDispatch = false;
    Device().DrawBuffersIndirect(nullptr, &stream, 1, kPrimitiveTriangles, id, 0, m_Declaration, 1);
    Device().DrawBuffersIndirect(indices, &stream, 1, kPrimitiveTriangles, id, 4, m_Declaration, 1);
    Device().DrawNullGeometryIndirect(kPrimitiveTriangles, id, 4);
    Device().DrawIndexedNullGeometryIndirect(kPrimitiveTriangles, indices, id, 8);
    Device().DrawBuffersIndirect(nullptr, &stream, 1, kPrimitiveTriangles, id, 8, m_Declaration, 1);
    Device().DrawNullGeometryIndirect(kPrimitiveTriangles, id, 1000);
    const std::vector<mtl::DrawRecord>& cpu = Encoder()->draws();
    ASSERT_EQ(cpu.size(), count + 7);
    EXPECT_EQ(cpu[count + 3].kind, mtl::DrawRecord::Primitives);
    EXPECT_EQ(cpu[count + 3].vertexCount, 6u);
    EXPECT_EQ(cpu[count + 3].instanceCount, 2u);
    EXPECT_EQ(cpu[count + 3].vertexStart, 1u);
    EXPECT_EQ(cpu[count + 4].kind, mtl::DrawRecord::IndexedPrimitives);
    EXPECT_EQ(cpu[count + 4].indexCount, 2u);
    EXPECT_EQ(cpu[count + 4].instanceCount, 1u);
    EXPECT_EQ(cpu[count + 5].vertexCount, 2u);
    EXPECT_EQ(cpu[count + 5].instanceCount, 1u);
    EXPECT_EQ(cpu[count + 5].vertexStart, 0u);
    EXPECT_EQ(cpu[count + 6].indexCount, 1u);
    EXPECT_EQ(cpu[count + 6].instanceCount, 0u);
    Device().DestroyComputeBuffer(id);
}
} // namespace

namespace
{
TEST_F(MetalDrawTest, ADrawOnTheBackBufferRecordsTheFlippedViewport)
{
    BindPrograms();
    Device().EndRenderPass();
    Device().GetBackBufferColorSurface()->height = 200;
    Device().SetRenderTargets(Targets(Device().GetBackBufferColorSurface(), nullptr));
    Device().SetViewport(RectInt{0, 0, 100, 50});
    Draw(Buffer(36), {Range(kPrimitiveTriangles, 3)});
    ASSERT_NE(Encoder(), nullptr);
    const mtl::Viewport& viewport = Encoder()->draws().back().viewport;
    EXPECT_EQ(viewport.originY, 150.0) << "200 - 50: the back buffer's rows run from the top";
    EXPECT_EQ(viewport.height, 50.0);
    EXPECT_EQ(viewport.width, 100.0);
}

TEST_F(MetalDrawTest, RandomWriteTargetsAreBoundToTheFragmentStageAndMarkTheirBuffersWritten)
{
    BindPrograms();
    const TextureID texture = Device().GenerateTextureID();
    const uint8_t pixels[16] = {};
    Device().UploadTexture2D(texture, kTexDim2D, pixels, sizeof(pixels), 2, 2, 4, 1, 0);
    const ComputeBufferID plain(21), counted(22), replaced(23);
    Device().CreateComputeBuffer(plain, 4, 4, 0);
    Device().CreateComputeBuffer(counted, 4, 4, 2);
    Device().CreateComputeBuffer(replaced, 4, 4, 0);
    // Index 2 is left empty, and the buffer first set at 1 is replaced by the texture.
    Device().SetRandomWriteTargetBuffer(0, plain);
    Device().SetRandomWriteTargetBuffer(1, replaced);
    Device().SetRandomWriteTargetTexture(1, texture);
    Device().SetRandomWriteTargetBuffer(3, counted);

    // A new frame, so the stamps the draw leaves differ from any the buffers had before.
    Device().PresentFrame();
    Device().EndFrame();
    Device().BeginFrame();
    BindPrograms();
    GfxBuffer* vertices = Buffer(36);
    Draw(vertices, {Range(kPrimitiveTriangles, 3)});
    ASSERT_NE(Encoder(), nullptr);
    const mtl::CommandBufferPtr& commandBuffer = Device().GetCommandState().CommandBuffer();
    const mtl::EncoderBindings& fragment = Encoder()->draws().back().state.fragment;

    const MetalTextureEntry entry = Device().GetTextureTable().Find(texture);
    ASSERT_TRUE(entry.texture);
    EXPECT_EQ(fragment.textures[1], entry.texture);
    EXPECT_FALSE(fragment.samplers[1]) << "a texture written by the draw gets no sampler";
    EXPECT_FALSE(fragment.buffers[1]);
    EXPECT_FALSE(fragment.buffers[2]);
    EXPECT_FALSE(fragment.textures[2]);

    struct Case
    {
        const char* name;
        ComputeBufferID id;
        uint32_t index;
        bool counterUser;
    };
    const Case cases[] = {{"plain buffer at 0", plain, 0, false}, {"counted buffer at 3", counted, 3, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ComputeBufferMetal* buffer = Device().FindComputeBuffer(c.id);
        ASSERT_NE(buffer, nullptr);
        EXPECT_EQ(fragment.buffers[c.index], buffer->Range().buffer);
        EXPECT_EQ(fragment.bufferOffsets[c.index], size_t(buffer->Range().offset));
        EXPECT_EQ(buffer->Range().frameStamp, GfxDeviceMetal::GetFrameIndex());
        EXPECT_EQ(buffer->dataWriter, commandBuffer) << "reads of the buffer wait for this draw";
        EXPECT_EQ(buffer->counterUser != nullptr, c.counterUser);
    }
    EXPECT_FALSE(Device().FindComputeBuffer(replaced)->dataWriter) << "no longer a target";

    // Cleared targets are bound by no later draw.
    Device().ClearRandomWriteTargets();
    Device().EndRenderPass();
    Draw(vertices, {Range(kPrimitiveTriangles, 3)});
    ASSERT_NE(Encoder(), nullptr);
    EXPECT_FALSE(Encoder()->draws().back().state.fragment.buffers[0]);
    EXPECT_FALSE(Encoder()->draws().back().state.fragment.buffers[3]);
    for (ComputeBufferID id : {plain, counted, replaced})
        Device().DestroyComputeBuffer(id);
    Device().DeleteTexture(texture);
}

TEST_F(MetalDrawTest, ConstantBuffersOfTheComputeStageGoToTheOpenComputeEncoder)
{
    const mtl::BufferPtr buffer = m_System->newBuffer(64, 0);
    // Without a compute encoder there is nothing to bind to.
    Device().BindBuffer(kShaderNone, buffer, 16, 5);

    const char source[] = "kernel void computeMain() {}\n";
    std::vector<uint8_t> blob(source, source + sizeof(source) - 1);
    blob.insert(blob.end(), {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0});
    ComputeProgramHandle program = Device().CreateComputeProgram(blob.data(), blob.size());
    ASSERT_NE(program, nullptr);
    Device().SetComputeProgram(program);
    Device().BindBuffer(kShaderNone, buffer, 16, 5);
    Device().DispatchComputeProgram(program, 1, 1, 1);
    const std::vector<mtl::ComputeDispatch> dispatches =
        Device().GetCommandState().CommandBuffer()->computeDispatches();
    ASSERT_EQ(dispatches.size(), 1u);
    EXPECT_EQ(dispatches[0].buffers[5].buffer, buffer);
    EXPECT_EQ(dispatches[0].buffers[5].offset, 16u);
    Device().DestroyComputeProgram(program);
}
} // namespace
