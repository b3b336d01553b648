#include <algorithm>
#include <cstring>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/ComputeGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/shaders/ComputeShader.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/strings/StringUtility.h"

namespace
{
enum : int
{
    kComputePoolUsage = 9,
    kCounterPoolUsage = 10,
    kConstantPoolUsage = 8,
    kTextureBufferFormat = 24,
};

enum : uint32_t
{
    kDispatchBarrierMask = 0x382C,
    kNoBufferBinding = 0x7FFFFFFF,
    kAtomicCounterBytes = 1024,
};

bool HasCompute() noexcept
{
    return GetGraphicsCaps()->hasComputeShaders;
}

ComputeProgramGLES* ProgramOf(ComputeProgramHandle handle) noexcept
{
    return reinterpret_cast<ComputeProgramGLES*>(handle);
}

// Constant buffers are handed out as their identifiers.
ConstantBufferHandle HandleOfConstantBuffer(int32_t id) noexcept
{
    return reinterpret_cast<ConstantBufferHandle>(uintptr_t(uint32_t(id)));
}
int32_t IdOfConstantBuffer(ConstantBufferHandle handle) noexcept
{
    return int32_t(uint32_t(reinterpret_cast<uintptr_t>(handle)));
}

// Buffer-to-buffer copies bind the copy targets themselves: the API's buffer binding folds every
// plain target into one on most drivers. Both are unbound after, and the cache learns it.
void CopyBufferBytes(GLESApi& api, uint32_t from, GLintptr fromOffset, uint32_t to, GLintptr toOffset,
                     GLsizeiptr size) noexcept
{
    api.gl.glBindBuffer(GL_COPY_READ_BUFFER, from);
    api.gl.glBindBuffer(GL_COPY_WRITE_BUFFER, to);
    api.gl.glCopyBufferSubData(GL_COPY_READ_BUFFER, GL_COPY_WRITE_BUFFER, fromOffset, toOffset, size);
    api.gl.glBindBuffer(GL_COPY_READ_BUFFER, 0);
    api.gl.glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
    api.UnbindBuffer(kGLBufferCopyRead);
    api.UnbindBuffer(kGLBufferCopyWrite);
}
} // namespace

uint32_t GLESBarrierBit(int kind) noexcept
{
    static const uint32_t bits[kGLESBarrierKindCount] = {0x1,   0x2,   0x4,   0x8,   0x20,  0x40,  0x80,
                                                         0x100, 0x200, 0x400, 0x800, 0x1000, 0x2000};
    return kind >= 0 && kind < kGLESBarrierKindCount ? bits[kind] : 0;
}

ComputeStateGLES& GfxDeviceGLES::GetComputeState() noexcept
{
    if (m_Compute == nullptr)
        m_Compute = VEMRO_NEW(ComputeStateGLES, kMemGfxDevice)();
    return *m_Compute;
}

void GfxDeviceGLES::DestroyComputeState() noexcept
{
    if (m_Compute == nullptr)
        return;
    for (auto& [id, buffer] : m_Compute->buffers)
    {
        if (m_BufferPool != nullptr)
        {
            if (buffer->data != nullptr)
                m_BufferPool->Release(buffer->data);
            if (buffer->counter != nullptr)
                m_BufferPool->Release(buffer->counter);
        }
        DeleteWithLabel(buffer, kMemGfxDevice);
    }
    for (auto& [id, buffer] : m_Compute->constantBuffers)
        if (m_BufferPool != nullptr)
            m_BufferPool->Release(buffer);
    if (m_BufferPool != nullptr && m_Compute->atomicCounters != nullptr)
        m_BufferPool->Release(m_Compute->atomicCounters);
    DeleteWithLabel(m_Compute, kMemGfxDevice);
    m_Compute = nullptr;
}

ComputeBufferGLES* GfxDeviceGLES::FindComputeBuffer(ComputeBufferID buffer) const noexcept
{
    if (m_Compute == nullptr || buffer.m_ID == 0)
        return nullptr;
    const auto it = m_Compute->buffers.find(buffer.m_ID);
    return it != m_Compute->buffers.end() ? it->second : nullptr;
}

DataBufferGLES* GfxDeviceGLES::FindComputeConstantBuffer(ConstantBufferHandle handle) const noexcept
{
    const int32_t id = IdOfConstantBuffer(handle);
    if (m_Compute == nullptr || id == 0)
        return nullptr;
    const auto it = m_Compute->constantBuffers.find(id);
    return it != m_Compute->constantBuffers.end() ? it->second : nullptr;
}

// Barriers.

void GfxDeviceGLES::DeferBarrier(int kind, uint64_t stamp) noexcept
{
    ComputeStateGLES& state = GetComputeState();
    if (stamp > state.lastBarrier[kind])
        state.pendingBarriers |= GLESBarrierBit(kind);
}

void GfxDeviceGLES::IssueBarrier(int kind, uint64_t stamp) noexcept
{
    ComputeStateGLES& state = GetComputeState();
    if (stamp <= state.lastBarrier[kind])
        return;
    m_Api.gl.glMemoryBarrier(GLESBarrierBit(kind));
    state.lastBarrier[kind] = state.barrierCounter++;
    state.pendingBarriers &= ~GLESBarrierBit(kind);
}

