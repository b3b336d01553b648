// Every draw of the Metal device goes through one preparation: a pass is opened if needed, the
// pipeline for the current combination of programs, layout, blending and targets is found (a
// combination that cannot be built skips its draws), the built-in matrices are written into the
// draw's constant block, the constant buffers are bound and dirty state is applied again.
#include <algorithm>
#include <cstring>

#include "Runtime/GfxDevice/GeometryJobs.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/MetalCompute.h"
#include "Runtime/GfxDevice/metal/MetalSurfaces.h"

namespace
{
uint32_t MetalPrimitiveType(GfxPrimitiveType topology) noexcept
{
    switch (topology)
    {
    case kPrimitiveTriangleStrip:
        return mtl::PrimitiveTypeTriangleStrip;
    case kPrimitiveLines:
        return mtl::PrimitiveTypeLine;
    case kPrimitiveLineStrip:
        return mtl::PrimitiveTypeLineStrip;
    case kPrimitivePoints:
        return mtl::PrimitiveTypePoint;
    default: // triangles, and quads drawn as triangle pairs
        return mtl::PrimitiveTypeTriangle;
    }
}

// The core's record has one primitive counter and no batch counter of its own (its batched
// counters belong to dynamic batching).
void CountDraw(GfxDeviceStats& stats, GfxPrimitiveType topology, uint32_t count, uint32_t vertexCount,
               uint32_t instanceCount) noexcept
{
    const uint32_t instances = instanceCount == 0 ? 1u : instanceCount;
    ++stats.counters.drawCalls;
    stats.counters.primitives += int32_t(GetPrimitiveCountForIndices(topology, count) * instances);
    stats.counters.vertices += int32_t(vertexCount * instances);
}

const RenderSurfaceMetal* MetalSurfaceOf(const RenderSurfaceBase* surface) noexcept
{
    return static_cast<const RenderSurfaceMetal*>(surface);
}
} // namespace

void GfxDeviceMetal::BindBuffer(int stage, const mtl::BufferPtr& buffer, size_t offset,
                                uint32_t index) noexcept
{
    if (stage == kShaderVertex || stage == kShaderFragment)
    {
        mtl::RenderCommandEncoder* encoder = m_CommandState.RenderEncoder().get();
        if (encoder == nullptr)
            return;
        if (stage == kShaderVertex)
            encoder->setVertexBuffer(buffer, offset, index);
        else
            encoder->setFragmentBuffer(buffer, offset, index);
        return;
    }
    if (const mtl::ComputeCommandEncoderPtr& compute = m_CommandState.ComputeEncoderObject())
        compute->setBuffer(buffer, offset, index);
}

void GfxDeviceMetal::RebuildBuiltinMatrixSlots() noexcept
{
    for (int matrix = 0; matrix < kShaderProgramMatrixCount; ++matrix)
    {
        BuiltinMatrixSlot& slot = m_MatrixSlots[matrix];
        slot = BuiltinMatrixSlot();
        for (int stage = kShaderVertex; stage < kShaderTypeCount; ++stage)
        {
            slot.bindIndex[stage] = -1;
            const GpuProgramParameters* parameters = m_ParameterSets[stage];
            if (parameters == nullptr || m_Programs[stage] == nullptr)
                continue;
            const GpuProgramMatrixParam& param = parameters->GetProgramMatrix(matrix);
            if (param.location < 0)
                continue;
            slot.stageMask |= 1u << stage;
            slot.offset[stage] = param.location;
            // The buffer is known by its name and size, as the reflection recorded them.
            const dynamic_array<GpuProgramConstantBuffer>& buffers = parameters->GetConstantBuffers();
            for (size_t b = 0; b < buffers.size(); ++b)
                if (((uint32_t(buffers[b].nameID) & 0xffffu) | (uint32_t(buffers[b].size) << 16)) ==
                    param.constantBufferBinding)
                {
                    slot.bindIndex[stage] = int32_t(b);
                    break;
                }
        }
    }
}

