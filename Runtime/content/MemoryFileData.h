#pragma once
// Reference-counted byte stores behind memory files. Files and memory file system records share
// a store; the last release frees it with its label. Every operation of the single-block and
// multi-block stores runs under the store's own mutex; LockData holds it until UnlockData.
#include <atomic>
#include <cstdint>

#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/core/threads/Mutex.h"
#include "Runtime/core/threads/PlatformSemaphore.h"
#include "Runtime/core/utilities/ThreadSharedObject.h"

class MemoryFileData : public ThreadSharedObject
{
public:
    // All bytes in one piece; the store stays locked until UnlockData.
    virtual bool LockData(void** data) noexcept = 0;
    virtual void UnlockData(void* data) noexcept = 0;
    // Both answer the bytes copied.
    virtual uint64_t Read(uint64_t position, uint64_t size, void* destination) noexcept = 0;
    virtual uint64_t Write(uint64_t position, uint64_t size, const void* source) noexcept = 0;
    virtual void SetSize(uint64_t size) noexcept = 0;
    virtual uint64_t GetSize() noexcept = 0;
    // A new store (reference count 1) with a private copy of the bytes.
    virtual MemoryFileData* Clone() noexcept = 0;

protected:
    explicit MemoryFileData(MemLabelIdentifier label) noexcept : ThreadSharedObject(label) {}
};

// The bytes in one array, possibly a caller's buffer used in place. A buffer the store does not
// own is never grown: writes are cut at its end.
class SingleBlockMemoryFileData : public MemoryFileData
{
public:
    SingleBlockMemoryFileData(MemLabelIdentifier label, void* bytes, uint64_t size,
                              bool takeOwnership) noexcept;
    ~SingleBlockMemoryFileData() noexcept override;

    bool LockData(void** data) noexcept override;
    void UnlockData(void* data) noexcept override;
    uint64_t Read(uint64_t position, uint64_t size, void* destination) noexcept override;
    uint64_t Write(uint64_t position, uint64_t size, const void* source) noexcept override;
    void SetSize(uint64_t size) noexcept override;
    uint64_t GetSize() noexcept override;
    MemoryFileData* Clone() noexcept override;

private:
    bool GrowTo(uint64_t capacity) noexcept;

    uint8_t* m_Bytes;
    uint64_t m_Size;
    uint64_t m_Capacity;
    bool m_Owned;
    Mutex m_Mutex;
};

// The bytes in fixed-size blocks allocated on first write, so growing never moves written bytes;
// a block never written reads as zeros.
class MultiBlocksMemoryFileData : public MemoryFileData
{
public:
    MultiBlocksMemoryFileData(MemLabelIdentifier label, uint64_t blockSize) noexcept;
    ~MultiBlocksMemoryFileData() noexcept override;

    bool LockData(void** data) noexcept override;
    void UnlockData(void* data) noexcept override;
    uint64_t Read(uint64_t position, uint64_t size, void* destination) noexcept override;
    uint64_t Write(uint64_t position, uint64_t size, const void* source) noexcept override;
    void SetSize(uint64_t size) noexcept override;
    uint64_t GetSize() noexcept override;
    MemoryFileData* Clone() noexcept override;

    uint64_t GetBlockSize() const noexcept { return m_BlockSize; }

private:
    uint64_t ReadLocked(uint64_t position, uint64_t size, void* destination) noexcept;

    uint64_t m_BlockSize;
    dynamic_array<uint8_t*> m_Blocks; // null: never written
    uint64_t m_DataSize;
    Mutex m_Mutex;
};

// A bounded stream between exactly one writer thread and one reader thread. The writer appends
// (the position of Write is ignored) into blocks that become readable once full or when writing
// is finished; the reader waits for data, the writer for a free block when growth is limited.
// Consumed blocks are given back with ReleaseConsumed and reused, never freed, until destruction.
class RingBufferMemoryFileData : public MemoryFileData
{
public:
    static constexpr uint64_t kBlockSize = 32768;

    explicit RingBufferMemoryFileData(MemLabelIdentifier label) noexcept;
    ~RingBufferMemoryFileData() noexcept override;

    bool LockData(void**) noexcept override { return false; }
    void UnlockData(void*) noexcept override {}
    // Copies bytes at the stream position, waiting for the writer until all are there (or until
    // waiting is disabled); a position already released answers 0.
    uint64_t Read(uint64_t position, uint64_t size, void* destination) noexcept override;
    uint64_t Write(uint64_t position, uint64_t size, const void* source) noexcept override;
    void SetSize(uint64_t) noexcept override {}
    // The stream offset up to which bytes can be read now.
    uint64_t GetSize() noexcept override;
    MemoryFileData* Clone() noexcept override { return nullptr; }

    // Grows the bound only: the limit becomes max(limit, count).
    void SetMaxBlocks(uint32_t count) noexcept;
    void SetGrowUnlimited(bool unlimited) noexcept { m_GrowUnlimited = unlimited; }
    // False wakes a waiting reader or writer and keeps them from waiting again; true lets them
    // wait again (not after destruction began).
    void SetWaitEnabled(bool enabled) noexcept;
    // Gives back every published block that ends at or before position.
    void ReleaseConsumed(uint64_t position) noexcept;
    // Publishes the partly filled block; later writes store nothing.
    void FinishWriting() noexcept;

private:
    uint8_t* TakeBlock() noexcept;
    void PublishWriteBlock(uint64_t bytes) noexcept;

    uint64_t m_BlockSize;
    uint32_t m_MaxBlocks;
    uint32_t m_AllocatedBlocks;
    std::atomic<bool> m_GrowUnlimited;
    uint8_t* m_WriteBlock;
    uint64_t m_WriteFill;
    dynamic_array<uint8_t*> m_Filled; // stream order
    uint64_t m_StreamStart;
    uint64_t m_FilledBytes;
    Mutex m_ListMutex;
    dynamic_array<uint8_t*> m_FreeBlocks;
    Mutex m_FreeMutex;
    bool m_WriteFinished;
    std::atomic<bool> m_StopFreeWait;
    std::atomic<bool> m_StopDataWait;
    std::atomic<bool> m_FreeWaitClosed;
    std::atomic<bool> m_DataWaitClosed;
    PlatformSemaphore m_FreeSemaphore;
    PlatformSemaphore m_DataSemaphore;
};