void GfxDeviceGLES::FlushPendingBarriers() noexcept
{
    // Every flush starts a new period: what is marked written now (counter + 1) belongs to the
    // work that follows, which this barrier does not cover.
    ComputeStateGLES& state = GetComputeState();
    const uint32_t bits = state.pendingBarriers & state.barrierMask;
    if (bits != 0)
    {
        m_Api.gl.glMemoryBarrier(bits);
        for (int kind = 0; kind < kGLESBarrierKindCount; ++kind)
            if ((bits & GLESBarrierBit(kind)) != 0)
                state.lastBarrier[kind] = state.barrierCounter;
        state.pendingBarriers &= ~bits;
    }
    ++state.barrierCounter;
}

// Programs.

ComputeProgramHandle GfxDeviceGLES::CreateComputeProgram(const uint8_t* code, size_t codeSize) noexcept
{
    if (!HasCompute() || code == nullptr)
        return nullptr;
    const core::string source(reinterpret_cast<const char*>(code), codeSize);
    uint32_t shader = m_Api.CompileShader(5, source.c_str());
    if (!m_Api.CheckShader(shader))
        return nullptr;
    uint32_t program = m_Api.gl.glCreateProgram();
    m_Api.gl.glAttachShader(program, shader);
    m_Api.LinkProgram(program);
    m_Api.DeleteShader(shader);
    if (!m_Api.CheckProgram(program))
    {
        ErrorString("ERROR: Unable to link compute shader!");
        if (program != 0)
            m_Api.DeleteProgram(program);
        return nullptr;
    }
    ComputeProgramGLES* record = VEMRO_NEW(ComputeProgramGLES, kMemGfxDevice)();
    record->program = program;
    return reinterpret_cast<ComputeProgramHandle>(record);
}

void GfxDeviceGLES::DestroyComputeProgram(ComputeProgramHandle& program) noexcept
{
    ComputeProgramGLES* record = ProgramOf(program);
    if (record == nullptr)
        return;
    // A deleted name can come back for the next program: the bound-program cache must not keep it.
    if (m_Api.GetBoundProgram() == record->program)
    {
        m_Api.BindProgram(0, false);
        ForgetBoundProgram();
    }
    m_Api.DeleteProgram(record->program);
    DeleteWithLabel(record, kMemGfxDevice);
    program = nullptr;
}

void GfxDeviceGLES::SetComputeUniform(ComputeProgramHandle program, const ComputeUniformDesc& uniform,
                                      size_t byteSize, const void* data) noexcept
{
    const ComputeProgramGLES* record = ProgramOf(program);
    if (record == nullptr || data == nullptr)
        return;
    const int64_t expected = int64_t(uniform.rows) * uniform.columns * uniform.arraySize;
    const int64_t supplied = int64_t(byteSize / 4);
    if (supplied > expected)
        WarningString(FormatString("ComputeShader: Trying to set uniform with %i elements whereas only %i were "
                                   "expected. The excess data is being discarded.",
                                   int(supplied), int(expected))
                          .c_str());
    else if (supplied < expected)
    {
        ErrorString(FormatString("ComputeShader: Trying to set uniform with %i elements whereas %i were expected. "
                                 "Could not set uniform.",
                                 int(supplied), int(expected))
                        .c_str());
        return;
    }
    const GLuint p = record->program;
    const GLint at = uniform.location;
    const GLsizei n = uniform.arraySize;
    const float* f = static_cast<const float*>(data);
    const GLint* i = static_cast<const GLint*>(data);
    const GLuint* u = static_cast<const GLuint*>(data);
    const auto& gl = m_Api.gl;
    const int rows = uniform.rows;
    if (uniform.type == 0 && uniform.columns == 1)
    {
        switch (rows)
        {
        case 1: gl.glProgramUniform1fv(p, at, n, f); break;
        case 2: gl.glProgramUniform2fv(p, at, n, f); break;
        case 3: gl.glProgramUniform3fv(p, at, n, f); break;
        case 4: gl.glProgramUniform4fv(p, at, n, f); break;
        default: break;
        }
    }
    else if (uniform.type == 0)
    {
        const int key = rows * 10 + uniform.columns;
        switch (key)
        {
        case 22: gl.glProgramUniformMatrix2fv(p, at, n, GL_FALSE, f); break;
        case 32: gl.glProgramUniformMatrix2x3fv(p, at, n, GL_FALSE, f); break;
        case 42: gl.glProgramUniformMatrix2x4fv(p, at, n, GL_FALSE, f); break;
        case 23: gl.glProgramUniformMatrix3x2fv(p, at, n, GL_FALSE, f); break;
        case 33: gl.glProgramUniformMatrix3fv(p, at, n, GL_FALSE, f); break;
        case 43: gl.glProgramUniformMatrix3x4fv(p, at, n, GL_FALSE, f); break;
        case 24: gl.glProgramUniformMatrix4x2fv(p, at, n, GL_FALSE, f); break;
        case 34: gl.glProgramUniformMatrix4x3fv(p, at, n, GL_FALSE, f); break;
        case 44: gl.glProgramUniformMatrix4fv(p, at, n, GL_FALSE, f); break;
        default: break;
        }
    }
    else if (uniform.type == 1)
    {
        switch (rows)
        {
        case 1: gl.glProgramUniform1iv(p, at, n, i); break;
        case 2: gl.glProgramUniform2iv(p, at, n, i); break;
        case 3: gl.glProgramUniform3iv(p, at, n, i); break;
        case 4: gl.glProgramUniform4iv(p, at, n, i); break;
        default: break;
        }
    }
    else if (uniform.type == 2)
    {
        switch (rows)
        {
        case 1: gl.glProgramUniform1uiv(p, at, n, u); break;
        case 2: gl.glProgramUniform2uiv(p, at, n, u); break;
        case 3: gl.glProgramUniform3uiv(p, at, n, u); break;
        case 4: gl.glProgramUniform4uiv(p, at, n, u); break;
        default: break;
        }
    }
}

