#include "Runtime/core/threads/ThreadedStreamBuffer.h"

#include <time.h>

#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/threads/Semaphore.h"

namespace
{
inline void CpuPause() noexcept
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

inline uint32_t AlignUp(uint32_t value, uint32_t alignment) noexcept
{
    return (value + alignment - 1) & ~(alignment - 1);
}

// The difference of two wrapping absolute positions, clamped to [0, size].
inline uint32_t ClampedDistance(uint32_t to, uint32_t from, uint32_t size) noexcept
{
    const int32_t distance = static_cast<int32_t>(to - from);
    if (distance < 0)
        return 0;
    return static_cast<uint32_t>(distance) > size ? size : static_cast<uint32_t>(distance);
}

uint64_t MonotonicNanoseconds()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000000ull + static_cast<uint64_t>(now.tv_nsec);
}

// The writer side of a read-write spin lock: the word goes from 0 to -15 while held.
void LockWrite(std::atomic<int64_t>& word) noexcept
{
    int64_t expected = 0;
    while (!word.compare_exchange_weak(expected, -15, std::memory_order_acquire))
    {
        expected = 0;
        CpuPause();
    }
}

void UnlockWrite(std::atomic<int64_t>& word) noexcept
{
    word.store(0, std::memory_order_release);
}

bool IsRingMode(int32_t mode) noexcept
{
    return mode == ThreadedStreamBuffer::kModeThreaded || mode == ThreadedStreamBuffer::kModeCustom;
}
} // namespace

ThreadedStreamBuffer::ThreadedStreamBuffer() noexcept
    : m_Mode(kModeReadOnly), m_OwnedBuffer(nullptr), m_BufferLabel(kMemDefault), m_NominalSize(0),
      m_CustomModeLock(0), m_GrowStep(kDefaultGrowStep), m_SpinCount(kDefaultSpinCount),
      m_WriterSemaphore(nullptr), m_ReaderSemaphore(nullptr), m_WriterWaiting(0), m_ReaderWaiting(0),
      m_ReaderWaitTotal(0.0),
      m_WriterWaitTotal(0.0), m_ReaderReleasedPosition{}, m_WriterSubmittedPosition{}, m_Reader{}, m_Writer{},
      m_ReaderBlocks(nullptr), m_WriterBlocks(nullptr), m_ReaderPoll(nullptr), m_Clock(MonotonicNanoseconds)
{
}

ThreadedStreamBuffer::ThreadedStreamBuffer(int32_t mode, uint32_t size, MemLabelIdentifier label) noexcept
    : ThreadedStreamBuffer()
{
    Create(mode, size, label);
}

ThreadedStreamBuffer::~ThreadedStreamBuffer() noexcept
{
    Destroy();
}

void ThreadedStreamBuffer::ResetToDefaults() noexcept
{
    m_Mode = kModeReadOnly;
    m_OwnedBuffer = nullptr;
    m_NominalSize = 0;
    m_CustomModeLock.store(0, std::memory_order_relaxed);
    m_GrowStep = kDefaultGrowStep;
    m_SpinCount = kDefaultSpinCount;
    m_WriterSemaphore = nullptr;
    m_ReaderSemaphore = nullptr;
    m_WriterWaiting.store(0, std::memory_order_relaxed);
    m_ReaderWaiting.store(0, std::memory_order_relaxed);
    m_Reader = ReaderState{};
    m_Writer = WriterState{};
    ClearPositions();
    m_ReaderBlocks = nullptr;
    m_WriterBlocks = nullptr;
    m_ReaderPoll = nullptr;
}

void ThreadedStreamBuffer::ClearPositions() noexcept
{
    m_Reader.position = 0;
    m_Reader.availableEnd = 0;
    m_Reader.base = 0;
    m_Writer.position = 0;
    m_Writer.base = 0;
    m_ReaderReleasedPosition.value.store(0, std::memory_order_relaxed);
    m_WriterSubmittedPosition.value.store(0, std::memory_order_relaxed);
}

