// Compute on the Metal device: programs from kernel blobs, compute buffers as the CPU sees them,
// random-write targets, and the dispatch sequence (program, constant buffers, resources, dispatch)
// on a compute encoder that interrupts the frame's render passes.
#include "Runtime/GfxDevice/metal/MetalCompute.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/MetalStateCaches.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/memory/MemoryMacros.h"

namespace
{
constexpr size_t kThreadGroupSizeBytes = 12;
constexpr uint32_t kTextureBindFlag = 0x80000000u;
constexpr unsigned kComputeTableEntries = 16;

uint32_t ReadLittleEndian32(const uint8_t* bytes) noexcept
{
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

// The tables hold 16 entries of a kind; more are reported and left out.
unsigned WithinTable(unsigned count, const char* kind) noexcept
{
    if (count <= kComputeTableEntries)
        return count;
    char message[128];
    std::snprintf(message, sizeof(message), "Metal: %u compute %s given, only the first 16 are bound\n",
                  count, kind);
    ErrorString(message);
    return kComputeTableEntries;
}

bool RandomWriteIndexInRange(int index) noexcept
{
    if (index >= 0 && index < kMetalRandomWriteTargets)
        return true;
    WarningString("Random write target index out of bounds");
    return false;
}
} // namespace

ComputeProgramMetal* MetalCreateComputeProgram(MetalStateCaches& caches, const uint8_t* blob,
                                               size_t size) noexcept
{
    if (!GetGraphicsCaps()->hasComputeShaders)
        return nullptr;
    // The size words close the blob; without them there is no source to compile either.
    mtl::LibraryPtr library;
    if (blob != nullptr && size >= kThreadGroupSizeBytes)
        library =
            MetalCompileLibrary(reinterpret_cast<const char*>(blob), size - kThreadGroupSizeBytes, true);
    if (!library)
    {
        PrintfConsole("Metal: Failed to create compute library\n");
        return nullptr;
    }
    mtl::FunctionPtr function = library->newFunctionWithName("computeMain");
    if (!function)
    {
        PrintfConsole("Metal: Failed to get shader entry point\n");
        return nullptr;
    }
    mtl::ComputePipelineStatePtr pipeline = caches.RetainComputePipeline(function);
    if (!pipeline)
        return nullptr;
    auto* program = VEMRO_NEW(ComputeProgramMetal, kMemGfxDevice)();
    program->pipeline = std::move(pipeline);
    const uint8_t* words = blob + size - kThreadGroupSizeBytes;
    for (int i = 0; i < 3; ++i)
        program->threadGroupSize[i] = ReadLittleEndian32(words + 4 * i);
    const uint64_t threads =
        uint64_t(program->threadGroupSize[0]) * program->threadGroupSize[1] * program->threadGroupSize[2];
    const uint32_t maximum = program->pipeline->maxTotalThreadsPerThreadgroup();
    if (threads > maximum)
    {
        char message[256];
        std::snprintf(
            message, sizeof(message),
            "Metal: Compute shader has %d threads in a threadgroup which is more than the supported max "
            "of %d in this device\n",
            int(threads), int(maximum));
        PrintfConsole("%s", message);
        MetalDestroyComputeProgram(caches, program);
        return nullptr;
    }
    return program;
}

void MetalDestroyComputeProgram(MetalStateCaches& caches, ComputeProgramMetal*& program) noexcept
{
    if (program == nullptr)
        return;
    caches.ForgetComputePipeline(program->pipeline.get());
    DeleteWithLabel(program, kMemGfxDevice);
    program = nullptr;
}

ComputeProgramHandle GfxDeviceMetal::CreateComputeProgram(const uint8_t* code, size_t codeSize) noexcept
{
    return reinterpret_cast<ComputeProgramHandle>(MetalCreateComputeProgram(*m_StateCaches, code, codeSize));
}

void GfxDeviceMetal::DestroyComputeProgram(ComputeProgramHandle& handle) noexcept
{
    if (handle == m_CurrentComputeProgram)
        m_CurrentComputeProgram = nullptr;
    ComputeProgramMetal* program = MetalComputeProgramOf(handle);
    MetalDestroyComputeProgram(*m_StateCaches, program);
    handle = nullptr;
}

void GfxDeviceMetal::SetComputeBufferData(ComputeBufferID id, const void* data, size_t size,
                                          size_t offset) noexcept
{
    ComputeBufferMetal* buffer = FindComputeBuffer(id);
    if (buffer == nullptr || data == nullptr || size == 0)
        return;
    WaitForGpuAccess(*buffer, buffer->dataWriter);
    WaitForGpuAccess(*buffer, buffer->counterUser);
    // The write path refuses what would pass the end of the buffer.
    if (offset <= SIZE_MAX - ComputeBufferMetal::kDataOffset)
        if (uint8_t* destination = buffer->BeginWrite(ComputeBufferMetal::kDataOffset + offset, size))
            std::memcpy(destination, data, size);
    buffer->EndWrite();
}

void GfxDeviceMetal::GetComputeBufferData(ComputeBufferID id, void* destination, size_t size,
                                          size_t offset) noexcept
{
    ComputeBufferMetal* buffer = FindComputeBuffer(id);
    if (buffer == nullptr || destination == nullptr)
        return;
    WaitForGpuAccess(*buffer, buffer->dataWriter);
    const MetalBufferRange& range = buffer->Range();
    if (!range.buffer || range.contents == nullptr)
        return;
    // Never past the buffer: a larger request copies what it holds.
    const size_t held = std::min<size_t>(range.size, buffer->StorageSize());
    const size_t available =
        held > ComputeBufferMetal::kDataOffset ? held - ComputeBufferMetal::kDataOffset : 0;
    if (offset >= available)
        return;
    std::memcpy(destination, range.contents + range.offset + ComputeBufferMetal::kDataOffset + offset,
                std::min(size, available - offset));
}

void GfxDeviceMetal::SetComputeBufferCounterValue(ComputeBufferID id, uint32_t value) noexcept
{
    ComputeBufferMetal* buffer = FindComputeBuffer(id);
    if (buffer == nullptr || !buffer->HasCounter())
        return;
    WaitForGpuAccess(*buffer, buffer->counterUser);
    if (uint8_t* counter = buffer->BeginWrite(0, sizeof(value)))
        std::memcpy(counter, &value, sizeof(value));
    buffer->EndWrite();
}

void GfxDeviceMetal::CopyComputeBufferCount(ComputeBufferID sourceID, ComputeBufferID destinationID,
                                            uint32_t offset) noexcept
{
    ComputeBufferMetal* source = FindComputeBuffer(sourceID);
    ComputeBufferMetal* destination = FindComputeBuffer(destinationID);
    if (source == nullptr || destination == nullptr)
        return;
    EndRenderPass();
    const mtl::CommandBufferPtr& commandBuffer = m_CommandState.CommandBuffer();
    if (!commandBuffer)
        return;
    if (mtl::BlitCommandEncoderPtr blit = commandBuffer->blitCommandEncoder())
    {
        const MetalBufferRange& from = source->Range();
        const MetalBufferRange& to = destination->Range();
        blit->copyFromBuffer(from.buffer, from.offset, to.buffer,
                             size_t(to.offset) + ComputeBufferMetal::kDataOffset + offset, 4);
        blit->endEncoding();
    }
    destination->dataWriter = commandBuffer;
}

void GfxDeviceMetal::SetRandomWriteTargetTexture(int index, TextureID texture) noexcept
{
    if (!RandomWriteIndexInRange(index))
        return;
    m_RandomWriteTextures[index] = texture;
    m_RandomWriteBuffers[index] = ComputeBufferID();
    m_HighestRandomWrite = std::max(m_HighestRandomWrite, index);
}

void GfxDeviceMetal::SetRandomWriteTargetBuffer(int index, ComputeBufferID buffer) noexcept
{
    if (!RandomWriteIndexInRange(index))
        return;
    m_RandomWriteBuffers[index] = buffer;
    m_RandomWriteTextures[index] = TextureID();
    m_HighestRandomWrite = std::max(m_HighestRandomWrite, index);
}

void GfxDeviceMetal::ClearRandomWriteTargets() noexcept
{
    for (int i = 0; i < kMetalRandomWriteTargets; ++i)
    {
        m_RandomWriteTextures[i] = TextureID();
        m_RandomWriteBuffers[i] = ComputeBufferID();
    }
    m_HighestRandomWrite = -1;
}

void GfxDeviceMetal::SetComputeProgram(ComputeProgramHandle program) noexcept
{
    if (program == nullptr)
        return;
    EndRenderPass();
    OpenCommandBuffer();
    m_CommandState.BeginCompute();
    InvalidateState();
    m_CurrentComputeProgram = program;
    m_LastComputePipeline = nullptr;
    for (uint32_t slot = 0; slot < mtl::ComputeCommandEncoder::kBufferSlots; ++slot)
        m_BoundComputeBuffers[slot].reset();
    m_BoundComputeTextures.clear();
}

void GfxDeviceMetal::BindComputeBuffer(const mtl::BufferPtr& buffer, size_t offset, uint32_t index) noexcept
{
    if (index >= mtl::ComputeCommandEncoder::kBufferSlots)
        return;
    m_BoundComputeBuffers[index] = buffer;
    m_BoundComputeOffsets[index] = offset;
    if (const mtl::ComputeCommandEncoderPtr& encoder = m_CommandState.ComputeEncoderObject())
        encoder->setBuffer(buffer, offset, index);
}

void GfxDeviceMetal::BindComputeTextures(int count, const GfxTextureParam* textures) noexcept
{
    m_BoundComputeTextures.insert(m_BoundComputeTextures.end(), textures, textures + count);
    SetTextures(kShaderNone, count, textures);
}

void GfxDeviceMetal::ReopenComputeEncoder() noexcept
{
    const ComputeProgramMetal* program = MetalComputeProgramOf(m_CurrentComputeProgram);
    OpenCommandBuffer();
    const mtl::ComputeCommandEncoderPtr& encoder = m_CommandState.BeginCompute();
    if (!encoder || program == nullptr)
        return;
    InvalidateState();
    encoder->setComputePipelineState(program->pipeline);
    m_LastComputePipeline = program->pipeline.get();
    for (uint32_t slot = 0; slot < mtl::ComputeCommandEncoder::kBufferSlots; ++slot)
        if (m_BoundComputeBuffers[slot])
            encoder->setBuffer(m_BoundComputeBuffers[slot], m_BoundComputeOffsets[slot], slot);
    if (!m_BoundComputeTextures.empty())
        SetTextures(kShaderNone, int(m_BoundComputeTextures.size()), m_BoundComputeTextures.data());
}

void GfxDeviceMetal::UpdateComputeConstantBuffers(unsigned count, const ConstantBufferHandle*, uint32_t,
                                                  const uint8_t* data, const uint32_t* sizes,
                                                  const uint32_t* offsets, const int32_t* bindPoints) noexcept
{
    if (count == 0 || data == nullptr || sizes == nullptr || offsets == nullptr || bindPoints == nullptr)
        return;
    // Every used buffer goes into a fresh block, changed or not: an earlier block may still be read.
    MetalConstantBufferPool& pool = *m_ConstantBuffers;
    pool.BeginLayout();
    for (unsigned i = 0; i < count; ++i)
        if (bindPoints[i] >= 0)
            pool.AddBuffer(kShaderNone, sizes[i], bindPoints[i]);
    pool.EndLayout();
    for (unsigned i = 0; i < count; ++i)
    {
        if (bindPoints[i] < 0)
            continue;
        size_t capacity = 0;
        uint8_t* block = pool.ConstantBufferData(kShaderNone, bindPoints[i], capacity);
        if (block == nullptr)
            continue;
        std::memcpy(block, data + offsets[i], std::min<size_t>(capacity, sizes[i]));
        mtl::Buffer* buffer = nullptr;
        uint32_t offset = 0;
        if (pool.GetBinding(kShaderNone, bindPoints[i], buffer, offset))
            BindComputeBuffer(pool.ChunkBuffer(), offset, uint32_t(bindPoints[i]));
    }
}

void GfxDeviceMetal::UpdateComputeResources(unsigned textureCount, const TextureID* textures,
                                            const int32_t* textureUnits, const int32_t*, unsigned bufferCount,
                                            const ComputeBufferID* buffers, const uint32_t* bufferBindings,
                                            const uint64_t*, unsigned outputCount,
                                            const ComputeBufferID* outputBuffers,
                                            const TextureID* outputTextures, const int32_t* outputBindings,
                                            const uint64_t*) noexcept
{
    const ComputeProgramMetal* program = MetalComputeProgramOf(m_CurrentComputeProgram);
    if (program == nullptr)
        return;
    const mtl::ComputeCommandEncoderPtr& encoder = m_CommandState.ComputeEncoderObject();
    if (encoder && program->pipeline.get() != m_LastComputePipeline)
    {
        encoder->setComputePipelineState(program->pipeline);
        m_LastComputePipeline = program->pipeline.get();
    }

    GfxTextureParam bindings[kComputeTableEntries];
    int bound = 0;
    textureCount = textures != nullptr && textureUnits != nullptr ? WithinTable(textureCount, "textures") : 0;
    for (unsigned i = 0; i < textureCount; ++i)
        if (textures[i].m_ID != 0)
            bindings[bound++] = GfxTextureParam{textureUnits[i], textureUnits[i], textures[i]};
    if (bound > 0)
        BindComputeTextures(bound, bindings);

    const mtl::CommandBufferPtr& commandBuffer = m_CommandState.CommandBuffer();
    bufferCount = buffers != nullptr && bufferBindings != nullptr ? WithinTable(bufferCount, "buffers") : 0;
    for (unsigned i = 0; i < bufferCount; ++i)
        if (ComputeBufferMetal* buffer = FindComputeBuffer(buffers[i]))
        {
            BindComputeBuffer(buffer->Range().buffer, buffer->Range().offset, bufferBindings[i]);
            buffer->StampFrame();
        }

    outputCount = outputBindings != nullptr && outputBuffers != nullptr && outputTextures != nullptr
                      ? WithinTable(outputCount, "random-write targets")
                      : 0;
    for (unsigned i = 0; i < outputCount; ++i)
    {
        const uint32_t binding = uint32_t(outputBindings[i]);
        if ((binding & kTextureBindFlag) != 0)
        {
            const auto slot = int32_t(binding & ~kTextureBindFlag);
            if (outputTextures[i].m_ID != 0)
            {
                const GfxTextureParam texture{slot, slot, outputTextures[i]};
                BindComputeTextures(1, &texture);
            }
            continue;
        }
        ComputeBufferMetal* buffer = FindComputeBuffer(outputBuffers[i]);
        if (buffer == nullptr)
            continue;
        BindComputeBuffer(buffer->Range().buffer, buffer->Range().offset, binding);
        buffer->StampFrame();
        buffer->dataWriter = commandBuffer;
        if (buffer->HasCounter())
            buffer->counterUser = commandBuffer;
    }
}

void GfxDeviceMetal::DispatchComputeProgram(ComputeProgramHandle handle, unsigned x, unsigned y,
                                            unsigned z) noexcept
{
    const ComputeProgramMetal* program = MetalComputeProgramOf(handle);
    if (program == nullptr)
        return;
    if (const mtl::ComputeCommandEncoderPtr& encoder = m_CommandState.ComputeEncoderObject())
        encoder->dispatchThreadgroups(
            mtl::Size{x, y, z},
            mtl::Size{program->threadGroupSize[0], program->threadGroupSize[1], program->threadGroupSize[2]});
    m_CommandState.EndCompute();
}

void GfxDeviceMetal::DispatchComputeProgramIndirect(ComputeProgramHandle handle, ComputeBufferID argsBuffer,
                                                    uint32_t argsOffset) noexcept
{
    const ComputeProgramMetal* program = MetalComputeProgramOf(handle);
    if (program == nullptr)
        return;
    ComputeBufferMetal* buffer = FindComputeBuffer(argsBuffer);
    const mtl::Size groupSize{program->threadGroupSize[0], program->threadGroupSize[1],
                              program->threadGroupSize[2]};
    if (buffer != nullptr && m_CommandState.ComputeEncoderObject())
    {
        const size_t at = size_t(buffer->Range().offset) + ComputeBufferMetal::kDataOffset + argsOffset;
        if (GetGraphicsCaps()->metal.hasIndirectDrawAndDispatch)
            m_CommandState.ComputeEncoderObject()->dispatchThreadgroupsWithIndirectBuffer(
                buffer->Range().buffer, at, groupSize);
        else
        {
            // The three counts are read here: only from inside the buffer's data, and only once
            // whatever the GPU writes into it is there. Waiting hands the open command buffer to
            // the GPU, so the dispatch goes on a new one with everything bound again.
            const size_t dataSize = std::min<size_t>(buffer->Range().size, buffer->StorageSize());
            if (buffer->Range().contents != nullptr &&
                size_t(argsOffset) + 12 <= dataSize - ComputeBufferMetal::kDataOffset)
            {
                if (buffer->dataWriter)
                {
                    const bool ownCommandBuffer = !buffer->dataWriter->committed();
                    WaitForGpuAccess(*buffer, buffer->dataWriter);
                    if (ownCommandBuffer)
                        ReopenComputeEncoder();
                }
                uint32_t counts[3];
                std::memcpy(counts, buffer->Range().contents + at, sizeof(counts));
                if (const mtl::ComputeCommandEncoderPtr& encoder = m_CommandState.ComputeEncoderObject())
                    encoder->dispatchThreadgroups(mtl::Size{counts[0], counts[1], counts[2]}, groupSize);
            }
        }
        buffer->StampFrame();
    }
    m_CommandState.EndCompute();
}