void GfxDeviceGLES::DispatchComputeProgram(ComputeProgramHandle program, unsigned x, unsigned y, unsigned z) noexcept
{
    const ComputeProgramGLES* record = ProgramOf(program);
    if (record == nullptr)
        return;
    ForgetBoundProgram();
    m_Api.BindProgram(record->program, false);
    GetComputeState().barrierMask = kDispatchBarrierMask;
    FlushPendingBarriers();
    m_Api.gl.glDispatchCompute(x, y, z);
}

void GfxDeviceGLES::DispatchComputeProgramIndirect(ComputeProgramHandle program, ComputeBufferID argsBuffer,
                                                   uint32_t argsOffset) noexcept
{
    const ComputeProgramGLES* record = ProgramOf(program);
    ComputeBufferGLES* buffer = FindComputeBuffer(argsBuffer);
    if (record == nullptr || buffer == nullptr || buffer->data == nullptr)
        return;
    ForgetBoundProgram();
    m_Api.BindProgram(record->program, false);
    GetComputeState().barrierMask = kDispatchBarrierMask;
    FlushPendingBarriers();
    // The API's buffer binding folds plain targets into one on most drivers; the dispatch reads
    // only the real dispatch-indirect binding.
    m_Api.gl.glBindBuffer(GL_DISPATCH_INDIRECT_BUFFER, buffer->data->name);
    m_Api.gl.glDispatchComputeIndirect(GLintptr(argsOffset));
    m_Api.gl.glBindBuffer(GL_DISPATCH_INDIRECT_BUFFER, 0);
    m_Api.UnbindBuffer(kGLBufferDispatchIndirect);
}

// Constant buffers.

void GfxDeviceGLES::CreateComputeConstantBuffers(unsigned count, const uint32_t* sizes,
                                                 ConstantBufferHandle* outBuffers) noexcept
{
    for (unsigned i = 0; i < count; ++i)
    {
        outBuffers[i] = nullptr;
        if (!HasCompute())
            continue;
        const int32_t id = GfxDevice::GenerateComputeBufferID().m_ID;
        GetComputeState().constantBuffers[id] = m_BufferPool->Acquire(std::max(sizes[i], 1u), kConstantPoolUsage);
        outBuffers[i] = HandleOfConstantBuffer(id);
    }
}

void GfxDeviceGLES::DestroyComputeConstantBuffers(unsigned count, ConstantBufferHandle* buffers) noexcept
{
    for (unsigned i = 0; i < count; ++i)
    {
        DataBufferGLES* buffer = FindComputeConstantBuffer(buffers[i]);
        if (buffer == nullptr)
            continue;
        m_BufferPool->Release(buffer);
        m_Compute->constantBuffers.erase(IdOfConstantBuffer(buffers[i]));
        buffers[i] = nullptr;
    }
}

void GfxDeviceGLES::UpdateComputeConstantBuffers(unsigned count, const ConstantBufferHandle* buffers,
                                                 uint32_t changedMask, const uint8_t* data, const uint32_t* sizes,
                                                 const uint32_t* offsets, const int32_t* bindPoints) noexcept
{
    for (unsigned i = 0; i < count && i < 32; ++i)
    {
        if (bindPoints[i] < 0)
            continue;
        DataBufferGLES* buffer = FindComputeConstantBuffer(buffers[i]);
        if (buffer == nullptr)
            continue;
        if ((changedMask & (1u << i)) != 0)
        {
            if (m_BufferPool->IsInUse(*buffer))
            {
                DataBufferGLES* fresh = m_BufferPool->Acquire(std::max(sizes[i], 1u), kConstantPoolUsage);
                m_BufferPool->Release(buffer);
                buffer = fresh;
                m_Compute->constantBuffers[IdOfConstantBuffer(buffers[i])] = fresh;
            }
            const GLenum target = m_Api.BindBuffer(kGLBufferCopyWrite, buffer->name);
            m_Api.gl.glBufferSubData(target, 0, GLsizeiptr(sizes[i]), data + offsets[i]);
        }
        m_BufferPool->MarkUsed(*buffer);
        m_Api.BindUniformBuffer(bindPoints[i], buffer->name);
    }
}

// Compute buffers.

void GfxDeviceGLES::CreateComputeBuffer(ComputeBufferID id, size_t count, size_t stride, uint32_t flags) noexcept
{
    if (!HasCompute() || id.m_ID == 0 || FindComputeBuffer(id) != nullptr)
        return;
    ComputeBufferGLES* buffer = VEMRO_NEW(ComputeBufferGLES, kMemGfxDevice)();
    buffer->count = count;
    buffer->stride = stride;
    buffer->flags = flags;
    buffer->data = m_BufferPool->Acquire(uint32_t(std::max<uint64_t>(buffer->Size(), 1)), kComputePoolUsage);
    if ((flags & (kComputeBufferAppend | kComputeBufferCounter)) != 0)
    {
        buffer->counter = m_BufferPool->Acquire(4, kComputePoolUsage);
        const uint32_t zero = 0;
        const GLenum target = m_Api.BindBuffer(kGLBufferCopyWrite, buffer->counter->name);
        m_Api.gl.glBufferSubData(target, 0, 4, &zero);
    }
    GetComputeState().buffers[id.m_ID] = buffer;
}