void ThreadedStreamBuffer::Create(int32_t mode, uint32_t size, MemLabelIdentifier label) noexcept
{
    m_Mode = mode;
    m_OwnedBuffer = nullptr;
    m_BufferLabel = label;
    if (size != 0)
        m_OwnedBuffer = static_cast<char*>(VEMRO_MALLOC_ALIGNED(label, size, 64));
    ClearPositions();
    m_Reader.buffer = m_OwnedBuffer;
    m_Writer.buffer = m_OwnedBuffer;
    m_Reader.size = size;
    m_Writer.size = size;
    m_Writer.limit = size;
    if (IsRingMode(mode))
    {
        m_WriterSemaphore = VEMRO_NEW(Semaphore, kMemThread)();
        m_ReaderSemaphore = VEMRO_NEW(Semaphore, kMemThread)();
    }
}

void ThreadedStreamBuffer::CreateReadOnly(const void* block, uint32_t size) noexcept
{
    m_Mode = kModeReadOnly;
    ClearPositions();
    m_Reader.buffer = static_cast<char*>(const_cast<void*>(block));
    m_Reader.size = size;
    m_Reader.availableEnd = size;
    m_WriterSubmittedPosition.value.store(size, std::memory_order_release);
}

void ThreadedStreamBuffer::Destroy() noexcept
{
    if (m_OwnedBuffer != nullptr && m_Mode != kModeReadOnly)
        FreeWithLabel(m_OwnedBuffer, m_BufferLabel);
    m_OwnedBuffer = nullptr;
    ClearPositions();
    m_Writer.limit = 0;
    if (m_WriterSemaphore != nullptr)
        DeleteWithLabel(m_WriterSemaphore, kMemThread);
    if (m_ReaderSemaphore != nullptr)
        DeleteWithLabel(m_ReaderSemaphore, kMemThread);
    m_WriterSemaphore = nullptr;
    m_ReaderSemaphore = nullptr;
    ResetToDefaults();
}

void ThreadedStreamBuffer::ResetGrowable() noexcept
{
    m_Reader.position = 0;
    m_Reader.base = 0;
    m_Reader.availableEnd = 0;
    m_Writer.position = 0;
    m_Writer.base = 0;
    m_Writer.limit = m_Writer.size;
}

uint32_t ThreadedStreamBuffer::GetDebugSize() const noexcept
{
    return m_Mode == kModeGrowable ? m_Writer.position : m_NominalSize;
}

bool ThreadedStreamBuffer::WriteData(const void* data, uint32_t size, uint32_t alignment) noexcept
{
    return WriteBytes(data, size, AlignUp(size, 4), alignment);
}

bool ThreadedStreamBuffer::WriteBytes(const void* data, uint32_t size, uint32_t reserved,
                                      uint32_t alignment) noexcept
{
    uint32_t position = AlignUp(m_Writer.position, alignment);
    uint32_t end = position + reserved;
    if (end > m_Writer.limit && !HandleWriteOverflow(position, end))
        return false;
    if (size != 0)
        memcpy(m_Writer.buffer + position, data, size);
    m_Writer.position = end;
    return true;
}

const void* ThreadedStreamBuffer::ReadInPlace(uint32_t size, uint32_t alignment) noexcept
{
    return ReadBytes(AlignUp(size, 4), alignment);
}

const void* ThreadedStreamBuffer::ReadBytes(uint32_t reserved, uint32_t alignment) noexcept
{
    uint32_t position = AlignUp(m_Reader.position, alignment);
    uint32_t end = position + reserved;
    if (end > m_Reader.availableEnd && !HandleReadOverflow(position, end))
        return nullptr;
    m_Reader.position = end;
    return m_Reader.buffer + position;
}

bool ThreadedStreamBuffer::ReadData(void* destination, uint32_t size, uint32_t alignment) noexcept
{
    const void* source = ReadInPlace(size, alignment);
    if (source == nullptr)
        return false;
    if (destination != nullptr && size != 0)
        memcpy(destination, source, size);
    return true;
}

void ThreadedStreamBuffer::WriteSubmitData() noexcept
{
    std::atomic_thread_fence(std::memory_order_seq_cst);
    m_WriterSubmittedPosition.value.store(m_Writer.base + m_Writer.position, std::memory_order_release);
    std::atomic_thread_fence(std::memory_order_seq_cst);
    SendWriteSignal();
}

void ThreadedStreamBuffer::ReadReleaseData() noexcept
{
    std::atomic_thread_fence(std::memory_order_seq_cst);
    m_ReaderReleasedPosition.value.store(m_Reader.base + m_Reader.position, std::memory_order_release);
    std::atomic_thread_fence(std::memory_order_seq_cst);
    SendReadSignal();
}

