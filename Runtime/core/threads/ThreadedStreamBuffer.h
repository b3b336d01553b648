#pragma once
// A stream of variable-sized items from one writer thread to one reader thread through a fixed
// ring of bytes (mode 0), a growable single-thread recording buffer (mode 2) and a read-only view
// over a finished recording (mode 1).
//
// Thread rules: in the ring modes the writer calls only the write side (Write*, WriteSubmitData,
// WriteStreamingData) and the reader only the read side (Read*, ReadReleaseData,
// ReadStreamingData); everything else belongs to the owner while neither side runs. Modes 1 and 2
// are used by one thread at a time.
//
// The fast path of an item is one comparison against a cached limit and a copy. The two published
// positions and each side's private state sit on their own cache lines; a side spins 10000 polls
// before it sleeps on its semaphore. Absolute positions are 32-bit counters that wrap, so every
// difference between them is read as a signed 32-bit value.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/core/memory/MemLabels.h"

class Semaphore;

class alignas(64) ThreadedStreamBuffer
{
public:
    enum Mode : int32_t
    {
        kModeThreaded = 0, // ring: one writer thread, one reader thread
        kModeReadOnly = 1, // view of a block owned by someone else
        kModeGrowable = 2, // one thread, grows as it is written
        kModeCustom = 4    // ring whose write overflows go to CustomWriteOverflow
    };

    enum : uint32_t
    {
        kDefaultGrowStep = 8192,
        kDefaultSpinCount = 10000,
        kStreamingMarker = 1234,
        kDefaultStreamingChunkSize = 4096
    };

    typedef void (*BlocksCallback)(bool blocked);
    typedef bool (*PollCallback)();
    // Monotonic time in nanoseconds; the wait totals are measured with it.
    typedef uint64_t (*ClockFunction)();

    ThreadedStreamBuffer() noexcept;
    ThreadedStreamBuffer(int32_t mode, uint32_t size, MemLabelIdentifier label) noexcept;
    virtual ~ThreadedStreamBuffer() noexcept;
    ThreadedStreamBuffer(const ThreadedStreamBuffer&) = delete;
    ThreadedStreamBuffer& operator=(const ThreadedStreamBuffer&) = delete;

    // Back to the state of construction.
    virtual void ResetToDefaults() noexcept;
    // Mode 4: decides what a write that does not fit does; may move position and end.
    virtual void CustomWriteOverflow(uint32_t& position, uint32_t& end) noexcept {}

    void Create(int32_t mode, uint32_t size, MemLabelIdentifier label) noexcept;
    void CreateReadOnly(const void* block, uint32_t size) noexcept;
    // Makes this object read the given block from its start (mode 1); nothing is freed or kept.
    void ResetForReading(const void* block, uint32_t size) noexcept { CreateReadOnly(block, size); }
    void Destroy() noexcept;
    void ResetGrowable() noexcept;

    // Mode 2: the bytes recorded; otherwise the nominal size, which stays 0.
    uint32_t GetDebugSize() const noexcept;
    void* GetReadDataPointer() const noexcept { return m_Reader.buffer; }
    uint32_t GetHalfNominalSize() const noexcept { return m_NominalSize / 2; }
    int32_t GetMode() const noexcept { return m_Mode; }
    uint32_t GetBufferSize() const noexcept { return m_Writer.size; }

    // Items. The position is aligned to the item's alignment and the item takes its size rounded
    // up to 4. In the ring modes an item that cannot fit even into an empty ring is refused with
    // an error, on both sides, instead of waiting for ever: the call returns false.
    bool WriteData(const void* data, uint32_t size, uint32_t alignment = 4) noexcept;
    bool ReadData(void* destination, uint32_t size, uint32_t alignment = 4) noexcept;
    // The item's bytes inside the buffer, valid until the reader releases; null when refused.
    const void* ReadInPlace(uint32_t size, uint32_t alignment = 4) noexcept;

    template <class T>
    bool WriteValueType(const T& value) noexcept
    {
        return WriteData(&value, sizeof(T), alignof(T) > 4 ? 8 : 4);
    }
    template <class T>
    T ReadValueType() noexcept
    {
        T value = T();
        ReadData(&value, sizeof(T), alignof(T) > 4 ? 8 : 4);
        return value;
    }

    void WriteSubmitData() noexcept;
    void ReadReleaseData() noexcept;
    void SendWriteSignal() noexcept;
    void SendReadSignal() noexcept;

