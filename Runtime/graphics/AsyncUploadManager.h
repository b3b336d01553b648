#pragma once
// Streams texture pixels that live in a stream region of a data file: a loading thread queues a
// command, the file reader fills a block of one staging ring, and work passes create the GPU
// textures a few at a time within a per-frame time budget. Work passes run on the thread that owns
// the device; commands are queued from any thread.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "Runtime/content/AsyncReadManager.h"
#include "Runtime/core/jobs/JobQueue.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/core/threads/AtomicNode.h"

class AtomicQueue;
class AtomicStack;
class GfxDevice;
class Object;

// A caller names a command by its stable id (1-based; commands are recycled, never freed while
// the manager lives) together with the fence counter read when it was queued.
struct AsyncUploadRequest
{
    uint32_t id = 0;
};

// One ring of staging memory. Blocks are taken at the write position and given back in the order
// they were taken, so a single release position suffices.
class AsyncUploadRing
{
public:
    explicit AsyncUploadRing(uint32_t capacity) noexcept;
    ~AsyncUploadRing() noexcept;
    AsyncUploadRing(const AsyncUploadRing&) = delete;
    AsyncUploadRing& operator=(const AsyncUploadRing&) = delete;

    // Null when n contiguous bytes are not free.
    uint8_t* Allocate(uint32_t n) noexcept;
    void Release(uint32_t n) noexcept;

    uint32_t GetCapacity() const noexcept { return m_Capacity; }
    uint32_t GetReleasePosition() const noexcept { return m_Release.load(); }
    uint32_t GetWritePosition() const noexcept { return m_Write.load(); }
    uint8_t* GetData() const noexcept { return m_Data; }

private:
    uint8_t* m_Data;
    uint32_t m_Capacity;
    std::atomic<uint32_t> m_Release;
    std::atomic<uint32_t> m_Write;
    std::atomic<uint32_t> m_WrapCount; // 1 while the writer has wrapped and the releaser has not
    std::atomic<uint32_t> m_EndMark;   // where the written part ended when the writer wrapped
};

// Pixels a conversion job writes into the command's block, at the size the device accepts.
struct AsyncUploadLayout
{
    uint8_t* data = nullptr;
    uint64_t imageSize = 0; // one image with all its mips
    int32_t width = 0;
    int32_t height = 0;
    int32_t imageCount = 0;
    int32_t format = 0;
    int32_t mipCount = 0;

    uint64_t ByteSize() const noexcept;
};

struct AsyncUploadCommand
{
    uint32_t textureID = 0;
    uint32_t secondTextureID = 0;
    uint64_t readBlockSize = 0;
    uint64_t faceSize = 0;
    uint64_t sliceSize = 0;
    int32_t blockCount = 0;
    int32_t cubeCount = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t depth = 0;
    int32_t dataWidth = 0;
    int32_t dataHeight = 0;
    uint32_t uploadFlags = 0;
    float mipBias = 0.0f;
    int32_t format = 0;
    uint32_t packed = 0;
    uint8_t* staging = nullptr;
    uint8_t* replacementData = nullptr; // label TempJobAlloc, freed after the upload
    AsyncUploadLayout layoutA;          // the read format at the size the device accepts
    AsyncUploadLayout layoutB;          // uncompressed at that size
    Object* texture = nullptr;
    uint64_t fileOffset = 0;
    core::string filePath;
    std::atomic<uint32_t> fence{1};
    uint32_t stagingSize = 0;
    uint32_t mipArgument = 0;
    JobFence jobFence;
    bool jobScheduled = false;
    core::string name;
    // Set when the read failed: the command passes through the ready queue so that its ring bytes
    // go back in the order they were taken.
    bool readFailed = false;
    uint32_t id = 0;
    AtomicNode freeNode{}; // carries the command on the free list

    // Packed word accessors.
    int MipCount() const noexcept { return int(packed & 0xFFu); }
    int Anisotropy() const noexcept { return int((packed >> 8) & 0x3Fu); }
    int Dimension() const noexcept { return int((packed >> 14) & 0xFu); }
    int UsageMode() const noexcept { return int((packed >> 18) & 0xFu); }
    int FilterMode() const noexcept { return int((packed >> 22) & 0x7u); }
    int WrapMode() const noexcept { return int((packed >> 25) & 0x3u); }
    int ColorSpace() const noexcept { return int((packed >> 27) & 0x3u); }
    bool NeedsConversion() const noexcept { return (packed >> 29) & 1u; }
    bool SecondUpload() const noexcept { return (packed >> 30) & 1u; }
    bool HasMipMaps() const noexcept { return (packed >> 31) & 1u; }
    static uint32_t Pack(int mipCount, int aniso, int dimension, int usage, int filter, int wrap,
                         int colorSpace, bool convert, bool second, bool hasMips) noexcept;
};

