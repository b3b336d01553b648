#pragma once
// GPU buffers on OpenGL ES. A BufferGLES is the engine's buffer; its storage is a DataBufferGLES
// from the device's buffer pool. Storage the GPU may still read is never written in place: the
// buffer takes another one from the pool, and the pool recycles a returned buffer only once the
// fence of the last frame that used it has completed. GL thread only.
#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/opengles/GLESEntryPoints.h"
#include "Runtime/core/containers/dynamic_array.h"

class GLESApi;

struct DataBufferGLES
{
    uint32_t name = 0;
    uint32_t capacity = 0;
    int32_t usage = 0;
    uint64_t lastUseFrame = 0; // 0: never drawn from
    bool storageDefined = false;
};

class GLESBufferPool
{
public:
    explicit GLESBufferPool(GLESApi& api) noexcept;
    ~GLESBufferPool() noexcept;
    GLESBufferPool(const GLESBufferPool&) = delete;
    GLESBufferPool& operator=(const GLESBufferPool&) = delete;

    // A free buffer of the usage with capacity from size up to 1.5 size whose last use completed,
    // else a new one of exactly size bytes.
    DataBufferGLES* Acquire(uint32_t size, int usage) noexcept;
    void Release(DataBufferGLES* buffer) noexcept;
    bool IsInUse(const DataBufferGLES& buffer) const noexcept
    {
        return buffer.lastUseFrame > m_CompletedFrame;
    }
    void MarkUsed(DataBufferGLES& buffer) noexcept { buffer.lastUseFrame = m_Frame; }
    // Fences the frame, retires completed fences from the oldest and trims every tenth frame.
    void EndFrame() noexcept;
    // Deletes every free buffer (lost context, shut-down).
    void ReleaseAll() noexcept;

    uint64_t GetFrame() const noexcept { return m_Frame; }
    uint64_t GetCompletedFrame() const noexcept { return m_CompletedFrame; }
    size_t GetFreeCount() const noexcept { return m_Free.size(); }

private:
    void RetireFences() noexcept;
    void DeleteBuffer(DataBufferGLES* buffer) noexcept;

    struct Fence
    {
        uint64_t frame;
        GLsync sync;
    };
    GLESApi& m_Api;
    dynamic_array<DataBufferGLES*> m_Free;
    dynamic_array<Fence> m_Fences;
    uint64_t m_Frame;
    uint64_t m_CompletedFrame;
};

// The engine's buffer: usage from target and mode, storage from the pool, writes mapped when the
// driver maps ranges and staged in CPU memory otherwise.
class BufferGLES : public GfxBuffer
{
public:
    BufferGLES(GLESBufferPool& pool, const GfxBufferDesc& desc, const void* initialData) noexcept;
    ~BufferGLES() noexcept override;

    static int UsageFor(const GfxBufferDesc& desc) noexcept;
    void Update(const void* data, size_t size) noexcept;
    void* BeginWrite(size_t offset, size_t size) noexcept;
    void EndWrite(size_t bytesWritten) noexcept;
    // Binds the storage (index buffers to the element array target) and marks it used this frame.
    uint32_t GetGLName() const noexcept { return m_Data != nullptr ? m_Data->name : 0; }
    void MarkUsed() noexcept;
    int GetUsage() const noexcept { return m_Usage; }
    const DataBufferGLES* GetData() const noexcept { return m_Data; }

private:
    void EnsureStorage(uint32_t size) noexcept;
    void Upload(uint32_t offset, uint32_t size, const void* data) noexcept;

    GLESBufferPool& m_Pool;
    DataBufferGLES* m_Data;
    int m_Usage;
    dynamic_array<uint8_t> m_Staging;
    bool m_Mapped;
    size_t m_WriteOffset;
};