void ThreadedStreamBuffer::SendWriteSignal() noexcept
{
    int32_t expected = 1;
    if (m_ReaderWaiting.compare_exchange_strong(expected, 0, std::memory_order_seq_cst) &&
        m_ReaderSemaphore != nullptr)
        m_ReaderSemaphore->Signal();
}

void ThreadedStreamBuffer::SendReadSignal() noexcept
{
    int32_t expected = 1;
    if (m_WriterWaiting.compare_exchange_strong(expected, 0, std::memory_order_seq_cst) &&
        m_WriterSemaphore != nullptr)
        m_WriterSemaphore->Signal();
}

double ThreadedStreamBuffer::TimedWait(Semaphore* semaphore) noexcept
{
    const uint64_t start = m_Clock();
    semaphore->WaitForSignal();
    const uint64_t end = m_Clock();
    return static_cast<double>(static_cast<float>(static_cast<double>(end - start) * 1e-9));
}

void ThreadedStreamBuffer::Grow(uint32_t bytes) noexcept
{
    // Reallocated under Utility; the old block is freed under the label it was made with.
    const uint32_t newSize = m_Writer.size + bytes;
    char* grown = static_cast<char*>(VEMRO_MALLOC_ALIGNED(kMemUtility, newSize, 16));
    if (m_OwnedBuffer != nullptr)
    {
        memcpy(grown, m_OwnedBuffer, m_Writer.size);
        FreeWithLabel(m_OwnedBuffer, m_BufferLabel);
    }
    m_OwnedBuffer = grown;
    m_BufferLabel = kMemUtility;
    m_Writer.size = newSize;
    m_Reader.size = newSize;
    m_Writer.buffer = grown;
    m_Reader.buffer = grown;
    m_Writer.limit = newSize;
}

bool ThreadedStreamBuffer::HandleWriteOverflow(uint32_t& position, uint32_t& end) noexcept
{
    if (m_Mode == kModeGrowable)
    {
        const uint32_t needed = end - position;
        Grow(needed > m_GrowStep ? needed : m_GrowStep);
        return true;
    }
    if (m_Mode == kModeCustom)
    {
        CustomWriteOverflow(position, end);
        return true;
    }
    if (m_Mode == kModeReadOnly)
    {
        ErrorString("ThreadedStreamBuffer: cannot write into a read-only view");
        return false;
    }
    if (end - position > m_Writer.size)
    {
        ErrorString(
            "ThreadedStreamBuffer: item larger than the ring buffer was refused; stream it in chunks");
        return false;
    }
    if (end > m_Writer.size)
    {
        end -= position;
        position = 0;
        m_Writer.position = 0;
        m_Writer.base += m_Writer.size;
    }
    uint32_t polls = 0;
    for (;;)
    {
        const uint32_t released = m_ReaderReleasedPosition.value.load(std::memory_order_acquire);
        m_Writer.limit = ClampedDistance(released + m_Writer.size, m_Writer.base, m_Writer.size);
        if (end <= m_Writer.limit)
            return true;
        if (polls < m_SpinCount)
        {
            ++polls;
            continue;
        }
        BlockWriter(released);
    }
}

void ThreadedStreamBuffer::BlockWriter(uint32_t releasedSeen) noexcept
{
    m_WriterWaiting.fetch_add(1, std::memory_order_seq_cst);
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (m_ReaderReleasedPosition.value.load(std::memory_order_acquire) != releasedSeen)
        SendReadSignal(); // cancels our own wait: the semaphore is signalled for us
    SendWriteSignal();    // a reader waiting for data must not sleep while we do
    if (m_WriterBlocks != nullptr)
        m_WriterBlocks(true);
    m_WriterWaitTotal += TimedWait(m_WriterSemaphore);
    if (m_WriterBlocks != nullptr)
        m_WriterBlocks(false);
}

void ThreadedStreamBuffer::ComputeReadAvailable() noexcept
{
    const uint32_t submitted = m_WriterSubmittedPosition.value.load(std::memory_order_acquire);
    m_Reader.availableEnd = ClampedDistance(submitted, m_Reader.base, m_Reader.size);
}

