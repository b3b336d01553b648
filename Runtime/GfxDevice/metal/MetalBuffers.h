#pragma once
// CPU-visible Metal memory handed out in ranges by a chunk pool. A pool fills its current chunk
// front to back during one frame, retires it at the next frame and reuses a retired chunk only
// once the GPU finished the frame that last used it, judged by the frame counters the Metal device
// keeps. Vertex and index buffers each own a pool; the device's shared pool serves per-draw data.
//
// A pool's mutex guards allocation and the freeing walk of trimming; everything else runs on the
// thread that runs the device. The frame counters are written by the device and by completion
// handlers on the GPU thread, and read here without a lock.
#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>

#include "Platform/metal/Metal.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

// The current frame index (raised at every frame start) and the completed frame index (the frame
// of the last command buffer the GPU finished). A stamp below the completed index is free.
struct MetalFrameCounters
{
    std::atomic<uint32_t> frameIndex{1};
    std::atomic<uint32_t> completedFrameIndex{0};

    uint32_t Frame() const noexcept { return frameIndex.load(std::memory_order_acquire); }
    uint32_t Completed() const noexcept { return completedFrameIndex.load(std::memory_order_acquire); }
};
// The process-wide counters of the Metal device.
MetalFrameCounters& GetMetalFrameCounters() noexcept;

struct MetalBufferRange
{
    mtl::BufferPtr buffer;
    uint8_t* contents = nullptr;
    uint32_t offset = 0;
    uint32_t size = 0;
    uint32_t frameStamp = 0;
};

struct ScratchChunk
{
    uint32_t kind = 0;
    mtl::BufferPtr buffer;
    uint32_t frameStamp = 0;
    uint32_t writeOffset = 0;
    uint32_t capacity = 0;
    uint8_t* contents = nullptr;
};

// Chunks a dying pool could not free because the GPU may still read them; the device frees them
// once their frame completed (only on every tenth frame), or all at once when it goes.
class MetalRetiredChunks
{
public:
    explicit MetalRetiredChunks(const MetalFrameCounters& counters) noexcept : m_Counters(counters) {}
    ~MetalRetiredChunks() { FreeRetiredChunks(true); }
    MetalRetiredChunks(const MetalRetiredChunks&) = delete;
    MetalRetiredChunks& operator=(const MetalRetiredChunks&) = delete;

    void Retire(ScratchChunk* chunk);
    void FreeRetiredChunks(bool force) noexcept;
    size_t Count() const;

private:
    const MetalFrameCounters& m_Counters;
    mutable std::mutex m_Mutex;
    std::deque<ScratchChunk*> m_Chunks;
};

enum MetalScratchKind : uint32_t
{
    kMetalScratchShared = 0,
    kMetalScratchBuffer = 1,
    kMetalScratchCompute = 4,
};

class MetalScratchBuffer
{
public:
    // `retired` takes chunks still in use when the pool goes (null: they are freed at once).
    MetalScratchBuffer(mtl::Device& device, const MetalFrameCounters& counters, MetalRetiredChunks* retired,
                       uint32_t kind, uint32_t minChunkSize, uint32_t maxChunks, uint32_t minChunks);
    virtual ~MetalScratchBuffer();
    MetalScratchBuffer(const MetalScratchBuffer&) = delete;
    MetalScratchBuffer& operator=(const MetalScratchBuffer&) = delete;

    // `size` bytes aligned to `alignment` (0: none) in the current chunk, or null when even a new
    // chunk cannot hold them (then nothing changes).
    uint8_t* Allocate(uint32_t size, MetalBufferRange* outRange, uint32_t alignment);
    // Usage statistics once per frame index, then Trim.
    void FrameUpdate();
    void Reset();
    // The device's commit hook: allocation, trimming and reuse do not depend on it.
    void MarkCommitted() noexcept {}