class AsyncUploadManager
{
public:
    enum
    {
        kReadSlots = 32
    };
    // Monotonic time in nanoseconds; tests inject their own.
    using ClockFn = uint64_t (*)() noexcept;

    AsyncUploadManager() noexcept;
    ~AsyncUploadManager() noexcept;
    AsyncUploadManager(const AsyncUploadManager&) = delete;
    AsyncUploadManager& operator=(const AsyncUploadManager&) = delete;

    AsyncUploadCommand* GetCommand() noexcept;
    // Returns the fence value the caller keeps with the command.
    uint32_t QueueCommand(AsyncUploadCommand& command) noexcept;
    static bool IsCommandDone(const AsyncUploadCommand& command, uint32_t fence) noexcept
    {
        return command.fence.load() != fence;
    }
    // The command of an id handed out by GetCommand; null for ids never handed out.
    AsyncUploadCommand* FindCommand(uint32_t id) noexcept;
    // The upload an object derived from Texture still has queued: (command, fence), else (null, 0).
    // Load operations keep such an object out of integration until the command is done.
    static std::pair<AsyncUploadCommand*, uint32_t> GetTexturePendingCommand(Object* object) noexcept;
    // A request the manager never handed out has nothing left to do, so it counts as done.
    bool IsRequestComplete(AsyncUploadRequest request, uint32_t fence) noexcept;

    // One work pass: finish reads, upload ready commands within the budget (stopping after the
    // command of untilTextureID), resize the ring, issue reads.
    void AsyncResourceUpload(GfxDevice& device, int timeSliceMs, int bufferSizeMB,
                             uint32_t untilTextureID) noexcept;
    // Work passes of 2 ms until the command is done, waiting for the oldest read in between.
    void SyncCommand(GfxDevice& device, uint32_t textureID, AsyncUploadCommand& command, uint32_t fence,
                     int bufferSizeMB) noexcept;

    void SetClock(ClockFn clock) noexcept { m_Clock = clock; }

    int GetIssuedCount() const noexcept { return m_IssuedCount; }
    int GetCompletedCount() const noexcept { return m_CompletedCount; }
    int GetQueuedCount() const noexcept { return m_QueuedCount.load(); }
    int GetBufferSize() const noexcept { return m_BufferSize; }
    int GetRequestedSize() const noexcept { return m_RequestedSize; }
    int GetPeakBufferSize() const noexcept { return m_PeakBufferSize; }
    const AsyncUploadRing* GetRing() const noexcept { return m_Ring.get(); }
    int GetReadsInProgress() const noexcept;

private:
    void FinishReads() noexcept;
    void IssueReads() noexcept;
    void ResizeRing(int bufferSizeMB) noexcept;
    void Upload(GfxDevice& device, AsyncUploadCommand& command) noexcept;
    void Complete(AsyncUploadCommand& command) noexcept;
    static void ScheduleConversion(AsyncUploadCommand& command) noexcept;
    uint32_t BlockSize(const AsyncUploadCommand& command) const noexcept;
    AtomicNode* TakeNode(AtomicStack& freeNodes) noexcept;
    static AsyncUploadCommand* Dequeue(AtomicQueue& queue, AtomicStack& freeNodes) noexcept;
    void Enqueue(AtomicQueue& queue, AtomicStack& freeNodes, AsyncUploadCommand& command) noexcept;
    void FreeCommand(AsyncUploadCommand& command) noexcept;

    int m_IssuedCount = 0;
    int m_CompletedCount = 0;
    std::atomic<int> m_QueuedCount{0};
    int m_BufferSize = 0;
    int m_RequestedSize = 0;
    int m_ReadSlot = 0;
    int m_WriteSlot = 0;
    int m_PeakBufferSize = 0;
    AtomicQueue* m_Pending;
    AtomicQueue* m_Ready;
    AsyncUploadCommand* m_Held = nullptr;
    struct ReadSlot
    {
        AsyncReadCommand read;
        AsyncUploadCommand* command = nullptr;
    };
    ReadSlot m_Slots[kReadSlots];
    std::unique_ptr<AsyncUploadRing> m_Ring;
    AtomicStack* m_PendingNodes;
    AtomicStack* m_ReadyNodes;
    AtomicStack* m_FreeCommands;
    std::mutex m_CommandsMutex; // growth of the id table, which loading threads and waiters share
    std::vector<std::unique_ptr<AsyncUploadCommand>> m_AllCommands; // index = id - 1
    ClockFn m_Clock;
};

AsyncUploadManager& GetAsyncUploadManager() noexcept;
