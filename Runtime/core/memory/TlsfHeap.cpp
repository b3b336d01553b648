#include "Runtime/core/memory/TlsfHeap.h"

#include <cstring>
#include <new>

namespace tlsf
{
using namespace core;

size_t MinimumAreaSize() noexcept
{
    return AlignUp(sizeof(Control), kAlign) + 3 * kHeaderSize + kMinBlockSize;
}

size_t MaximumBlockSize() noexcept
{
    return kMaxBlockSize;
}

Heap CreateHeap(void* area, size_t bytes) noexcept
{
    const uintptr_t start = reinterpret_cast<uintptr_t>(area);
    const uintptr_t begin = AlignUp(start + sizeof(Control), kAlign);
    const uintptr_t end = (start + bytes) & ~uintptr_t(kAlign - 1);
    if (area == nullptr || (start & (alignof(Control) - 1)) != 0 || bytes < MinimumAreaSize() ||
        end < begin + 2 * kHeaderSize + kMinBlockSize)
        return nullptr;
    const size_t blockSize = end - begin - 2 * kHeaderSize;
    if (blockSize > kMaxBlockSize)
        return nullptr;

    Control* c = new (area) Control;
    c->flBitmap = 0;
    memset(c->slBitmap, 0, sizeof(c->slBitmap));
    memset(c->blocks, 0, sizeof(c->blocks));
    c->areaBegin = reinterpret_cast<char*>(begin);
    c->areaEnd = reinterpret_cast<char*>(end);

    Block* first = reinterpret_cast<Block*>(begin);
    first->prevWord = 0;
    first->sizeAndFlags = blockSize | kFreeBit;
    Block* sentinel = NextPhys(first);
    sentinel->sizeAndFlags = 0; // used, size 0: merging stops here
    LinkNext(first);
    Insert(c, first);
    return c;
}

void DestroyHeap(Heap heap) noexcept
{
    if (heap != nullptr)
        heap->~Control();
}

bool ReallocateInPlace(Heap c, void* p, size_t size) noexcept
{
    Block* b = FromPayload(p);
    const size_t adjusted = AdjustSize(size);
    if (adjusted == 0)
        return false;
    const size_t current = SizeOf(b);
    if (adjusted > current)
    {
        Block* next = NextPhys(b);
        if (!IsFree(next) || current + kHeaderSize + SizeOf(next) < adjusted)
            return false;
        Remove(c, next);
        Absorb(b, next);
        MarkUsed(b);
    }
    TrimUsed(c, b, adjusted);
    return true;
}

bool CheckHeap(Heap c) noexcept
{
    // Free lists: bitmaps agree with the lists, every listed block is free, unmerged and filed
    // under its own size.
    for (int fl = 0; fl < kFlCount; ++fl)
    {
        const bool flSet = (c->flBitmap & (uint32_t(1) << fl)) != 0;
        if (flSet != (c->slBitmap[fl] != 0))
            return false;
        for (int sl = 0; sl < kSlCount; ++sl)
        {
            const bool slSet = (c->slBitmap[fl] & (uint32_t(1) << sl)) != 0;
            const Block* b = c->blocks[fl][sl];
            if (slSet != (b != nullptr))
                return false;
            const Block* prev = nullptr;
            for (; b != nullptr; prev = b, b = b->nextFree)
            {
                int f, s;
                MappingInsert(SizeOf(b), &f, &s);
                if (!IsFree(b) || IsPrevFree(b) || IsFree(NextPhys(b)) || b->prevFree != prev || f != fl ||
                    s != sl)
                    return false;
            }
        }
    }
    // Physical chain: blocks tile the area exactly and each knows its predecessor.
    const Block* prev = nullptr;
    const Block* b = reinterpret_cast<const Block*>(c->areaBegin);
    for (;;)
    {
        if (reinterpret_cast<const char*>(b) + kHeaderSize > c->areaEnd || PrevPhys(b) != prev ||
            IsPrevFree(b) != (prev != nullptr && IsFree(prev)))
            return false;
        if (prev != nullptr && IsFree(prev) && IsFree(b))
            return false;
        if (IsLast(b))
            return reinterpret_cast<const char*>(b) + kHeaderSize == c->areaEnd && !IsFree(b);
        if (SizeOf(b) % kAlign != 0)
            return false;
        prev = b;
        b = NextPhys(b);
    }
}

void WalkHeap(Heap c, Walker walker, void* user) noexcept
{
    for (Block* b = reinterpret_cast<Block*>(c->areaBegin); !IsLast(b); b = NextPhys(b))
        walker(Payload(b), SizeOf(b), !IsFree(b), user);
}
} // namespace tlsf