    uint32_t MinChunkSize() const noexcept { return m_MinChunkSize; }
    uint32_t TargetChunkCount() const noexcept { return m_TargetChunks; }
    size_t FreeChunkCount() const;
    const ScratchChunk* CurrentChunk() const noexcept { return m_Current; }

private:
    void NewChunk(uint32_t size);
    void GiveChunkBuffer(ScratchChunk& chunk, uint32_t size);
    void FreeChunk(ScratchChunk* chunk) noexcept;
    void Trim();

    mtl::Device& m_Device;
    const MetalFrameCounters& m_Counters;
    MetalRetiredChunks* m_Retired;
    uint32_t m_Kind;
    int32_t m_CreatedChunks = -1;
    int64_t m_LastFrame = -1;
    uint32_t m_MinChunkSize;
    uint32_t m_MaxChunks;
    uint32_t m_MinChunks;
    uint32_t m_TargetChunks = 0;
    uint32_t m_WindowFrames = 0;
    uint32_t m_WindowSwitches = 0;
    uint32_t m_FrameSwitches = 0;
    uint32_t m_Average = 0;
    double m_WindowStart;
    uint32_t m_TrimBound;
    uint32_t m_TrimCalls = 0;
    ScratchChunk* m_Current = nullptr;
    std::deque<ScratchChunk*> m_Free;
    mutable std::mutex m_Mutex;
};

// A vertex or index buffer of the Metal device. A static buffer keeps one range written in place; a
// dynamic one moves to a fresh range whenever the GPU may still read the old one.
class BufferMetal : public GfxBuffer
{
public:
    // A compute buffer keeps a 4-byte counter in front of its data.
    BufferMetal(mtl::Device& device, const MetalFrameCounters& counters, MetalRetiredChunks* retired,
                const GfxBufferDesc& desc, const void* initialData, bool compute = false);
    // A wrapper that only borrows a range of someone else's pool (no storage of its own).
    BufferMetal(const MetalFrameCounters& counters, const GfxBufferDesc& desc, const MetalBufferRange& range);
    ~BufferMetal() noexcept override;

    // Where the caller writes `length` bytes at `offset` (0: to the end of the storage); null when
    // that would pass the end of the storage or no memory could be had.
    uint8_t* BeginWrite(size_t offset, size_t length); // null for a wrapper
    // Stamps the range with the current frame and closes the write.
    void EndWrite() noexcept;
    // The GPU uses the range this frame.
    void StampFrame() noexcept { m_Range.frameStamp = m_Counters.Frame(); }
    // Copies `length` bytes (0: the whole storage) into the buffer.
    void Update(const void* data, size_t length);
    void SetName(const char* name);

    const MetalBufferRange& Range() const noexcept { return m_Range; }
    bool IsDynamic() const noexcept { return m_Dynamic; }
    uint32_t StorageSize() const noexcept { return m_StorageSize; }

protected:
    void SetLabel();

    const MetalFrameCounters& m_Counters;
    MetalBufferRange m_Range;
    MetalScratchBuffer* m_Pool = nullptr;
    int64_t m_WriteOffset = -1;
    int64_t m_WriteLength = -1;
    const char* m_Name = nullptr;
    uint32_t m_StorageSize;
    bool m_Dynamic;
};

// A compute buffer: bytes 0 to 3 of its range hold the counter, the data follows. The command
// buffers that last wrote the data and last used the counter are kept so that the CPU can wait
// for them before it reads or overwrites.
class ComputeBufferMetal : public BufferMetal
{
public:
    static constexpr uint32_t kDataOffset = 4;

    ComputeBufferMetal(mtl::Device& device, const MetalFrameCounters& counters, MetalRetiredChunks* retired,
                       ComputeBufferID id, uint32_t dataSize, bool hasCounter);

    mtl::CommandBufferPtr dataWriter;
    mtl::CommandBufferPtr counterUser;
    bool pendingWrite = false;
    bool HasCounter() const noexcept { return m_HasCounter; }

private:
    char m_Label[24];
    bool m_HasCounter;
};