void GfxDeviceGLES::DestroyComputeBuffer(ComputeBufferID id) noexcept
{
    ComputeBufferGLES* buffer = FindComputeBuffer(id);
    if (buffer == nullptr)
        return;
    if (buffer->textureView != 0)
        DeleteTexture(TextureID(int32_t(buffer->textureView)));
    if (buffer->data != nullptr)
        m_BufferPool->Release(buffer->data);
    if (buffer->counter != nullptr)
        m_BufferPool->Release(buffer->counter);
    if (buffer->counterSlot >= 0 && m_Compute->slotOwners[buffer->counterSlot] == buffer)
        m_Compute->slotOwners[buffer->counterSlot] = nullptr;
    DeleteWithLabel(buffer, kMemGfxDevice);
    m_Compute->buffers.erase(id.m_ID);
}

void* GfxDeviceGLES::GetNativeComputeBufferPointer(ComputeBufferID id) noexcept
{
    const ComputeBufferGLES* buffer = FindComputeBuffer(id);
    return buffer != nullptr && buffer->data != nullptr ? reinterpret_cast<void*>(uintptr_t(buffer->data->name))
                                                        : nullptr;
}

void GfxDeviceGLES::SetComputeBufferData(ComputeBufferID id, const void* data, size_t size, size_t offset) noexcept
{
    ComputeBufferGLES* buffer = FindComputeBuffer(id);
    if (buffer == nullptr || data == nullptr || size == 0)
        return;
    ComputeStateGLES& state = GetComputeState();
    if (offset != 0)
    {
        // A write inside the buffer: the storage stays, the GPU's earlier writes come first.
        if (buffer->data == nullptr || offset > buffer->data->capacity || size > buffer->data->capacity - offset)
            return;
        IssueBarrier(kGLESBarrierBufferUpdate, buffer->writeStamp);
    }
    else if (buffer->data == nullptr || buffer->data->capacity < size || m_BufferPool->IsInUse(*buffer->data))
    {
        if (buffer->data != nullptr)
            m_BufferPool->Release(buffer->data);
        buffer->data = m_BufferPool->Acquire(uint32_t(size), kComputePoolUsage);
    }
    else
        IssueBarrier(kGLESBarrierBufferUpdate, buffer->writeStamp);
    const GLenum target = m_Api.BindBuffer(kGLBufferCopyWrite, buffer->data->name);
    m_Api.gl.glBufferSubData(target, GLintptr(offset), GLsizeiptr(size), data);
    buffer->writeStamp = state.barrierCounter;
    DeferBarrier(kGLESBarrierBufferUpdate, buffer->writeStamp);
}

void GfxDeviceGLES::GetComputeBufferData(ComputeBufferID id, void* destination, size_t size, size_t offset) noexcept
{
    ComputeBufferGLES* buffer = FindComputeBuffer(id);
    if (buffer == nullptr || buffer->data == nullptr || destination == nullptr)
        return;
    // Never past the buffer: a larger request copies what the buffer holds.
    const uint64_t held = std::min<uint64_t>(buffer->Size(), buffer->data->capacity);
    if (offset >= held)
        return;
    size = size_t(std::min<uint64_t>(size, held - offset));
    if (size == 0)
        return;
    IssueBarrier(kGLESBarrierBufferUpdate, buffer->writeStamp);
    const GLenum target = m_Api.BindBuffer(kGLBufferCopyRead, buffer->data->name);
    const void* mapped = m_Api.gl.glMapBufferRange(target, GLintptr(offset), GLsizeiptr(size), GL_MAP_READ_BIT);
    if (mapped == nullptr)
        return;
    std::memcpy(destination, mapped, size);
    m_Api.gl.glUnmapBuffer(target);
}

void GfxDeviceGLES::SetComputeBufferCounterValue(ComputeBufferID id, uint32_t value) noexcept
{
    ComputeBufferGLES* buffer = FindComputeBuffer(id);
    if (buffer == nullptr)
        return;
    if (buffer->counter != nullptr)
    {
        const GLenum target = m_Api.BindBuffer(kGLBufferCopyWrite, buffer->counter->name);
        m_Api.gl.glBufferSubData(target, 0, 4, &value);
    }
    if (buffer->counterSlot >= 0 && m_Compute->atomicCounters != nullptr &&
        m_Compute->slotOwners[buffer->counterSlot] == buffer)
    {
        const GLenum target = m_Api.BindBuffer(kGLBufferCopyWrite, m_Compute->atomicCounters->name);
        m_Api.gl.glBufferSubData(target, GLintptr(buffer->counterSlot) * 4, 4, &value);
    }
}

void GfxDeviceGLES::CopyComputeBufferCount(ComputeBufferID sourceId, ComputeBufferID destinationId,
                                           uint32_t offset) noexcept
{
    ComputeBufferGLES* source = FindComputeBuffer(sourceId);
    ComputeBufferGLES* destination = FindComputeBuffer(destinationId);
    if (source == nullptr || destination == nullptr || destination->data == nullptr || source->atomicBinding < 0 ||
        m_Compute->atomicCounters == nullptr)
        return;
    // The count lands inside the destination or nowhere.
    if (uint64_t(offset) + 4 > destination->data->capacity)
        return;
    IssueBarrier(kGLESBarrierBufferUpdate, source->writeStamp);
    IssueBarrier(kGLESBarrierAtomicCounter, source->counterStamp);
    IssueBarrier(kGLESBarrierBufferUpdate, destination->writeStamp);
    const bool ownsSlot = source->counterSlot >= 0 && m_Compute->slotOwners[source->counterSlot] == source;
    const DataBufferGLES* from = ownsSlot ? m_Compute->atomicCounters : source->counter;
    if (from == nullptr)
        return;
    const GLintptr fromOffset = ownsSlot ? GLintptr(source->atomicOffset) : 0;
    CopyBufferBytes(m_Api, from->name, fromOffset, destination->data->name, GLintptr(offset), 4);
}

