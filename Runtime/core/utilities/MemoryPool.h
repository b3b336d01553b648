#pragma once
// Fixed-size blocks handed out from large chunks through a free list. A pool has no lock: it is
// used by one thread or under its owner's lock.
#include <cstddef>
#include <cstdint>

#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/core/memory/MemLabels.h"

class MemoryPool
{
public:
    enum : uint32_t
    {
        kMinBlockSize = 8, // a free block holds the link to the next one
        kChunkGranularity = 4096,
    };

    // The name is only for the caller's bookkeeping; the pool does not keep it.
    MemoryPool(MemLabelIdentifier label, const char* name, uint32_t blockSize, uint32_t chunkSize,
               uint32_t alignment = 16) noexcept;
    // Frees every chunk, whether or not its blocks came back.
    ~MemoryPool() noexcept;
    MemoryPool(const MemoryPool&) = delete;
    MemoryPool& operator=(const MemoryPool&) = delete;

    // One block of the block size; null when no memory could be had.
    void* Allocate() noexcept;
    // Null, with an error, for a size above the block size.
    void* Allocate(size_t size) noexcept;
    // A null block is ignored.
    void Deallocate(void* block) noexcept;

    uint32_t GetBlockSize() const noexcept { return m_BlockSize; }
    uint32_t GetChunkSize() const noexcept { return m_ChunkSize; }
    uint32_t GetBlocksPerChunk() const noexcept { return m_BlocksPerChunk; }
    size_t GetChunkCount() const noexcept { return m_Chunks.size(); }

private:
    void AllocNewChunk() noexcept;

    uint32_t m_BlockSize;
    uint32_t m_ChunkSize; // a multiple of 4096
    uint32_t m_BlocksPerChunk;
    dynamic_array<void*> m_Chunks; // under the pool's label
    void* m_FreeList;              // each free block's first word links to the next
    uint32_t m_Alignment;          // of the chunks
    MemLabelIdentifier m_Label;    // of the chunks
};

// Hands a pool (allocated under label PoolAlloc) to the process-wide pool list, which destroys it
// at runtime clean-up.
void RegisterStaticMemoryPool(MemoryPool* pool) noexcept;
