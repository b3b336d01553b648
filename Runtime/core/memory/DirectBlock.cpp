#include "Runtime/core/memory/DirectBlock.h"

#include <cstring>

#include "Runtime/core/memory/LowLevelAllocator.h"

namespace DirectBlock
{
void* Reallocate(void* p, size_t size, size_t alignment) noexcept
{
    if (!Fits(size, alignment))
        return nullptr;
    const size_t oldSize = Size(p);
    const size_t oldOffset = size_t(static_cast<char*>(p) - PlatformBlock(p));
    const size_t kept = oldSize < size ? oldSize : size;
    if (oldOffset + kept > PlatformSize(size, alignment))
    {
        // The data sits past the end of the resized platform block (a smaller alignment shrank the
        // room in front of it): realloc would cut it off, so the block moves by hand.
        void* q = Allocate(size, alignment);
        if (q == nullptr)
            return nullptr;
        memcpy(q, p, kept);
        Free(p);
        return q;
    }
    char* platform =
        static_cast<char*>(LowLevelAllocator::Realloc(PlatformBlock(p), PlatformSize(size, alignment)));
    if (platform == nullptr)
        return nullptr;
    const uintptr_t start = reinterpret_cast<uintptr_t>(platform);
    char* user = reinterpret_cast<char*>((start + kHeaderSize + alignment - 1) & ~uintptr_t(alignment - 1));
    if (size_t(user - platform) != oldOffset)
        memmove(user, platform + oldOffset, kept);
    // Place rewrites the gap in front of the data only.
    return Place(platform, size, alignment);
}
} // namespace DirectBlock