void GfxDeviceMetal::BeforeDrawCall() noexcept
{
    const Matrix4x4f& world = GetWorldMatrix();
    GetWorldViewMatrix(); // brings the world-view product up to date
    EnsureRenderPass();

    const uint32_t changed = GetMatrixChangeFlags();
    const BuiltinShaderParamValues& builtins = GetBuiltinParamValues();
    Matrix4x4f worldToObject;
    Matrix4x4f::InvertAffine(world, worldToObject);
    MetalConstantBufferPool& pool = *m_ConstantBuffers;
    for (int matrix = 0; matrix < kShaderProgramMatrixCount; ++matrix)
    {
        const BuiltinMatrixSlot& slot = m_MatrixSlots[matrix];
        if (slot.stageMask == 0)
            continue;
        const Matrix4x4f* value = nullptr;
        switch (matrix)
        {
        case kProgramMatObjectToWorld:
            value = &world;
            break;
        case kProgramMatWorldToObject:
            value = &worldToObject;
            break;
        case kProgramMatView:
            value = (changed & kGfxViewMatrixChanged) != 0 ? &builtins.GetMatrix(kShaderMatView) : nullptr;
            break;
        case kProgramMatInvView:
            value = (changed & kGfxViewMatrixChanged) != 0 ? &builtins.GetMatrix(kShaderMatInvView) : nullptr;
            break;
        case kProgramMatProj:
            value =
                (changed & kGfxProjectionMatrixChanged) != 0 ? &builtins.GetMatrix(kShaderMatProj) : nullptr;
            break;
        default:
            value = changed != 0 ? &builtins.GetMatrix(kShaderMatViewProj) : nullptr;
            break;
        }
        if (value == nullptr)
            continue;
        for (int stage = kShaderVertex; stage < kShaderTypeCount; ++stage)
        {
            if ((slot.stageMask & (1u << stage)) == 0 || slot.bindIndex[stage] < 0)
                continue;
            size_t size = 0;
            uint8_t* data = pool.ConstantBufferData(ShaderType(stage), slot.bindIndex[stage], size);
            const size_t offset = size_t(slot.offset[stage]);
            // A matrix the buffer cannot hold whole is written as far as the buffer goes.
            if (data != nullptr && offset < size)
                std::memcpy(data + offset, value->GetPtr(), std::min<size_t>(64, size - offset));
        }
    }
    ClearMatrixChangeFlags();

    for (int stage = kShaderVertex; stage < kShaderTypeCount; ++stage)
    {
        if (m_Programs[stage] == nullptr || m_ParameterSets[stage] == nullptr)
            continue;
        const size_t count = m_ParameterSets[stage]->GetConstantBuffers().size();
        for (size_t b = 0; b < count; ++b)
        {
            mtl::Buffer* buffer = nullptr;
            uint32_t offset = 0;
            if (pool.GetBinding(stage, int(b), buffer, offset))
                BindBuffer(stage, pool.ChunkBuffer(), offset, uint32_t(b));
        }
    }
    pool.CopyForward();
    BindRandomWriteTargets();
}

void GfxDeviceMetal::BindRandomWriteTargets() noexcept
{
    mtl::RenderCommandEncoder* encoder = m_CommandState.RenderEncoder().get();
    if (encoder == nullptr)
        return;
    const mtl::CommandBufferPtr& commandBuffer = m_CommandState.CommandBuffer();
    for (int index = 0; index <= m_HighestRandomWrite && index < kMetalRandomWriteTargets; ++index)
    {
        if (m_RandomWriteTextures[index].m_ID != 0)
        {
            // Written, not sampled: the slot gets no sampler.
            MetalBindTexture(m_Textures, m_Samplers, *m_Device, kShaderFragment, index, -1,
                             m_RandomWriteTextures[index], encoder, nullptr);
            continue;
        }
        ComputeBufferMetal* buffer = FindComputeBuffer(m_RandomWriteBuffers[index]);
        if (buffer == nullptr)
            continue;
        buffer->StampFrame();
        BindBuffer(kShaderFragment, buffer->Range().buffer, buffer->Range().offset, uint32_t(index));
        // CPU reads of the buffer wait for this draw's command buffer.
        buffer->dataWriter = commandBuffer;
        if (buffer->HasCounter())
            buffer->counterUser = commandBuffer;
    }
}

