#pragma once
// The native side of a script's compute buffer: its element count, stride and type, and the device
// buffer it owns. Every live buffer is on one list (main thread only); the list head is cleared at
// process exit.
#include <cstddef>
#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

enum : uint32_t
{
    // Buffer types with a hidden counter.
    kComputeBufferTypeAppend = 2,
    kComputeBufferTypeCounter = 4,
};

class ComputeBuffer
{
public:
    // Creates the device buffer at once.
    ComputeBuffer(int64_t count, int64_t stride, uint32_t type) noexcept;
    ~ComputeBuffer() noexcept;
    ComputeBuffer(const ComputeBuffer&) = delete;
    ComputeBuffer& operator=(const ComputeBuffer&) = delete;

    // Destroys the device buffer and leaves the list; a second call does nothing.
    void Release() noexcept;
    // Writes min(count x stride, byteCount) bytes, cut to whole elements; nothing for null data, no
    // bytes or no device buffer.
    void SetData(const void* data, size_t byteCount) noexcept;
    // Only buffers with a counter and a device buffer.
    void SetCounterValue(uint32_t value) noexcept;
    static void CopyCount(ComputeBuffer* source, ComputeBuffer* destination, uint32_t destinationOffset) noexcept;

    int64_t GetCount() const noexcept { return m_Count; }
    int64_t GetStride() const noexcept { return m_Stride; }
    uint32_t GetType() const noexcept { return m_Type; }
    ComputeBufferID GetBufferHandle() const noexcept { return m_Buffer; }
    bool HasCounter() const noexcept { return (m_Type & (kComputeBufferTypeAppend | kComputeBufferTypeCounter)) != 0; }

    static ComputeBuffer* GetLiveListHead() noexcept;
    ComputeBuffer* GetNextLive() const noexcept { return m_Next; }

private:
    void Link() noexcept;
    void Unlink() noexcept;

    int64_t m_Count;
    int64_t m_Stride;
    uint32_t m_Type;
    ComputeBufferID m_Buffer;
    ComputeBuffer* m_Previous = nullptr;
    ComputeBuffer* m_Next = nullptr;
    bool m_Linked = false;
};
