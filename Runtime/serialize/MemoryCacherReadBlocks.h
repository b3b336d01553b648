#pragma once
// Reads back a list of equally sized blocks (not owned), as a BlockMemoryCacheWriter left them.
#include "Runtime/serialize/CacheReaderBase.h"

class MemoryCacherReadBlocks : public CacheReaderBase
{
public:
    MemoryCacherReadBlocks(uint8_t** blocks, int32_t length, size_t blockSize) noexcept
        : m_Blocks(blocks), m_Length(length), m_BlockSize(blockSize)
    {
    }

    bool DirectRead(void* destination, size_t position, size_t size) noexcept override;
    void LockCacheBlock(size_t block, uint8_t** start, uint8_t** end) noexcept override;
    void UnlockCacheBlock(size_t block) noexcept override {}
    size_t GetCacheSize() const noexcept override { return m_BlockSize; }
    core::string GetPathName() const noexcept override { return "none"; }
    size_t GetFileLength() const noexcept override { return size_t(m_Length); }
    void* GetAddressOfMemory() noexcept override { return m_Blocks[0]; }

private:
    uint8_t** m_Blocks;
    int32_t m_Length;
    size_t m_BlockSize;
};