void GfxDeviceMetal::ApplyRasterState() noexcept
{
    mtl::RenderCommandEncoder* encoder = m_CommandState.RenderEncoder().get();
    if (encoder == nullptr || m_CurrentRaster == nullptr)
        return;
    const GfxRasterState& raster = m_CurrentRaster->sourceState;
    const int cull = GetForcedCullMode() != -1 ? GetForcedCullMode() : raster.cullMode;
    encoder->setCullMode(MetalCullMode(uint32_t(cull)));
    uint32_t winding = mtl::WindingClockwise;
    if (cull != 0 && (m_WorldWindingFlip == GetUserBackfaceMode()) == GetInvertProjectionMatrix())
        winding = mtl::WindingCounterClockwise;
    encoder->setFrontFacingWinding(winding);
    float bias = 0.f;
    float slopeBias = 0.f;
    GetGlobalDepthBias(bias, slopeBias);
    encoder->setDepthBias(-(float(raster.depthBias) + bias), -(raster.slopeScaledDepthBias + slopeBias), 0.f);
    encoder->setTriangleFillMode(m_Wireframe ? mtl::TriangleFillModeLines : mtl::TriangleFillModeFill);
}

void GfxDeviceMetal::ApplyDepthStencilState() noexcept
{
    mtl::RenderCommandEncoder* encoder = m_CommandState.RenderEncoder().get();
    if (encoder == nullptr)
        return;
    const RenderSurfaceMetal* depth = MetalSurfaceOf(m_Targets.depth);
    const bool hasDepth = depth != nullptr && MetalSurfaceColorPixelFormat(*depth) != 0;
    const bool hasStencil = depth != nullptr && MetalSurfaceStencilPixelFormat(*depth) != 0;
    mtl::DepthStencilState* state = m_StateCaches->GetDepthStencil(
        m_CurrentDepth, m_CurrentStencil, GetInvertProjectionMatrix(), hasDepth, hasStencil,
        GetGraphicsCaps()->metal.swapStencilFacesWhenFlipped);
    if (hasDepth)
        encoder->setDepthStencilState(state);
    encoder->setStencilReferenceValue(uint32_t(std::max(m_StencilRef, 0)));
}

bool GfxDeviceMetal::PrepareDraw(VertexDeclaration* declaration, const VertexStreamSource* streams,
                                 int streamCount, uint32_t inputMask, int32_t* firstVertexBuffer,
                                 bool* usesDefaultStream) noexcept
{
    EnsureRenderPass();
    MetalPipelineKey key;
    key.Clear();
    key.vertexProgram = dynamic_cast<const GpuProgramMetal*>(m_Programs[kShaderVertex]);
    key.fragmentProgram = dynamic_cast<const GpuProgramMetal*>(m_Programs[kShaderFragment]);
    const VertexChannelLayout* channels =
        declaration != nullptr ? &static_cast<VertexDeclarationMetal*>(declaration)->layout : nullptr;
    key.channels = channels;
    key.blendState = m_CurrentBlend;
    key.inputMask = inputMask;
    for (int s = 0; s < streamCount && s < 4; ++s)
        key.streamStrides[s] = uint8_t(streams[s].stride);

    const int colorCount = std::clamp(m_Targets.colorCount, 0, 8);
    for (int i = 0; i < colorCount; ++i)
        if (const RenderSurfaceMetal* surface = MetalSurfaceOf(m_Targets.color[i]))
            key.colorFormats[i] = MetalSurfaceColorPixelFormat(*surface);
    if (const RenderSurfaceMetal* depth = MetalSurfaceOf(m_Targets.depth))
    {
        key.depthFormat = MetalSurfaceColorPixelFormat(*depth);
        key.stencilFormat = MetalSurfaceStencilPixelFormat(*depth);
    }
    key.sampleCount = 1;
    if (const RenderSurfaceMetal* first = colorCount > 0 ? MetalSurfaceOf(m_Targets.color[0]) : nullptr)
    {
        const bool intoResolve = (first->surfaceFlags & kSurfaceUseResolvedBuffer) != 0 &&
                                 !GetGraphicsCaps()->metal.hasStoreAndMultisampleResolve;
        key.sampleCount = intoResolve ? 1 : std::max(first->samples, 1);
    }
    key.depthWrite = m_CurrentDepth != nullptr ? m_CurrentDepth->sourceState.depthWrite : 0;
    key.hasStencil = key.stencilFormat != 0;
    bool defaultStream = false;
    for (int i = 0; i < 8; ++i)
        if ((inputMask & (1u << i)) != 0 && (channels == nullptr || channels->channels[i].dimension == 0))
            defaultStream = true;
    key.usesDefaultStream = defaultStream;
    if (const GpuProgramParameters* vertex = m_ParameterSets[kShaderVertex])
        key.firstVertexBuffer =
            int32_t(vertex->GetConstantBuffers().size() + vertex->GetBufferParams().size());

    mtl::RenderPipelineState* pipeline = m_StateCaches->GetRenderPipeline(key, colorCount);
    if (pipeline == nullptr)
        return false;
    BeforeDrawCall();
    mtl::RenderCommandEncoder* encoder = m_CommandState.RenderEncoder().get();
    if (encoder != nullptr && pipeline != m_LastPipeline)
    {
        encoder->setRenderPipelineState(pipeline);
        m_LastPipeline = pipeline;
    }
    if (m_DepthStencilDirty)
    {
        ApplyDepthStencilState();
        m_DepthStencilDirty = false;
    }
    if (m_RasterDirty && m_CurrentRaster != nullptr)
    {
        ApplyRasterState();
        m_RasterDirty = false;
    }
    if (m_TexturesDirty)
    {
        mtl::ComputeCommandEncoder* compute = m_CommandState.ComputeEncoderObject().get();
        for (int stage = kShaderVertex; stage < kShaderTypeCount; ++stage)
            for (uint32_t slot = 0; slot < mtl::EncoderBindings::kSlots; ++slot)
                if (m_BoundTextures[stage][slot].m_ID != 0)
                    MetalBindTexture(m_Textures, m_Samplers, *m_Device, stage, int(slot), int(slot),
                                     m_BoundTextures[stage][slot], encoder, compute);
        m_TexturesDirty = false;
    }
    *firstVertexBuffer = key.firstVertexBuffer;
    *usesDefaultStream = defaultStream;
    return true;
}

