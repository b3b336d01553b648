#include "Runtime/core/memory/IphoneNewLabelAllocator.h"

#include <malloc.h>

#include <cstdlib>
#include <cstring>

namespace
{
void* PlatformAllocate(size_t size, int align) noexcept
{
    if (align <= 8)
        return malloc(size);
    void* p = nullptr;
    return posix_memalign(&p, size_t(align), size) == 0 ? p : nullptr;
}
} // namespace

IphoneNewLabelAllocator::IphoneNewLabelAllocator(const char* name) noexcept : BaseAllocator(name) {}

IphoneNewLabelAllocator::~IphoneNewLabelAllocator() noexcept = default;

void* IphoneNewLabelAllocator::Allocate(size_t size, int align) noexcept
{
    void* p = PlatformAllocate(size, align);
    if (p == nullptr)
        return nullptr;
    MutexAutoLock lock(m_Mutex);
    if (!m_Blocks.Insert(p))
    {
        free(p);
        return nullptr;
    }
    return p;
}

void* IphoneNewLabelAllocator::Reallocate(void* p, size_t size, int align) noexcept
{
    if (p == nullptr)
        return Allocate(size, align);
    if (size > 0 && align > 8)
    {
        void* q = Allocate(size, align);
        if (q == nullptr)
            return nullptr;
        const size_t old = malloc_usable_size(p);
        memcpy(q, p, old < size ? old : size);
        Deallocate(p);
        return q;
    }
    // The old address leaves the set before realloc may hand it to another thread.
    {
        MutexAutoLock lock(m_Mutex);
        m_Blocks.Erase(p);
    }
    void* q = realloc(p, size);
    MutexAutoLock lock(m_Mutex);
    if (q == nullptr)
    {
        if (size != 0)
            m_Blocks.Insert(p); // realloc failed: the old block stays ours
        return nullptr;
    }
    if (!m_Blocks.Insert(q))
    {
        free(q);
        return nullptr;
    }
    return q;
}

void IphoneNewLabelAllocator::Deallocate(void* p) noexcept
{
    if (p == nullptr)
        return;
    {
        MutexAutoLock lock(m_Mutex);
        m_Blocks.Erase(p);
    }
    free(p);
}

bool IphoneNewLabelAllocator::Contains(const void* p) noexcept
{
    MutexAutoLock lock(m_Mutex);
    return m_Blocks.Contains(p);
}

size_t IphoneNewLabelAllocator::GetPtrSize(const void* p) noexcept
{
    return p != nullptr ? malloc_usable_size(const_cast<void*>(p)) : 0;
}
