#pragma once
// Collects output in separately allocated 256-byte blocks: growth never moves written bytes, so a
// writer reused for many objects keeps its blocks.
#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/core/memory/MemLabels.h"
#include "Runtime/serialize/CacheReaderBase.h"

class BlockMemoryCacheWriter : public CacheWriterBase
{
public:
    explicit BlockMemoryCacheWriter(MemLabelIdentifier label) noexcept;
    ~BlockMemoryCacheWriter() noexcept override;

    bool CompleteWriting(size_t size) noexcept override;
    void LockCacheBlock(size_t block, uint8_t** start, uint8_t** end) noexcept override;
    void UnlockCacheBlock(size_t block) noexcept override { --m_LockCount; }
    size_t GetCacheSize() const noexcept override { return 256; }
    core::string GetPathName() const noexcept override { return "MemoryStream"; }
    virtual size_t GetFileLength() const noexcept { return m_Size; }

    uint8_t** GetBlocks() noexcept { return m_Blocks.data(); }
    size_t GetBlockCount() const noexcept { return m_Blocks.size(); }

private:
    void ResizeBlocks(size_t count) noexcept;

    size_t m_Size = 0;
    int32_t m_LockCount = 0;
    MemLabelIdentifier m_Label;
    dynamic_array<uint8_t*> m_Blocks;
};