void GfxDeviceMetal::BindVertexStreams(const VertexStreamSource* streams, int streamCount,
                                       uint32_t baseVertex, int32_t firstVertexBuffer,
                                       bool usesDefaultStream) noexcept
{
    for (int s = 0; s < streamCount && s < kMaxVertexStreams; ++s)
    {
        auto* buffer = static_cast<BufferMetal*>(streams[s].buffer);
        if (buffer == nullptr)
            continue;
        buffer->StampFrame();
        // The stream's own range may start inside a shared chunk.
        BindBuffer(kShaderVertex, buffer->Range().buffer,
                   size_t(buffer->Range().offset) + size_t(baseVertex) * streams[s].stride,
                   uint32_t(firstVertexBuffer + s));
    }
    if (usesDefaultStream)
    {
        if (!m_DefaultAttributes)
        {
            const float ones[4] = {1.f, 1.f, 1.f, 1.f};
            m_DefaultAttributes = m_Device->newBufferWithBytes(ones, sizeof(ones), 0);
        }
        BindBuffer(kShaderVertex, m_DefaultAttributes, 0, uint32_t(firstVertexBuffer) + kMetalDefaultStream);
    }
}

void GfxDeviceMetal::DrawBuffers(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int streamCount,
                                 const DrawBuffersRange* ranges, int rangeCount,
                                 VertexDeclaration* declaration, uint32_t channelMask) noexcept
{
    if (declaration == nullptr)
        return;
    int32_t first = 0;
    bool defaultStream = false;
    if (!PrepareDraw(declaration, streams, streamCount, channelMask, &first, &defaultStream) ||
        rangeCount <= 0 || ranges == nullptr)
        return;
    mtl::RenderCommandEncoder* encoder = m_CommandState.RenderEncoder().get();
    if (encoder == nullptr)
        return;
    auto* indices = static_cast<BufferMetal*>(indexBuffer);
    GfxDeviceStats& stats = GetFrameStats();
    for (int i = 0; i < rangeCount; ++i)
    {
        const DrawBuffersRange& range = ranges[i];
        if (i == 0 || range.baseVertex != ranges[i - 1].baseVertex)
            BindVertexStreams(streams, streamCount, range.baseVertex, first, defaultStream);
        const uint32_t type = MetalPrimitiveType(range.topology);
        const uint32_t instances = range.instanceCount == 0 ? 1u : range.instanceCount;
        uint32_t count;
        if (indices != nullptr)
        {
            indices->StampFrame();
            encoder->drawIndexedPrimitives(type, range.indexCount, mtl::IndexTypeUInt16,
                                           indices->Range().buffer,
                                           size_t(indices->Range().offset) + range.firstIndexByte, instances);
            count = range.indexCount;
        }
        else
        {
            encoder->drawPrimitives(type, range.firstVertex, range.vertexCount, instances);
            count = range.vertexCount;
        }
        CountDraw(stats, range.topology, count, range.vertexCount, instances);
    }
}

