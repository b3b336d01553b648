#include "Runtime/core/utilities/MemoryPool.h"

#include <cstdio>
#include <cstring>

#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/utilities/RuntimeInitializeAndCleanup.h"

namespace
{
// Block sizes need not keep pointers aligned, so links are copied bytewise.
void* ReadLink(const void* block) noexcept
{
    void* next;
    memcpy(&next, block, sizeof(next));
    return next;
}

void WriteLink(void* block, void* next) noexcept
{
    memcpy(block, &next, sizeof(next));
}

uint32_t RoundUpToChunkGranularity(uint64_t size) noexcept
{
    const uint64_t granularity = MemoryPool::kChunkGranularity;
    return static_cast<uint32_t>((size + granularity - 1) / granularity * granularity);
}
} // namespace

MemoryPool::MemoryPool(MemLabelIdentifier label, const char* /*name*/, uint32_t blockSize, uint32_t chunkSize,
                       uint32_t alignment) noexcept
    : m_BlockSize(blockSize < kMinBlockSize ? kMinBlockSize : blockSize), m_ChunkSize(0), m_BlocksPerChunk(0),
      m_Chunks(label), m_FreeList(nullptr), m_Alignment(alignment), m_Label(label)
{
    // A chunk always holds at least one block; a smaller request would leave the pool unable to
    // serve anything.
    m_ChunkSize = RoundUpToChunkGranularity(chunkSize < m_BlockSize ? m_BlockSize : chunkSize);
    m_BlocksPerChunk = m_ChunkSize / m_BlockSize;
}

MemoryPool::~MemoryPool() noexcept
{
    for (void* chunk : m_Chunks)
        FreeWithLabel(chunk, m_Label);
    m_Chunks.clear_dealloc();
    m_FreeList = nullptr;
}

void MemoryPool::AllocNewChunk() noexcept
{
    char* chunk = static_cast<char*>(MallocInternal(
        m_ChunkSize, m_Alignment, m_Label, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
    if (chunk == nullptr)
    {
        ErrorString("out of memory!");
        return;
    }
    m_Chunks.push_back(chunk);

    // Address order within the chunk; its last block continues with what was free before.
    char* block = chunk;
    for (uint32_t i = 0; i + 1 < m_BlocksPerChunk; ++i, block += m_BlockSize)
        WriteLink(block, block + m_BlockSize);
    WriteLink(block, m_FreeList);
    m_FreeList = chunk;
}

void* MemoryPool::Allocate() noexcept
{
    return Allocate(m_BlockSize);
}

void* MemoryPool::Allocate(size_t size) noexcept
{
    if (size > m_BlockSize)
    {
        char message[128];
        snprintf(message, sizeof(message),
                 "requested larger amount than block size! requested: %d, blocksize: %d",
                 static_cast<int>(size), static_cast<int>(m_BlockSize));
        ErrorString(message);
        return nullptr;
    }
    if (m_FreeList == nullptr)
    {
        AllocNewChunk();
        if (m_FreeList == nullptr)
            return nullptr;
    }
    void* block = m_FreeList;
    m_FreeList = ReadLink(block);
    return block;
}

void MemoryPool::Deallocate(void* block) noexcept
{
    if (block == nullptr)
        return;
    WriteLink(block, m_FreeList);
    m_FreeList = block;
}

namespace
{
// The pools registered for destruction at clean-up; created by its initialiser.
dynamic_array<MemoryPool*>* s_StaticMemoryPools = nullptr;

void CreateStaticMemoryPoolList() noexcept
{
    if (s_StaticMemoryPools == nullptr)
        s_StaticMemoryPools = VEMRO_NEW(dynamic_array<MemoryPool*>, kMemPoolAlloc)(kMemPoolAlloc);
}

void StaticInitializeMemoryPools(void*) noexcept
{
    CreateStaticMemoryPoolList();
}

void StaticDestroyMemoryPools(void*) noexcept
{
    if (s_StaticMemoryPools == nullptr)
        return;
    for (MemoryPool* pool : *s_StaticMemoryPools)
        DeleteWithLabel(pool, kMemPoolAlloc);
    VEMRO_DELETE(s_StaticMemoryPools, kMemPoolAlloc);
}

RuntimeInitializeAndCleanup s_MemoryPoolListInitializer(StaticInitializeMemoryPools, StaticDestroyMemoryPools,
                                                        0);
} // namespace

void RegisterStaticMemoryPool(MemoryPool* pool) noexcept
{
    // A pool registered before the initialisers ran must not be lost.
    CreateStaticMemoryPoolList();
    s_StaticMemoryPools->push_back(pool);
}
