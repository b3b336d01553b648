#pragma once
// Reads a file through two cached blocks: while one block is decoded, the read thread of the
// AsyncReadManager fetches the next into the other. The reader waits for a request before it
// touches that request's buffer. One thread at a time.
#include "Runtime/content/AsyncReadManager.h"
#include "Runtime/serialize/CacheReaderBase.h"

class FileCacherRead : public CacheReaderBase
{
public:
    FileCacherRead(const char* path, size_t blockSize) noexcept;
    ~FileCacherRead() noexcept override;

    bool DirectRead(void* destination, size_t position, size_t size) noexcept override;
    void LockCacheBlock(size_t block, uint8_t** start, uint8_t** end) noexcept override;
    void UnlockCacheBlock(size_t block) noexcept override;
    size_t GetCacheSize() const noexcept override { return m_BlockSize; }
    core::string GetPathName() const noexcept override { return m_Path; }
    size_t GetFileLength() const noexcept override { return m_FileLength; }

    // The block a cache slot holds, -1 when empty.
    int32_t GetSlotBlock(int slot) const noexcept { return m_Slots[slot].block; }

private:
    struct CacheSlot
    {
        uint8_t* buffer;
        int32_t block;
        int32_t locked; // 1 while locked
        AsyncReadCommand request;
    };

    static bool InFlight(const AsyncReadCommand& request) noexcept
    {
        return request.status.load() == kAsyncReadInProgress;
    }
    void RequestBlock(CacheSlot& slot, size_t block) noexcept;
    int FindSlot(size_t block) noexcept;

    size_t m_BlockSize;
    size_t m_FileLength;
    core::string m_Path;
    CacheSlot m_Slots[2];
    AsyncReadCommand m_DirectRequest;
};