bool ThreadedStreamBuffer::HandleReadOverflow(uint32_t& position, uint32_t& end) noexcept
{
    if (m_Mode == kModeGrowable)
    {
        // One thread writes and then reads back: what was written is all there is.
        m_Reader.availableEnd = m_Writer.position;
        if (end <= m_Reader.availableEnd)
            return true;
        ErrorString("ThreadedStreamBuffer: read past the end of the recording");
        return false;
    }
    if (end - position > m_Reader.size)
    {
        ErrorString("ThreadedStreamBuffer: item larger than the buffer was refused");
        return false;
    }
    if (end > m_Reader.size)
    {
        end -= position;
        position = 0;
        m_Reader.position = 0;
        m_Reader.base += m_Reader.size;
    }
    uint32_t polls = 0;
    for (;;)
    {
        const uint32_t submitted = m_WriterSubmittedPosition.value.load(std::memory_order_acquire);
        if (m_Mode == kModeCustom)
        {
            LockWrite(m_CustomModeLock);
            if (m_Reader.buffer != m_Writer.buffer)
                m_Reader.availableEnd = m_Reader.size;
            else
                m_Reader.availableEnd = ClampedDistance(submitted, m_Reader.base, m_Reader.size);
            UnlockWrite(m_CustomModeLock);
        }
        else
        {
            m_Reader.availableEnd = ClampedDistance(submitted, m_Reader.base, m_Reader.size);
        }
        if (end <= m_Reader.availableEnd)
            return true;
        if (m_Mode == kModeReadOnly)
        {
            // A view never grows: nobody will ever write the missing bytes.
            ErrorString("ThreadedStreamBuffer: read past the end of a read-only view");
            return false;
        }
        if (m_ReaderPoll != nullptr)
        {
            if (m_ReaderPoll())
            {
                polls = 0;
                continue;
            }
            CpuPause();
        }
        if (polls < m_SpinCount)
        {
            ++polls;
            continue;
        }
        BlockReader(submitted);
    }
}

void ThreadedStreamBuffer::BlockReader(uint32_t submittedSeen) noexcept
{
    m_ReaderWaiting.fetch_add(1, std::memory_order_seq_cst);
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (m_WriterSubmittedPosition.value.load(std::memory_order_acquire) != submittedSeen)
        SendWriteSignal(); // cancels our own wait
    SendReadSignal();      // a writer waiting for room must not sleep while we do
    if (m_ReaderBlocks != nullptr)
        m_ReaderBlocks(true);
    m_ReaderWaitTotal += TimedWait(m_ReaderSemaphore);
    if (m_ReaderBlocks != nullptr)
        m_ReaderBlocks(false);
}

bool ThreadedStreamBuffer::WriteStreamingData(const void* data, uint32_t size, uint32_t alignment,
                                              uint32_t chunkSize) noexcept
{
    if (!WriteValueType<uint32_t>(size))
        return false;
    const char* bytes = static_cast<const char*>(data);
    const uint32_t itemAlignment = alignment > 4 ? alignment : 4;
    for (uint32_t offset = 0; offset < size;)
    {
        const uint32_t length = size - offset < chunkSize ? size - offset : chunkSize;
        // The padding up to the alignment belongs to the chunk and is not written.
        if (!WriteBytes(bytes + offset, length, AlignUp(length, itemAlignment), itemAlignment))
            return false;
        WriteValueType<uint32_t>(kStreamingMarker);
        WriteSubmitData();
        offset += length;
    }
    WriteSubmitData();
    return true;
}

bool ThreadedStreamBuffer::ReadStreamingData(void* destination, uint32_t size, uint32_t alignment,
                                             uint32_t chunkSize) noexcept
{
    if (ReadInPlace(4, 4) == nullptr)
        return false;
    char* bytes = static_cast<char*>(destination);
    const uint32_t itemAlignment = alignment > 4 ? alignment : 4;
    for (uint32_t offset = 0; offset < size;)
    {
        const uint32_t length = size - offset < chunkSize ? size - offset : chunkSize;
        const void* chunk = ReadBytes(AlignUp(length, itemAlignment), itemAlignment);
        if (chunk == nullptr)
            return false;
        if (bytes != nullptr)
            memcpy(bytes + offset, chunk, length);
        ReadInPlace(4, 4);
        ReadReleaseData();
        offset += length;
    }
    return true;
}
