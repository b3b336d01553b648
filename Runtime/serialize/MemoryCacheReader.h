#pragma once
// Reads a byte array through 256-byte blocks. The array belongs to the caller and must outlive
// the reader.
#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/serialize/CacheReaderBase.h"

class MemoryCacheReader : public CacheReaderBase
{
public:
    explicit MemoryCacheReader(dynamic_array<uint8_t>& data) noexcept : m_Data(data) {}

    bool DirectRead(void* destination, size_t position, size_t size) noexcept override;
    // A block at or past the end of the data is an empty block.
    void LockCacheBlock(size_t block, uint8_t** start, uint8_t** end) noexcept override;
    void UnlockCacheBlock(size_t block) noexcept override { --m_LockCount; }
    size_t GetCacheSize() const noexcept override { return 256; }
    core::string GetPathName() const noexcept override { return "MemoryStream"; }
    size_t GetFileLength() const noexcept override { return m_Data.size(); }
    void* GetAddressOfMemory() noexcept override { return m_Data.data(); }
    // The array must neither move nor shrink while the reader is in use.
    const uint8_t* GetContiguousMemory() const noexcept override { return m_Data.data(); }

private:
    dynamic_array<uint8_t>& m_Data;
    int32_t m_LockCount = 0;
};