void GfxDeviceGLES::BindImageForWriting(TextureID texture, int unit) noexcept
{
    TextureEntryGLES* entry = FindTexture(texture);
    if (entry == nullptr)
        return;
    ComputeStateGLES& state = GetComputeState();
    DeferBarrier(kGLESBarrierShaderImageAccess, entry->writeStamp);
    entry->writeStamp = state.barrierCounter + 1;
    m_Api.gl.glBindImageTexture(GLuint(unit), entry->name, 0, GL_TRUE, 0, GL_WRITE_ONLY, entry->internalFormat);
}

void GfxDeviceGLES::BindComputeBuffer(ComputeBufferID id, uint32_t binding, uint64_t counterBinding, bool markUsed,
                                      bool markWritten) noexcept
{
    ComputeBufferGLES* buffer = FindComputeBuffer(id);
    if (buffer == nullptr || buffer->data == nullptr)
        return;
    ComputeStateGLES& state = GetComputeState();
    if (binding != kNoBufferBinding)
    {
        if ((binding & 0xC0000000u) != 0)
        {
            if (!GetGraphicsCaps()->gles.hasTextureBuffer)
                return;
            if (buffer->textureView == 0)
            {
                const TextureID view = GenerateTextureID();
                if (!SetTextureBuffer(view, kTextureBufferFormat, buffer->data->name))
                    return;
                buffer->textureView = uint32_t(view.m_ID);
            }
            TextureEntryGLES* entry = FindTexture(TextureID(int32_t(buffer->textureView)));
            if (entry == nullptr)
                return;
            if ((binding & 0x80000000u) != 0)
            {
                DeferBarrier(kGLESBarrierTextureFetch, buffer->writeStamp);
                BindTextureWithSampler(entry->name, entry->target, int(binding & 0xFFFF), -1);
            }
            else
                BindImageForWriting(TextureID(int32_t(buffer->textureView)), int(binding & 0x3FFFFFFF));
        }
        else
            m_Api.BindShaderStorageBuffer(int(binding), buffer->data->name);
    }
    if (markUsed)
        m_BufferPool->MarkUsed(*buffer->data);
    DeferBarrier(kGLESBarrierShaderStorage, buffer->writeStamp);
    if ((buffer->flags & kComputeBufferIndirectArguments) != 0)
        DeferBarrier(kGLESBarrierCommand, buffer->writeStamp);
    if (markWritten)
    {
        buffer->writeStamp = state.barrierCounter + 1;
        m_BufferPool->MarkUsed(*buffer->data);
    }

    const int32_t counterPoint = int32_t(uint32_t(counterBinding));
    const int32_t counterOffset = int32_t(uint32_t(counterBinding >> 32));
    if (counterPoint < 0 || counterOffset < 0)
        return;
    // Slot 256 and up lie past the shared counter buffer.
    if (counterOffset >= int32_t(kAtomicCounterBytes))
    {
        WarningString(FormatString("Compute buffer counter offset %i is out of range", int(counterOffset)).c_str());
        return;
    }
    buffer->atomicBinding = counterPoint;
    buffer->atomicOffset = counterOffset;
    if (state.atomicCounters == nullptr)
    {
        state.atomicCounters = m_BufferPool->Acquire(kAtomicCounterBytes, kCounterPoolUsage);
        static const uint8_t zeros[kAtomicCounterBytes] = {};
        const GLenum target = m_Api.BindBuffer(kGLBufferCopyWrite, state.atomicCounters->name);
        m_Api.gl.glBufferSubData(target, 0, kAtomicCounterBytes, zeros);
    }
    const int slot = counterOffset / 4;
    ComputeBufferGLES* owner = state.slotOwners[slot];
    if (owner != nullptr && owner != buffer)
    {
        IssueBarrier(kGLESBarrierAtomicCounter, owner->counterStamp);
        if (owner->counter != nullptr)
        {
            CopyBufferBytes(m_Api, state.atomicCounters->name, GLintptr(slot) * 4, owner->counter->name, 0, 4);
        }
        state.slotOwners[slot] = nullptr;
        if (owner->counterSlot == slot)
            owner->counterSlot = -1;
    }
    if (state.slotOwners[slot] != buffer)
    {
        IssueBarrier(kGLESBarrierAtomicCounter, buffer->counterStamp);
        const bool ownsPrevious = buffer->counterSlot >= 0 && state.slotOwners[buffer->counterSlot] == buffer;
        const DataBufferGLES* from = ownsPrevious ? state.atomicCounters : buffer->counter;
        if (from != nullptr)
        {
            CopyBufferBytes(m_Api, from->name, ownsPrevious ? GLintptr(buffer->counterSlot) * 4 : 0,
                            state.atomicCounters->name, GLintptr(slot) * 4, 4);
        }
    }
    else
        DeferBarrier(kGLESBarrierAtomicCounter, buffer->counterStamp);
    buffer->counterStamp = state.barrierCounter;
    if (buffer->counterSlot >= 0 && buffer->counterSlot != slot && state.slotOwners[buffer->counterSlot] == buffer)
        state.slotOwners[buffer->counterSlot] = nullptr;
    buffer->counterSlot = slot;
    state.slotOwners[slot] = buffer;
    m_Api.BindAtomicCounterBuffer(counterPoint, state.atomicCounters->name);
}

