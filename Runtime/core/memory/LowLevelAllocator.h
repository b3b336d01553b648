#pragma once
// The one door from the allocators to the platform heap.
#include <cstddef>
#include <cstdlib>

class LowLevelAllocator
{
public:
    static void* Malloc(size_t size) noexcept { return malloc(size); }
    static void* Realloc(void* p, size_t size) noexcept { return realloc(p, size); }
    static void Free(void* p) noexcept
    {
        if (p != nullptr)
            free(p);
    }
};