namespace
{
// Where an argument buffer's words start for the GPU: past the counter in front of the data.
size_t ArgumentOffset(const ComputeBufferMetal& arguments, uint32_t offset) noexcept
{
    return size_t(arguments.Range().offset) + ComputeBufferMetal::kDataOffset + offset;
}
} // namespace

bool GfxDeviceMetal::ReadIndirectArguments(ComputeBufferMetal& arguments, uint32_t offset, uint32_t words,
                                           uint32_t* values) noexcept
{
    const MetalBufferRange& range = arguments.Range();
    if (range.contents == nullptr || range.size < ComputeBufferMetal::kDataOffset)
        return false;
    const uint32_t dataSize = range.size - ComputeBufferMetal::kDataOffset;
    if (offset > dataSize || dataSize - offset < words * 4u)
        return false;
    // The words may still be written by the GPU.
    WaitForGpuAccess(arguments, arguments.dataWriter);
    std::memcpy(values, range.contents + ArgumentOffset(arguments, offset), words * 4u);
    return true;
}

void GfxDeviceMetal::DrawBuffersIndirect(GfxBuffer* indexBuffer, const VertexStreamSource* streams,
                                         int streamCount, GfxPrimitiveType topology,
                                         ComputeBufferID argsBuffer, uint32_t argsOffset,
                                         VertexDeclaration* declaration, uint32_t channelMask) noexcept
{
    ComputeBufferMetal* arguments = FindComputeBuffer(argsBuffer);
    if (declaration == nullptr || arguments == nullptr)
        return;
    auto* indices = static_cast<BufferMetal*>(indexBuffer);
    const bool gpuArguments = GetGraphicsCaps()->metal.hasIndirectDrawAndDispatch;
    uint32_t values[3] = {};
    // Read before the pass is prepared: waiting for the writer may hand the frame's commands over.
    if (!gpuArguments && !ReadIndirectArguments(*arguments, argsOffset, indices != nullptr ? 2u : 3u, values))
        return;
    int32_t first = 0;
    bool defaultStream = false;
    if (!PrepareDraw(declaration, streams, streamCount, channelMask, &first, &defaultStream))
        return;
    mtl::RenderCommandEncoder* encoder = m_CommandState.RenderEncoder().get();
    if (encoder == nullptr)
        return;
    BindVertexStreams(streams, streamCount, 0, first, defaultStream);
    const uint32_t type = MetalPrimitiveType(topology);
    arguments->StampFrame();
    if (indices != nullptr)
        indices->StampFrame();
    if (gpuArguments)
    {
        if (indices != nullptr)
            encoder->drawIndexedPrimitives(type, mtl::IndexTypeUInt16, indices->Range().buffer,
                                           indices->Range().offset, arguments->Range().buffer,
                                           ArgumentOffset(*arguments, argsOffset));
        else
            encoder->drawPrimitives(type, arguments->Range().buffer, ArgumentOffset(*arguments, argsOffset));
    }
    else if (indices != nullptr)
        encoder->drawIndexedPrimitives(type, values[0], mtl::IndexTypeUInt16, indices->Range().buffer,
                                       indices->Range().offset, values[1]);
    else
        encoder->drawPrimitives(type, values[2], values[0], values[1]);
}

mtl::RenderCommandEncoder* GfxDeviceMetal::PrepareProceduralDraw() noexcept
{
    int32_t first = 0;
    bool defaultStream = false;
    if (!PrepareDraw(nullptr, nullptr, 0, 0, &first, &defaultStream))
        return nullptr;
    return m_CommandState.RenderEncoder().get();
}