    // A payload of any size, in chunks that each become readable as soon as they are written:
    // the size word, then per chunk the bytes (aligned when the alignment is above 4, taking the
    // chunk length rounded up to max(alignment, 4)) and the marker 1234; a submit after every chunk
    // and one at the end. A null destination consumes the payload without copying.
    bool WriteStreamingData(const void* data, uint32_t size, uint32_t alignment = 4,
                            uint32_t chunkSize = kDefaultStreamingChunkSize) noexcept;
    bool ReadStreamingData(void* destination, uint32_t size, uint32_t alignment = 4,
                           uint32_t chunkSize = kDefaultStreamingChunkSize) noexcept;

    // Moves position and end past a wrap and waits for room or data. False when the item was
    // refused.
    bool HandleWriteOverflow(uint32_t& position, uint32_t& end) noexcept;
    bool HandleReadOverflow(uint32_t& position, uint32_t& end) noexcept;

    void SetReaderBlocksCallback(BlocksCallback callback) noexcept { m_ReaderBlocks = callback; }
    void SetWriterBlocksCallback(BlocksCallback callback) noexcept { m_WriterBlocks = callback; }
    void SetReaderPollCallback(PollCallback callback) noexcept { m_ReaderPoll = callback; }
    void SetClock(ClockFunction clock) noexcept { m_Clock = clock; }
    void SetSpinCount(uint32_t spinCount) noexcept { m_SpinCount = spinCount; }

    double GetReaderWaitTotal() const noexcept { return m_ReaderWaitTotal; }
    double GetWriterWaitTotal() const noexcept { return m_WriterWaitTotal; }
    // Each total belongs to its own side: the reader resets the reader's, the writer the writer's.
    void ResetReaderWaitTotal() noexcept { m_ReaderWaitTotal = 0.0; }
    void ResetWriterWaitTotal() noexcept { m_WriterWaitTotal = 0.0; }
    uint32_t GetReadPosition() const noexcept { return m_Reader.position; }
    uint32_t GetReadAvailableEnd() const noexcept { return m_Reader.availableEnd; }
    uint32_t GetReadBase() const noexcept { return m_Reader.base; }
    uint32_t GetWritePosition() const noexcept { return m_Writer.position; }
    uint32_t GetWriteBase() const noexcept { return m_Writer.base; }

private:
    struct alignas(64) ReaderState
    {
        uint32_t position;     // in the buffer
        uint32_t availableEnd; // bytes from the buffer start known to be written
        uint32_t base;         // absolute position of the buffer start
        uint32_t size;
        char* buffer;
    };
    struct alignas(64) WriterState
    {
        uint32_t position; // in the buffer
        uint32_t limit;    // bytes from the buffer start that may be written
        uint32_t base;     // absolute position of the buffer start
        uint32_t size;
        char* buffer;
    };
    struct alignas(64) PublishedPosition
    {
        std::atomic<uint32_t> value;
    };

    bool WriteBytes(const void* data, uint32_t size, uint32_t reserved, uint32_t alignment) noexcept;
    const void* ReadBytes(uint32_t reserved, uint32_t alignment) noexcept;
    void ClearPositions() noexcept;
    void Grow(uint32_t bytes) noexcept;
    void ComputeReadAvailable() noexcept;
    void BlockReader(uint32_t submittedSeen) noexcept;
    void BlockWriter(uint32_t releasedSeen) noexcept;
    double TimedWait(Semaphore* semaphore) noexcept;

    int32_t m_Mode;                        // 4 bytes
    char* m_OwnedBuffer;                   // 8 bytes
    MemLabelIdentifier m_BufferLabel;      // label the owned block was allocated under
    uint32_t m_NominalSize;                // 4 bytes: never set, stays 0
    std::atomic<int64_t> m_CustomModeLock; // 8 bytes: readers' spin lock in mode 4
    uint32_t m_GrowStep;                   // 4 bytes
    uint32_t m_SpinCount;                  // 4 bytes
    Semaphore* m_WriterSemaphore;          // the writer sleeps here waiting for room
    Semaphore* m_ReaderSemaphore;          // the reader sleeps here waiting for data
    std::atomic<int32_t> m_WriterWaiting;
    std::atomic<int32_t> m_ReaderWaiting;
    double m_ReaderWaitTotal;                    // seconds
    double m_WriterWaitTotal;                    // seconds
    PublishedPosition m_ReaderReleasedPosition;  // own cache line
    PublishedPosition m_WriterSubmittedPosition; // own cache line
    ReaderState m_Reader;                        // own cache line
    WriterState m_Writer;                        // own cache line
    BlocksCallback m_ReaderBlocks;
    BlocksCallback m_WriterBlocks;
    PollCallback m_ReaderPoll;
    ClockFunction m_Clock;
};

static_assert(alignof(ThreadedStreamBuffer) == 64, "the object is allocated 64-byte aligned");
