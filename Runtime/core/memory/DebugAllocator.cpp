#include "Runtime/core/memory/DebugAllocator.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

namespace
{
size_t RoundUp(size_t x, size_t to)
{
    return (x + to - 1) / to * to;
}

DebugAllocator::Header* HeaderOf(const void* p)
{
    return reinterpret_cast<DebugAllocator::Header*>(const_cast<char*>(static_cast<const char*>(p)) - 16);
}
} // namespace

DebugAllocator::DebugAllocator(const char* name, int guardMode) noexcept
    : BaseAllocator(name), m_PageSize(size_t(getpagesize())), m_Granularity(size_t(getpagesize())),
      m_GuardMode(guardMode), m_NextAddress(0)
{
    // The hint starts where the system places a fresh mapping, so later mappings follow on.
    void* probe = mmap(nullptr, m_PageSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (probe != MAP_FAILED)
    {
        m_NextAddress.store(reinterpret_cast<uintptr_t>(probe) + m_PageSize, std::memory_order_relaxed);
        munmap(probe, m_PageSize);
    }
}

DebugAllocator::~DebugAllocator() noexcept = default;

void* DebugAllocator::Allocate(size_t size, int align) noexcept
{
    const size_t alignment = align > 16 ? size_t(align) : 16;
    const size_t page = m_PageSize;
    if (size > (size_t(1) << 46))
        return nullptr;
    const size_t total = RoundUp(size + alignment + 2 * page + 15, page);

    char* mapping = nullptr;
    for (int i = 0; i <= 32 && mapping == nullptr; ++i)
    {
        const size_t step = RoundUp(total - page + (page << i), m_Granularity);
        const uintptr_t wanted = m_NextAddress.fetch_add(step, std::memory_order_relaxed);
        void* got = mmap(reinterpret_cast<void*>(wanted), total, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (got == MAP_FAILED)
            continue;
        if (reinterpret_cast<uintptr_t>(got) + m_Granularity >= wanted)
            mapping = static_cast<char*>(got);
        else
            munmap(got, total);
    }
    if (mapping == nullptr)
        return nullptr;

    char* guard = reinterpret_cast<char*>(reinterpret_cast<uintptr_t>(mapping + total) / page * page) - page;
    if (m_GuardMode == 2)
    {
        mprotect(guard, page, PROT_NONE);
        madvise(guard, page, MADV_DONTNEED);
    }
    else if (m_GuardMode == 1)
        mprotect(guard, page, PROT_READ);

    char* user =
        reinterpret_cast<char*>(reinterpret_cast<uintptr_t>(guard - size) & ~uintptr_t(alignment - 1));
    const size_t offset = size_t(user - mapping);
    const size_t slack = total - size;
    // The header keeps both in 16 bits; larger alignments or pages cannot be recorded.
    if (offset > 0xFFFF || slack > 0xFFFF || offset < sizeof(Header))
    {
        munmap(mapping, total);
        return nullptr;
    }
    Header* header = HeaderOf(user);
    header->size = size;
    header->offset = uint16_t(offset);
    header->slack = uint16_t(slack);
    header->magic = kMagic;

    MutexAutoLock lock(m_Mutex);
    if (!m_Blocks.Insert(user))
    {
        munmap(mapping, total);
        return nullptr;
    }
    RegisterAllocationData(size, slack);
    return user;
}

void* DebugAllocator::Reallocate(void* p, size_t size, int align) noexcept
{
    if (p == nullptr)
        return Allocate(size, align);
    void* q = Allocate(size, align);
    if (q == nullptr)
        return nullptr;
    const size_t old = HeaderOf(p)->size;
    memcpy(q, p, old < size ? old : size);
    Deallocate(p);
    return q;
}

void DebugAllocator::Deallocate(void* p) noexcept
{
    if (p == nullptr)
        return;
    Header header;
    {
        MutexAutoLock lock(m_Mutex);
        // Not ours, or freed already: its mapping may be gone, so nothing is read.
        if (!m_Blocks.Contains(p))
            return;
        header = *HeaderOf(p);
        m_Blocks.Erase(p);
        RegisterDeallocationData(header.size, header.slack);
    }
    munmap(static_cast<char*>(p) - header.offset, header.size + header.slack);
}

bool DebugAllocator::Contains(const void* p) noexcept
{
    if (p == nullptr)
        return false;
    MutexAutoLock lock(m_Mutex);
    return m_Blocks.Contains(p) && HeaderOf(p)->magic == kMagic;
}

size_t DebugAllocator::GetPtrSize(const void* p) noexcept
{
    return p != nullptr ? size_t(HeaderOf(p)->size) : 0;
}
