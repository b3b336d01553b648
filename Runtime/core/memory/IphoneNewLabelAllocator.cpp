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

IphoneNewLabelAllocator::IphoneNewLabelAllocator(const char* name) noexcept
    : BaseAllocator(name, CounterKind::kOwnerThread), m_Blocks(/*reportRegionOverflow=*/false)
{
}

IphoneNewLabelAllocator::~IphoneNewLabelAllocator() noexcept = default;

void* IphoneNewLabelAllocator::Allocate(size_t size, int align) noexcept
{
    void* p = PlatformAllocate(size, align);
    if (p == nullptr)
        return nullptr;
    if (!m_Blocks.Record(p))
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
    // The old address leaves the record before realloc may hand it to another thread.
    m_Blocks.Forget(p);
    void* q = realloc(p, size);
    if (q == nullptr)
    {
        if (size != 0)
            m_Blocks.Record(p); // realloc failed: the old block stays ours
        return nullptr;
    }
    if (!m_Blocks.Record(q))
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
    m_Blocks.ForgetRecorded(p);
    free(p);
}

bool IphoneNewLabelAllocator::TryDeallocate(void* p) noexcept
{
    if (!m_Blocks.Forget(p))
        return false;
    free(p);
    return true;
}

bool IphoneNewLabelAllocator::Contains(const void* p) noexcept
{
    return m_Blocks.Contains(p);
}

size_t IphoneNewLabelAllocator::GetPtrSize(const void* p) noexcept
{
    return p != nullptr ? malloc_usable_size(const_cast<void*>(p)) : 0;
}
