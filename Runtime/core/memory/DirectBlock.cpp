#include "Runtime/core/memory/DirectBlock.h"

#include <cstring>

#include "Runtime/core/memory/LowLevelAllocator.h"

namespace DirectBlock
{
namespace
{
constexpr size_t kHeaderSize = 8;

uint64_t* Header(const void* p)
{
    return reinterpret_cast<uint64_t*>(const_cast<char*>(static_cast<const char*>(p)) - kHeaderSize);
}

size_t GapOf(const void* p)
{
    if ((*Header(p) & 1) == 0)
        return 0;
    int32_t gap;
    memcpy(&gap, reinterpret_cast<char*>(Header(p)) - 4, 4);
    return size_t(gap);
}

char* PlatformBlock(const void* p)
{
    return reinterpret_cast<char*>(Header(p)) - GapOf(p);
}

// Places the header and the gap inside a platform block; returns the user pointer.
char* Place(char* platform, size_t size, size_t alignment)
{
    const uintptr_t start = reinterpret_cast<uintptr_t>(platform);
    char* user = reinterpret_cast<char*>((start + kHeaderSize + alignment - 1) & ~uintptr_t(alignment - 1));
    const size_t gap = size_t(user - kHeaderSize - platform);
    uint64_t header = uint64_t(size) << 1;
    if (gap != 0)
    {
        memset(platform, kGapFill, gap);
        const int32_t length = int32_t(gap);
        memcpy(user - kHeaderSize - 4, &length, 4);
        header |= 1;
    }
    *Header(user) = header;
    return user;
}

bool Fits(size_t size, size_t alignment)
{
    // The header keeps size << 1; the platform size must not wrap.
    return size < (size_t(1) << 62) && alignment < (size_t(1) << 31);
}
} // namespace

void* Allocate(size_t size, size_t alignment) noexcept
{
    if (!Fits(size, alignment))
        return nullptr;
    char* platform = static_cast<char*>(LowLevelAllocator::Malloc(PlatformSize(size, alignment)));
    return platform != nullptr ? Place(platform, size, alignment) : nullptr;
}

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

void Free(void* p) noexcept
{
    if (p != nullptr)
        LowLevelAllocator::Free(PlatformBlock(p));
}

size_t Size(const void* p) noexcept
{
    return p != nullptr ? size_t(*Header(p) >> 1) : 0;
}
} // namespace DirectBlock
