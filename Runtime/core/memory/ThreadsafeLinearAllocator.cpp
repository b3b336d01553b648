#include "Runtime/core/memory/ThreadsafeLinearAllocator.h"

#include <cstring>

#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/memory/LowLevelAllocator.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/memory/MemoryManager.h"

namespace
{
constexpr uint64_t kUsersOne = uint64_t(1) << 32;
constexpr uint64_t kTopMask = 0xFFFFFFFFull;
constexpr uint64_t kOverflowBit = uint64_t(1) << 8;
constexpr int kDistanceShift = 9;
constexpr uint64_t kDistanceMask = (uint64_t(1) << 23) - 1;
constexpr int kMagicShift = 32;
constexpr uint64_t kMagicMask = (uint64_t(1) << 28) - 1;
constexpr int kFrameShift = 60;

uint32_t Users(uint64_t word)
{
    return uint32_t(word >> 32);
}
uint64_t Top(uint64_t word)
{
    return word & kTopMask;
}
} // namespace

ThreadsafeLinearAllocator::ThreadsafeLinearAllocator(size_t blockSize, int maxBlockCount,
                                                     const char* name) noexcept
    : BaseAllocator(name, CounterKind::kOwnerThread), m_Blocks(nullptr), m_CurrentBlock(-1), m_NumBlocks(0),
      m_OverflowCount(0), m_BlockSize(blockSize < kTopMask ? blockSize : 0), m_MaxBlockCount(0),
      m_FrameIndex(0), m_FrameAllocations(), m_ReportedLeak(false)
{
    const int maxBlocks = maxBlockCount < int(kMaxBlocks) ? maxBlockCount : int(kMaxBlocks);
    m_Blocks =
        static_cast<Block*>(LowLevelAllocator::Malloc(sizeof(Block) * size_t(maxBlocks > 0 ? maxBlocks : 1)));
    if (m_Blocks == nullptr || m_BlockSize == 0 || maxBlocks <= 0)
        return;
    m_MaxBlockCount = maxBlocks;
    for (int i = 0; i < maxBlocks; ++i)
        new (&m_Blocks[i]) Block{nullptr, {0}};
    m_Blocks[0].data = static_cast<char*>(LowLevelAllocator::Malloc(m_BlockSize));
    if (m_Blocks[0].data != nullptr)
    {
        m_NumBlocks.store(1, std::memory_order_release);
        m_CurrentBlock.store(0, std::memory_order_release);
    }
}

ThreadsafeLinearAllocator::~ThreadsafeLinearAllocator() noexcept
{
    const int count = m_NumBlocks.load(std::memory_order_acquire);
    for (int i = 0; i < count; ++i)
        LowLevelAllocator::Free(m_Blocks[i].data);
    LowLevelAllocator::Free(m_Blocks);
}

bool ThreadsafeLinearAllocator::TryResetBlock(Block& block) noexcept
{
    uint64_t word = block.topUsers.load(std::memory_order_acquire);
    while (Users(word) == 0)
    {
        if (block.topUsers.compare_exchange_weak(word, 0, std::memory_order_acq_rel))
            return true;
    }
    return false;
}

void ThreadsafeLinearAllocator::AdvanceBlock(int from) noexcept
{
    MutexAutoLock lock(m_Mutex);
    if (m_CurrentBlock.load(std::memory_order_acquire) != from)
        return; // someone else moved on already
    const int count = m_NumBlocks.load(std::memory_order_relaxed);
    for (int i = 0; i < count; ++i)
    {
        if (i != from && TryResetBlock(m_Blocks[i]))
        {
            m_CurrentBlock.store(i, std::memory_order_release);
            return;
        }
    }
    if (count < m_MaxBlockCount)
    {
        char* data = static_cast<char*>(LowLevelAllocator::Malloc(m_BlockSize));
        if (data != nullptr)
        {
            m_Blocks[count].data = data;
            m_Blocks[count].topUsers.store(0, std::memory_order_relaxed);
            m_NumBlocks.store(count + 1, std::memory_order_release);
            m_CurrentBlock.store(count, std::memory_order_release);
            return;
        }
    }
    m_CurrentBlock.store(-1, std::memory_order_release);
}

void* ThreadsafeLinearAllocator::Allocate(size_t size, int align) noexcept
{
    const size_t alignment = align > 1 ? size_t(align) : 1;
    // The header keeps the distance to the raw start in 23 bits.
    if (alignment + 15 > kDistanceMask || size > SIZE_MAX - alignment - 15)
        return nullptr;
    const size_t need = size + alignment + 15;

    char* raw = nullptr;
    int blockIndex = -1;
    if (need < m_BlockSize)
    {
        for (;;)
        {
            const int index = m_CurrentBlock.load(std::memory_order_acquire);
            if (index < 0)
                break;
            Block& block = m_Blocks[index];
            uint64_t word = block.topUsers.load(std::memory_order_relaxed);
            bool fits = true;
            while ((fits = Top(word) + need <= m_BlockSize))
            {
                if (block.topUsers.compare_exchange_weak(word, word + kUsersOne + need,
                                                         std::memory_order_acq_rel))
                    break;
            }
            if (fits)
            {
                raw = block.data + Top(word);
                blockIndex = index;
                break;
            }
            AdvanceBlock(index);
        }
    }
    const bool overflow = raw == nullptr;
    if (overflow)
    {
        raw = static_cast<char*>(MallocInternal(need, 16, kMemTempOverflow,
                                                kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
        if (raw == nullptr)
            return nullptr;
        m_OverflowCount.fetch_add(1, std::memory_order_relaxed);
        blockIndex = 0;
    }

    char* user = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(raw) + alignment + 15) &
                                         ~uintptr_t(alignment - 1));
    const uint32_t frame = m_FrameIndex.load(std::memory_order_relaxed);
    Header* header = reinterpret_cast<Header*>(user) - 1;
    header->size = size;
    header->info = uint64_t(blockIndex) | (overflow ? kOverflowBit : 0) |
                   (uint64_t(user - raw) << kDistanceShift) | (uint64_t(kMagic) << kMagicShift) |
                   (uint64_t(frame) << kFrameShift);
    m_FrameAllocations[frame].fetch_add(1, std::memory_order_relaxed);
    return user;
}

