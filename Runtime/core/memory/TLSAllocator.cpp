#include "Runtime/core/memory/TLSAllocator.h"

// No thread owns a stack allocator yet, so every answer is the one for a thread without one.

TLSAllocator::TLSAllocator(const char* name) noexcept : BaseAllocator(name) {}

TLSAllocator::~TLSAllocator() noexcept = default;

void* TLSAllocator::Allocate(size_t size, int align) noexcept
{
    return nullptr;
}

void* TLSAllocator::Reallocate(void* p, size_t size, int align) noexcept
{
    return nullptr;
}

void TLSAllocator::Deallocate(void* p) noexcept
{
    // Only reached for pointers that Contains claimed, which it never does without a stack.
}

bool TLSAllocator::TryDeallocate(void* p) noexcept
{
    return false;
}

bool TLSAllocator::Contains(const void* p) noexcept
{
    return false;
}

size_t TLSAllocator::GetPtrSize(const void* p) noexcept
{
    return 0;
}

bool TLSAllocator::IsAvailable() noexcept
{
    return false;
}