void GfxDeviceGLES::UpdateComputeResources(unsigned textureCount, const TextureID* textures,
                                           const int32_t* textureUnits, const int32_t* samplerModes,
                                           unsigned bufferCount, const ComputeBufferID* buffers,
                                           const uint32_t* bufferBindings, const uint64_t* bufferCounters,
                                           unsigned outputCount, const ComputeBufferID* outputBuffers,
                                           const TextureID* outputTextures, const int32_t* outputBindings,
                                           const uint64_t* outputCounters) noexcept
{
    for (unsigned i = 0; i < textureCount; ++i)
    {
        if (textures[i].m_ID == 0)
            continue;
        TextureEntryGLES* entry = FindTexture(textures[i]);
        if (entry == nullptr)
            continue;
        DeferBarrier(kGLESBarrierTextureFetch, entry->writeStamp);
        const int mode = samplerModes[i] >= 0 && samplerModes[i] <= 3 ? samplerModes[i] : -1;
        BindTextureWithSampler(entry->name, entry->target, textureUnits[i], mode);
    }
    for (unsigned i = 0; i < bufferCount; ++i)
        BindComputeBuffer(buffers[i], bufferBindings[i], bufferCounters[i], true, false);
    for (unsigned i = 0; i < outputCount; ++i)
    {
        if (outputBindings[i] < 0)
            BindImageForWriting(outputTextures[i], int(uint32_t(outputBindings[i]) & 0x7FFFFFFFu));
        else
            BindComputeBuffer(outputBuffers[i], uint32_t(outputBindings[i]), outputCounters[i], true, true);
    }
}

// Random-write targets.

void GfxDeviceGLES::SetRandomWriteTargetTexture(int index, TextureID texture) noexcept
{
    if (index < 0 || index >= kGLESRandomWriteTargetCount)
    {
        WarningString("Random write target index out of bounds");
        return;
    }
    ComputeStateGLES& state = GetComputeState();
    state.randomWriteHighest = std::max(state.randomWriteHighest, index);
    state.randomWriteTextures[index] = texture;
    state.randomWriteBuffers[index] = ComputeBufferID();
}

void GfxDeviceGLES::SetRandomWriteTargetBuffer(int index, ComputeBufferID buffer) noexcept
{
    if (index < 0 || index >= kGLESRandomWriteTargetCount)
    {
        WarningString("Random write target index out of bounds");
        return;
    }
    ComputeStateGLES& state = GetComputeState();
    state.randomWriteHighest = std::max(state.randomWriteHighest, index);
    state.randomWriteBuffers[index] = buffer;
    state.randomWriteTextures[index] = TextureID();
}

void GfxDeviceGLES::ClearRandomWriteTargets() noexcept
{
    if (m_Compute == nullptr)
        return;
    for (int i = 0; i <= m_Compute->randomWriteHighest; ++i)
    {
        m_Compute->randomWriteTextures[i] = TextureID();
        m_Compute->randomWriteBuffers[i] = ComputeBufferID();
    }
    m_Compute->randomWriteHighest = -1;
}

bool GfxDeviceGLES::HasActiveRandomWriteTarget() const noexcept
{
    return m_Compute != nullptr && m_Compute->randomWriteHighest != -1;
}

// Resource resolution.