void* ThreadsafeLinearAllocator::Reallocate(void* p, size_t size, int align) noexcept
{
    if (p == nullptr)
        return Allocate(size, align);
    const size_t alignment = align > 1 ? size_t(align) : 1;
    const size_t oldSize = size_t((reinterpret_cast<Header*>(p) - 1)->size);
    if (oldSize >= size && reinterpret_cast<uintptr_t>(p) % alignment == 0)
        return p;
    void* q = Allocate(size, align);
    if (q == nullptr)
        return nullptr;
    memcpy(q, p, oldSize < size ? oldSize : size);
    Deallocate(p);
    return q;
}

void ThreadsafeLinearAllocator::Deallocate(void* p) noexcept
{
    if (p == nullptr)
        return;
    Header* header = reinterpret_cast<Header*>(p) - 1;
    const uint64_t info = header->info;
    if (((info >> kMagicShift) & kMagicMask) != kMagic)
    {
        LogMessage("Invalid memory pointer was detected in ThreadsafeLinearAllocator::Deallocate!", 0, "",
                   __LINE__, kError, 0, 0, nullptr);
        return;
    }
    header->info = (info & ~(kMagicMask << kMagicShift)) | (uint64_t(kFreedMagic) << kMagicShift);
    m_FrameAllocations[info >> kFrameShift].fetch_sub(1, std::memory_order_relaxed);

    if ((info & kOverflowBit) != 0)
    {
        char* raw = static_cast<char*>(p) - ((info >> kDistanceShift) & kDistanceMask);
        FreeWithLabel(raw, kMemTempOverflow);
        m_OverflowCount.fetch_sub(1, std::memory_order_relaxed);
        return;
    }
    const int index = int(info & 0xFF);
    Block& block = m_Blocks[index];
    const uint64_t word = block.topUsers.fetch_sub(kUsersOne, std::memory_order_acq_rel) - kUsersOne;
    if (Users(word) == 0 && m_CurrentBlock.load(std::memory_order_acquire) == -1)
    {
        MutexAutoLock lock(m_Mutex);
        if (m_CurrentBlock.load(std::memory_order_relaxed) == -1 && TryResetBlock(block))
            m_CurrentBlock.store(index, std::memory_order_release);
    }
}

bool ThreadsafeLinearAllocator::TryDeallocate(void* p) noexcept
{
    Deallocate(p);
    return true;
}

bool ThreadsafeLinearAllocator::Contains(const void* p) noexcept
{
    const char* c = static_cast<const char*>(p);
    const int count = m_NumBlocks.load(std::memory_order_acquire);
    for (int i = 0; i < count; ++i)
        if (c >= m_Blocks[i].data && c < m_Blocks[i].data + m_BlockSize)
            return true;
    if (m_OverflowCount.load(std::memory_order_relaxed) > 0)
    {
        BaseAllocator* overflow = GetMemoryManager().GetAllocatorForLabel(kMemTempOverflow);
        return overflow != nullptr && overflow != this && overflow->Contains(p);
    }
    return false;
}

size_t ThreadsafeLinearAllocator::GetPtrSize(const void* p) noexcept
{
    return p != nullptr ? size_t((reinterpret_cast<const Header*>(p) - 1)->size) : 0;
}

size_t ThreadsafeLinearAllocator::GetAllocatedMemorySize() const noexcept
{
    size_t used = 0;
    const int count = m_NumBlocks.load(std::memory_order_acquire);
    for (int i = 0; i < count; ++i)
    {
        const uint64_t word = m_Blocks[i].topUsers.load(std::memory_order_relaxed);
        if (Users(word) != 0)
            used += size_t(Top(word));
    }
    return used;
}

size_t ThreadsafeLinearAllocator::GetReservedMemorySize() const noexcept
{
    return size_t(m_NumBlocks.load(std::memory_order_acquire)) * m_BlockSize;
}

void ThreadsafeLinearAllocator::FrameMaintenance(bool cleanup) noexcept
{
    const uint32_t next = (m_FrameIndex.load(std::memory_order_relaxed) + 1) % 4;
    if (m_FrameAllocations[next].exchange(0, std::memory_order_relaxed) > 0)
        LogMessage(
            "Internal: JobTempAlloc has allocations that are more than 4 frames old - this is not allowed "
            "and likely a leak",
            0, "", __LINE__, kScriptingWarning, 0, 0, nullptr);
    m_FrameIndex.store(next, std::memory_order_relaxed);
    if (cleanup && !m_ReportedLeak)
    {
        const int count = m_NumBlocks.load(std::memory_order_acquire);
        for (int i = 0; i < count; ++i)
        {
            if (Users(m_Blocks[i].topUsers.load(std::memory_order_relaxed)) != 0)
            {
                m_ReportedLeak = true;
                LogMessage(
                    "Internal: There are remaining Allocations on the JobTempAlloc. This is a leak, and will "
                    "impact performance",
                    0, "", __LINE__, kScriptingWarning, 0, 0, nullptr);
                break;
            }
        }
    }
}