void GfxDeviceMetal::DrawNullGeometry(GfxPrimitiveType topology, int vertexCount, int instanceCount) noexcept
{
    mtl::RenderCommandEncoder* encoder = PrepareProceduralDraw();
    if (encoder == nullptr)
        return;
    const uint32_t instances = instanceCount <= 0 ? 1u : uint32_t(instanceCount);
    const uint32_t count = uint32_t(std::max(vertexCount, 0));
    encoder->drawPrimitives(MetalPrimitiveType(topology), 0, count, instances);
    GfxDeviceStats& stats = GetFrameStats();
    CountDraw(stats, topology, count, count, instances);
}

void GfxDeviceMetal::DrawIndexedNullGeometry(GfxPrimitiveType topology, GfxBuffer* indexBuffer,
                                             int indexCount, int instanceCount, int firstIndex) noexcept
{
    auto* indices = static_cast<BufferMetal*>(indexBuffer);
    if (indices == nullptr)
        return;
    mtl::RenderCommandEncoder* encoder = PrepareProceduralDraw();
    if (encoder == nullptr)
        return;
    const uint32_t instances = instanceCount <= 0 ? 1u : uint32_t(instanceCount);
    const uint32_t count = uint32_t(std::max(indexCount, 0));
    indices->StampFrame();
    encoder->drawIndexedPrimitives(
        MetalPrimitiveType(topology), count, mtl::IndexTypeUInt16, indices->Range().buffer,
        size_t(indices->Range().offset) + size_t(std::max(firstIndex, 0)) * 2, instances);
    GfxDeviceStats& stats = GetFrameStats();
    CountDraw(stats, topology, count, count, instances);
}

void GfxDeviceMetal::DrawNullGeometryIndirect(GfxPrimitiveType topology, ComputeBufferID argsBuffer,
                                              uint32_t argsOffset) noexcept
{
    ComputeBufferMetal* arguments = FindComputeBuffer(argsBuffer);
    if (arguments == nullptr)
        return;
    // Devices without indirect draws take the words from the CPU, as the buffer draws do.
    const bool gpuArguments = GetGraphicsCaps()->metal.hasIndirectDrawAndDispatch;
    uint32_t values[3] = {};
    if (!gpuArguments && !ReadIndirectArguments(*arguments, argsOffset, 3, values))
        return;
    mtl::RenderCommandEncoder* encoder = PrepareProceduralDraw();
    if (encoder == nullptr)
        return;
    arguments->StampFrame();
    if (gpuArguments)
        encoder->drawPrimitives(MetalPrimitiveType(topology), arguments->Range().buffer,
                                ArgumentOffset(*arguments, argsOffset));
    else
        encoder->drawPrimitives(MetalPrimitiveType(topology), values[2], values[0], values[1]);
}

void GfxDeviceMetal::DrawIndexedNullGeometryIndirect(GfxPrimitiveType topology, GfxBuffer* indexBuffer,
                                                     ComputeBufferID argsBuffer, uint32_t argsOffset) noexcept
{
    auto* indices = static_cast<BufferMetal*>(indexBuffer);
    ComputeBufferMetal* arguments = FindComputeBuffer(argsBuffer);
    if (indices == nullptr || arguments == nullptr)
        return;
    const bool gpuArguments = GetGraphicsCaps()->metal.hasIndirectDrawAndDispatch;
    uint32_t values[2] = {};
    if (!gpuArguments && !ReadIndirectArguments(*arguments, argsOffset, 2, values))
        return;
    mtl::RenderCommandEncoder* encoder = PrepareProceduralDraw();
    if (encoder == nullptr)
        return;
    arguments->StampFrame();
    indices->StampFrame();
    if (gpuArguments)
        encoder->drawIndexedPrimitives(MetalPrimitiveType(topology), mtl::IndexTypeUInt16,
                                       indices->Range().buffer, indices->Range().offset,
                                       arguments->Range().buffer, ArgumentOffset(*arguments, argsOffset));
    else
        encoder->drawIndexedPrimitives(MetalPrimitiveType(topology), values[0], mtl::IndexTypeUInt16,
                                       indices->Range().buffer, indices->Range().offset, values[1]);
}