namespace
{
struct ReflectedUniformType
{
    int32_t type; // 0 float, 1 int, 2 unsigned; -1 sampler, -2 image, -3 other
    int32_t rows;
    int32_t columns;
};

ReflectedUniformType ClassifyUniformType(GLenum type) noexcept
{
    switch (type)
    {
    case GL_FLOAT: return {0, 1, 1};
    case GL_FLOAT_VEC2: return {0, 2, 1};
    case GL_FLOAT_VEC3: return {0, 3, 1};
    case GL_FLOAT_VEC4: return {0, 4, 1};
    case GL_INT:
    case GL_BOOL: return {1, 1, 1};
    case GL_INT_VEC2:
    case GL_BOOL_VEC2: return {1, 2, 1};
    case GL_INT_VEC3:
    case GL_BOOL_VEC3: return {1, 3, 1};
    case GL_INT_VEC4:
    case GL_BOOL_VEC4: return {1, 4, 1};
    case GL_UNSIGNED_INT: return {2, 1, 1};
    case GL_UNSIGNED_INT_VEC2: return {2, 2, 1};
    case GL_UNSIGNED_INT_VEC3: return {2, 3, 1};
    case GL_UNSIGNED_INT_VEC4: return {2, 4, 1};
    // GL names matrices columns x rows.
    case GL_FLOAT_MAT2: return {0, 2, 2};
    case GL_FLOAT_MAT2x3: return {0, 3, 2};
    case GL_FLOAT_MAT2x4: return {0, 4, 2};
    case GL_FLOAT_MAT3x2: return {0, 2, 3};
    case GL_FLOAT_MAT3: return {0, 3, 3};
    case GL_FLOAT_MAT3x4: return {0, 4, 3};
    case GL_FLOAT_MAT4x2: return {0, 2, 4};
    case GL_FLOAT_MAT4x3: return {0, 3, 4};
    case GL_FLOAT_MAT4: return {0, 4, 4};
    case GL_SAMPLER_2D: case GL_SAMPLER_3D: case GL_SAMPLER_CUBE: case GL_SAMPLER_2D_SHADOW:
    case GL_SAMPLER_2D_ARRAY: case GL_SAMPLER_2D_ARRAY_SHADOW: case GL_SAMPLER_CUBE_SHADOW:
    case GL_SAMPLER_BUFFER: case GL_SAMPLER_CUBE_MAP_ARRAY: case GL_INT_SAMPLER_2D: case GL_INT_SAMPLER_3D:
    case GL_INT_SAMPLER_CUBE: case GL_INT_SAMPLER_2D_ARRAY: case GL_INT_SAMPLER_BUFFER:
    case GL_UNSIGNED_INT_SAMPLER_2D: case GL_UNSIGNED_INT_SAMPLER_3D: case GL_UNSIGNED_INT_SAMPLER_CUBE:
    case GL_UNSIGNED_INT_SAMPLER_2D_ARRAY: case GL_UNSIGNED_INT_SAMPLER_BUFFER: return {-1, 0, 0};
    case GL_IMAGE_2D: case GL_IMAGE_3D: case GL_IMAGE_CUBE: case GL_IMAGE_2D_ARRAY: case GL_IMAGE_BUFFER:
    case GL_INT_IMAGE_2D: case GL_INT_IMAGE_3D: case GL_INT_IMAGE_CUBE: case GL_INT_IMAGE_2D_ARRAY:
    case GL_INT_IMAGE_BUFFER: case GL_UNSIGNED_INT_IMAGE_2D: case GL_UNSIGNED_INT_IMAGE_3D:
    case GL_UNSIGNED_INT_IMAGE_CUBE: case GL_UNSIGNED_INT_IMAGE_2D_ARRAY:
    case GL_UNSIGNED_INT_IMAGE_BUFFER: return {-2, 0, 0};
    default: return {-3, 0, 0};
    }
}

// The name of a program resource without the "[0]" of an array's first element.
core::string ResourceName(const GLESEntryPoints& gl, GLuint program, GLenum interface, GLuint index,
                          bool& isArray) noexcept
{
    char name[256] = {};
    GLsizei length = 0;
    gl.glGetProgramResourceName(program, interface, index, GLsizei(sizeof(name)), &length, name);
    size_t size = length > 0 && size_t(length) < sizeof(name) ? size_t(length) : std::strlen(name);
    isArray = size >= 3 && std::strcmp(name + size - 3, "[0]") == 0;
    if (isArray)
        size -= 3;
    return core::string(name, size);
}

int32_t NameID(const core::string& text) noexcept
{
    return ShaderPropertyName::GetID(text.c_str());
}

ComputeShaderResource MakeResource(int32_t name, int32_t bindPoint) noexcept
{
    ComputeShaderResource resource;
    resource.name.index = name;
    resource.generatedName.index = -1;
    resource.bindPoint = bindPoint;
    resource.counter.bindpoint = -1;
    resource.counter.offset = -1;
    return resource;
}

struct ReflectedUnit
{
    int32_t name;
    int32_t unit;
};
} // namespace

