#pragma once
// Writes into a growable byte array through 256-byte blocks; never fails, it grows.
#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/serialize/CacheReaderBase.h"

class MemoryCacheWriter : public CacheWriterBase
{
public:
    explicit MemoryCacheWriter(dynamic_array<uint8_t>& data) noexcept : m_Data(data) {}

    bool CompleteWriting(size_t size) noexcept override;
    void LockCacheBlock(size_t block, uint8_t** start, uint8_t** end) noexcept override;
    void UnlockCacheBlock(size_t block) noexcept override { --m_LockCount; }
    size_t GetCacheSize() const noexcept override { return 256; }
    core::string GetPathName() const noexcept override { return "MemoryStream"; }
    void* GetAddressOfMemory() noexcept override { return m_Data.data(); }

private:
    dynamic_array<uint8_t>& m_Data;
    int32_t m_LockCount = 0;
};
