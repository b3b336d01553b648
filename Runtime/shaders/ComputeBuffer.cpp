#include "Runtime/shaders/ComputeBuffer.h"

#include <cstdlib>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"

namespace
{
ComputeBuffer* gLiveComputeBuffers = nullptr;

void ClearLiveComputeBufferList() noexcept
{
    gLiveComputeBuffers = nullptr;
}

bool RegisterExitClear() noexcept
{
    std::atexit(&ClearLiveComputeBufferList);
    return true;
}
} // namespace

ComputeBuffer::ComputeBuffer(int64_t count, int64_t stride, uint32_t type) noexcept
    : m_Count(count), m_Stride(stride), m_Type(type)
{
    static const bool exitClearRegistered = RegisterExitClear();
    (void)exitClearRegistered;
    Link();
    if (!IsGfxDevice())
        return;
    m_Buffer = GetRealGfxDevice().GenerateComputeBufferID();
    GetGfxDevice().CreateComputeBuffer(m_Buffer, size_t(count > 0 ? count : 0), size_t(stride > 0 ? stride : 0),
                                       type);
}

ComputeBuffer::~ComputeBuffer() noexcept
{
    Release();
}

void ComputeBuffer::Release() noexcept
{
    if (m_Buffer.m_ID != 0 && IsGfxDevice())
    {
        GetGfxDevice().DestroyComputeBuffer(m_Buffer);
        GetRealGfxDevice().FreeComputeBufferID(m_Buffer);
    }
    m_Buffer = ComputeBufferID();
    Unlink();
}

void ComputeBuffer::SetData(const void* data, size_t byteCount) noexcept
{
    if (data == nullptr || byteCount == 0 || m_Buffer.m_ID == 0 || !IsGfxDevice())
        return;
    const uint64_t stride = m_Stride > 0 ? uint64_t(m_Stride) : 0;
    const uint64_t capacity = m_Count > 0 ? uint64_t(m_Count) * stride : 0;
    uint64_t size = byteCount < capacity ? byteCount : capacity;
    size = stride != 0 ? size / stride * stride : 0;
    if (size == 0)
        return;
    GetGfxDevice().SetComputeBufferData(m_Buffer, data, size_t(size), 0);
}

void ComputeBuffer::SetCounterValue(uint32_t value) noexcept
{
    if (m_Buffer.m_ID == 0 || !HasCounter() || !IsGfxDevice())
        return;
    GetGfxDevice().SetComputeBufferCounterValue(m_Buffer, value);
}

void ComputeBuffer::CopyCount(ComputeBuffer* source, ComputeBuffer* destination, uint32_t destinationOffset) noexcept
{
    if (source == nullptr || destination == nullptr || source->m_Buffer.m_ID == 0 ||
        destination->m_Buffer.m_ID == 0 || !source->HasCounter() || !IsGfxDevice())
        return;
    GetGfxDevice().CopyComputeBufferCount(source->m_Buffer, destination->m_Buffer, destinationOffset);
}

ComputeBuffer* ComputeBuffer::GetLiveListHead() noexcept
{
    return gLiveComputeBuffers;
}

void ComputeBuffer::Link() noexcept
{
    m_Previous = nullptr;
    m_Next = gLiveComputeBuffers;
    if (m_Next != nullptr)
        m_Next->m_Previous = this;
    gLiveComputeBuffers = this;
    m_Linked = true;
}

void ComputeBuffer::Unlink() noexcept
{
    if (!m_Linked)
        return;
    if (m_Previous != nullptr)
        m_Previous->m_Next = m_Next;
    else if (gLiveComputeBuffers == this)
        gLiveComputeBuffers = m_Next;
    if (m_Next != nullptr)
        m_Next->m_Previous = m_Previous;
    m_Previous = m_Next = nullptr;
    m_Linked = false;
}