void GfxDeviceGLES::ResolveComputeProgramResources(ComputeProgramHandle program, ComputeShaderKernel& kernel,
                                                   dynamic_array<ComputeShaderCB>& constantBuffers,
                                                   dynamic_array<ComputeUniformDesc>& resolved, bool refresh) noexcept
{
    const ComputeProgramGLES* record = ProgramOf(program);
    if (record == nullptr)
        return;
    if (!refresh)
    {
        kernel.textures.clear();
        kernel.builtinSamplers.clear();
        kernel.inBuffers.clear();
        kernel.outBuffers.clear();
    }
    kernel.cbs.clear();
    const GLuint p = record->program;
    const GLESEntryPoints& gl = m_Api.gl;
    ForgetBoundProgram();
    m_Api.BindProgram(p, false);

    GLint workGroup[3] = {0, 0, 0};
    gl.glGetProgramiv(p, GL_COMPUTE_WORK_GROUP_SIZE, workGroup);
    for (int i = 0; i < 3; ++i)
        kernel.threadGroupSize[i] = uint32_t(workGroup[i]);

    dynamic_array<ReflectedUnit> samplers(kMemTempAlloc);
    dynamic_array<ReflectedUnit> images(kMemTempAlloc);
    GLint uniformCount = 0;
    gl.glGetProgramInterfaceiv(p, GL_UNIFORM, GL_ACTIVE_RESOURCES, &uniformCount);
    for (GLint i = 0; i < uniformCount; ++i)
    {
        const GLenum props[] = {GL_TYPE, GL_ARRAY_SIZE, GL_LOCATION, GL_BLOCK_INDEX};
        GLint values[4] = {};
        gl.glGetProgramResourceiv(p, GL_UNIFORM, GLuint(i), 4, props, 4, nullptr, values);
        if (values[3] != -1)
            continue; // a block member: its block describes it
        bool isArray = false;
        const core::string name = ResourceName(gl, p, GL_UNIFORM, GLuint(i), isArray);
        const ReflectedUniformType kind = ClassifyUniformType(GLenum(values[0]));
        if (kind.type == -1 || kind.type == -2)
        {
            GLint unit = 0;
            gl.glGetUniformiv(p, values[2], &unit);
            (kind.type == -1 ? samplers : images).push_back({NameID(name), unit});
        }
        else if (kind.type >= 0)
        {
            ComputeUniformDesc uniform;
            uniform.name = NameID(name);
            uniform.type = kind.type;
            uniform.location = values[2];
            uniform.arraySize = values[1];
            uniform.rows = kind.rows;
            uniform.columns = kind.columns;
            resolved.push_back(uniform);
        }
    }

    GLint blockCount = 0;
    gl.glGetProgramInterfaceiv(p, GL_UNIFORM_BLOCK, GL_ACTIVE_RESOURCES, &blockCount);
    for (GLint b = 0; b < blockCount; ++b)
    {
        const GLenum props[] = {GL_BUFFER_BINDING, GL_BUFFER_DATA_SIZE, GL_NUM_ACTIVE_VARIABLES};
        GLint values[3] = {};
        gl.glGetProgramResourceiv(p, GL_UNIFORM_BLOCK, GLuint(b), 3, props, 3, nullptr, values);
        bool isArray = false;
        const int32_t blockName = NameID(ResourceName(gl, p, GL_UNIFORM_BLOCK, GLuint(b), isArray));
        ComputeShaderCB* buffer = nullptr;
        for (ComputeShaderCB& candidate : constantBuffers)
            if (candidate.name.index == blockName)
            {
                buffer = &candidate;
                break;
            }
        if (buffer == nullptr)
        {
            ComputeShaderCB added;
            added.name.index = blockName;
            added.byteSize = values[1];
            constantBuffers.push_back(added);
            buffer = &constantBuffers.back();
        }
        if (buffer->params.empty() && values[2] > 0)
        {
            dynamic_array<GLint> members(kMemTempAlloc);
            members.resize_initialized(size_t(values[2]));
            const GLenum listProp = GL_ACTIVE_VARIABLES;
            gl.glGetProgramResourceiv(p, GL_UNIFORM_BLOCK, GLuint(b), 1, &listProp, values[2], nullptr,
                                      members.data());
            for (GLint member : members)
            {
                const GLenum memberProps[] = {GL_TYPE, GL_ARRAY_SIZE, GL_OFFSET};
                GLint memberValues[3] = {};
                gl.glGetProgramResourceiv(p, GL_UNIFORM, GLuint(member), 3, memberProps, 3, nullptr, memberValues);
                bool memberIsArray = false;
                core::string memberName = ResourceName(gl, p, GL_UNIFORM, GLuint(member), memberIsArray);
                // Members of a block with an instance name are reported as "Block.member".
                const char* dot = std::strrchr(memberName.c_str(), '.');
                const ReflectedUniformType kind = ClassifyUniformType(GLenum(memberValues[0]));
                ComputeShaderParam param;
                param.name.index = NameID(core::string(dot != nullptr ? dot + 1 : memberName.c_str()));
                param.type = kind.type >= 0 ? kind.type : 0;
                param.offset = memberValues[2];
                param.arraySize = memberIsArray ? memberValues[1] : 0;
                param.rowCount = kind.rows;
                param.colCount = kind.columns;
                buffer->params.push_back(param);
            }
        }
        kernel.cbs.push_back(MakeResource(blockName, values[0]));
    }

    GLint storageCount = 0;
    gl.glGetProgramInterfaceiv(p, GL_SHADER_STORAGE_BLOCK, GL_ACTIVE_RESOURCES, &storageCount);
    for (GLint s = 0; s < storageCount; ++s)
    {
        const GLenum bindingProp = GL_BUFFER_BINDING;
        GLint binding = 0;
        gl.glGetProgramResourceiv(p, GL_SHADER_STORAGE_BLOCK, GLuint(s), 1, &bindingProp, 1, nullptr, &binding);
        bool isArray = false;
        const int32_t name = NameID(ResourceName(gl, p, GL_SHADER_STORAGE_BLOCK, GLuint(s), isArray));
        // GLSL ES ties no atomic counter to a storage block: no counter binding is reflected.
        if (!refresh)
        {
            kernel.inBuffers.push_back(MakeResource(name, binding));
            continue;
        }
        ComputeShaderResource* entry = nullptr;
        for (dynamic_array<ComputeShaderResource>* list : {&kernel.inBuffers, &kernel.outBuffers})
        {
            for (ComputeShaderResource& candidate : *list)
                if (candidate.name.index == name)
                {
                    entry = &candidate;
                    break;
                }
            if (entry != nullptr)
                break;
        }
        if (entry != nullptr)
        {
            entry->bindPoint = binding;
            entry->counter.bindpoint = -1;
            entry->counter.offset = -1;
        }
    }

    if (refresh)
    {
        for (size_t i = kernel.textures.size(); i-- > 0;)
        {
            const ReflectedUnit* found = nullptr;
            for (const ReflectedUnit& sampler : samplers)
                if (sampler.name == kernel.textures[i].generatedName.index)
                {
                    found = &sampler;
                    break;
                }
            if (found != nullptr)
            {
                kernel.textures[i].bindPoint = int32_t((uint32_t(kernel.textures[i].bindPoint) & 0xFFFF0000u) |
                                                       (uint32_t(found->unit) & 0xFFFFu));
                if (i < kernel.builtinSamplers.size())
                    kernel.builtinSamplers[i].bindPoint = found->unit;
            }
            else
            {
                kernel.textures.erase(kernel.textures.begin() + i);
                if (i < kernel.builtinSamplers.size())
                    kernel.builtinSamplers.erase(kernel.builtinSamplers.begin() + i);
            }
        }
        for (const ReflectedUnit& image : images)
            for (ComputeShaderResource& candidate : kernel.outBuffers)
                if (candidate.name.index == image.name)
                {
                    candidate.bindPoint = image.unit;
                    break;
                }
    }
    else
    {
        for (const ReflectedUnit& sampler : samplers)
        {
            kernel.textures.push_back(MakeResource(sampler.name, sampler.unit));
            kernel.builtinSamplers.push_back(ComputeShaderBuiltinSampler{4, 0});
        }
        for (const ReflectedUnit& image : images)
            kernel.outBuffers.push_back(MakeResource(image.name, image.unit));
    }
}
