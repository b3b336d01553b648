#pragma once
// The inside of the two-level segregated-fit heap (TlsfHeap.h): the block layout, the size mapping,
// the free lists, and the allocate and free operations, inline so that a caller's short way compiles
// into one piece. Only TlsfHeap.h includes this.
#include <cstddef>
#include <cstdint>

namespace tlsf
{
namespace core
{
// Sizes are split first by their highest bit (the first level), then linearly into 32 ranges
// (the second level). Below kSmallBlockSize the first level is a single linear range of 16-byte
// steps.
constexpr int kAlignLog2 = 4;
constexpr size_t kAlign = size_t(1) << kAlignLog2;
constexpr int kSlLog2 = 5;
constexpr int kSlCount = 1 << kSlLog2;
constexpr int kFlShift = kSlLog2 + kAlignLog2;
constexpr int kFlMax = 32; // blocks stay below 4 GB: pools have 32-bit sizes
constexpr int kFlCount = kFlMax - kFlShift + 1;
constexpr size_t kSmallBlockSize = size_t(1) << kFlShift;

constexpr size_t kFreeBit = 1;        // in sizeAndFlags
constexpr uintptr_t kPrevFreeBit = 1; // in prevWord
static_assert(kFreeBit <= 3, "BlockSize in the header masks the two low bits");

// Every block starts with this header; the two free-list links live in the payload of a free
// block, so the smallest payload holds them. The previous block's state sits with the link to it,
// not with the size: a live block's size word is then written only by operations on that block,
// so another thread may read it (BlockSize) while the heap's owner works on the neighbours.
struct Block
{
    uintptr_t prevWord;  // 8 bytes: the block before this one in the area | prev-free
    size_t sizeAndFlags; // 8 bytes: payload size | free
    Block* nextFree;     // payload of a free block
    Block* prevFree;     // payload of a free block
};
constexpr size_t kHeaderSize = 16;
constexpr size_t kMinBlockSize = 16;
static_assert(offsetof(Block, nextFree) == kHeaderSize, "the payload starts after prevWord and the size");
static_assert(sizeof(Block) == kHeaderSize + kMinBlockSize, "a free block's links fill the smallest payload");

constexpr size_t kMaxBlockSize = (size_t(1) << kFlMax) - kAlign;

inline size_t SizeOf(const Block* b)
{
    return b->sizeAndFlags & ~kFreeBit;
}
inline void SetSize(Block* b, size_t size)
{
    b->sizeAndFlags = size | (b->sizeAndFlags & kFreeBit);
}
inline bool IsFree(const Block* b)
{
    return (b->sizeAndFlags & kFreeBit) != 0;
}
inline bool IsPrevFree(const Block* b)
{
    return (b->prevWord & kPrevFreeBit) != 0;
}
inline Block* PrevPhys(const Block* b)
{
    return reinterpret_cast<Block*>(b->prevWord & ~kPrevFreeBit);
}
inline void SetPrevPhys(Block* b, const Block* prev, bool prevFree)
{
    b->prevWord = reinterpret_cast<uintptr_t>(prev) | (prevFree ? kPrevFreeBit : 0);
}
inline bool IsLast(const Block* b)
{
    return SizeOf(b) == 0;
}
inline void* Payload(const Block* b)
{
    return reinterpret_cast<char*>(const_cast<Block*>(b)) + kHeaderSize;
}
inline Block* FromPayload(const void* p)
{
    return reinterpret_cast<Block*>(const_cast<char*>(static_cast<const char*>(p)) - kHeaderSize);
}
inline Block* NextPhys(const Block* b)
{
    return reinterpret_cast<Block*>(static_cast<char*>(Payload(b)) + SizeOf(b));
}
// Marks b's successor with b's state, so that it can find b for merging.
inline void LinkNext(Block* b)
{
    SetPrevPhys(NextPhys(b), b, IsFree(b));
}
inline void MarkUsed(Block* b)
{
    b->sizeAndFlags &= ~kFreeBit;
    LinkNext(b);
}

inline int Fls(size_t x) // index of the highest set bit; x != 0
{
    return 63 - __builtin_clzll(x);
}
inline int Ffs(uint32_t x) // index of the lowest set bit; x != 0
{
    return __builtin_ctz(x);
}

inline uintptr_t AlignUp(uintptr_t x, size_t align)
{
    return (x + align - 1) & ~uintptr_t(align - 1);
}
} // namespace core

struct Control
{
    uint32_t flBitmap;                 // 4 bytes
    uint32_t slBitmap[core::kFlCount]; // one word per first level
    core::Block* blocks[core::kFlCount][core::kSlCount];
    char* areaBegin; // first block header
    char* areaEnd;   // one past the sentinel header
};

namespace core
{
inline void MappingInsert(size_t size, int* fl, int* sl)
{
    if (size < kSmallBlockSize)
    {
        *fl = 0;
        *sl = int(size / (kSmallBlockSize / kSlCount));
    }
    else
    {
        const int f = Fls(size);
        *sl = int(size >> (f - kSlLog2)) ^ kSlCount;
        *fl = f - (kFlShift - 1);
    }
}

// The list to search: rounded up so that every block in it is big enough.
inline void MappingSearch(size_t size, int* fl, int* sl)
{
    if (size >= kSmallBlockSize)
        size += (size_t(1) << (Fls(size) - kSlLog2)) - 1;
    MappingInsert(size, fl, sl);
}

inline Block* FindSuitable(Control* c, int* fl, int* sl)
{
    if (*fl >= kFlCount)
        return nullptr;
    uint32_t slMap = c->slBitmap[*fl] & (~uint32_t(0) << *sl);
    if (slMap == 0)
    {
        const uint32_t flMap = *fl + 1 >= 32 ? 0 : c->flBitmap & (~uint32_t(0) << (*fl + 1));
        if (flMap == 0)
            return nullptr;
        *fl = Ffs(flMap);
        slMap = c->slBitmap[*fl];
    }
    *sl = Ffs(slMap);
    return c->blocks[*fl][*sl];
}

inline void RemoveFree(Control* c, Block* b, int fl, int sl)
{
    Block* prev = b->prevFree;
    Block* next = b->nextFree;
    if (next != nullptr)
        next->prevFree = prev;
    if (prev != nullptr)
        prev->nextFree = next;
    if (c->blocks[fl][sl] == b)
    {
        c->blocks[fl][sl] = next;
        if (next == nullptr)
        {
            c->slBitmap[fl] &= ~(uint32_t(1) << sl);
            if (c->slBitmap[fl] == 0)
                c->flBitmap &= ~(uint32_t(1) << fl);
        }
    }
}

inline void InsertFree(Control* c, Block* b, int fl, int sl)
{
    Block* head = c->blocks[fl][sl];
    b->nextFree = head;
    b->prevFree = nullptr;
    if (head != nullptr)
        head->prevFree = b;
    c->blocks[fl][sl] = b;
    c->flBitmap |= uint32_t(1) << fl;
    c->slBitmap[fl] |= uint32_t(1) << sl;
}

inline void Remove(Control* c, Block* b)
{
    int fl, sl;
    MappingInsert(SizeOf(b), &fl, &sl);
    RemoveFree(c, b, fl, sl);
}

inline void Insert(Control* c, Block* b)
{
    int fl, sl;
    MappingInsert(SizeOf(b), &fl, &sl);
    InsertFree(c, b, fl, sl);
}

// Splits the tail off b (payload size kept = size); the tail comes back as a new block.
inline Block* Split(Block* b, size_t size)
{
    Block* rest = reinterpret_cast<Block*>(static_cast<char*>(Payload(b)) + size);
    const size_t restSize = SizeOf(b) - size - kHeaderSize;
    rest->sizeAndFlags = restSize;
    SetSize(b, size);
    SetPrevPhys(rest, b, false); // callers link b's state in afterwards where it is free
    return rest;
}

inline bool CanSplit(const Block* b, size_t size)
{
    return SizeOf(b) >= size + kHeaderSize + kMinBlockSize;
}

// Absorbs next (physically after prev) into prev.
inline Block* Absorb(Block* prev, Block* next)
{
    prev->sizeAndFlags += SizeOf(next) + kHeaderSize;
    LinkNext(prev);
    return prev;
}

inline Block* MergeNext(Control* c, Block* b)
{
    Block* next = NextPhys(b);
    if (IsFree(next))
    {
        Remove(c, next);
        b = Absorb(b, next);
    }
    return b;
}

// Returns the tail of a block that is about to be handed out to the free lists.
inline void TrimFree(Control* c, Block* b, size_t size)
{
    if (CanSplit(b, size))
    {
        Block* rest = Split(b, size);
        LinkNext(b);
        rest->sizeAndFlags |= kFreeBit;
        LinkNext(rest);
        Insert(c, rest);
    }
}

inline void TrimUsed(Control* c, Block* b, size_t size)
{
    if (CanSplit(b, size))
    {
        Block* rest = Split(b, size);
        rest->sizeAndFlags |= kFreeBit;
        LinkNext(rest);
        rest = MergeNext(c, rest);
        LinkNext(rest);
        Insert(c, rest);
    }
}

// The leading part of b is given back so that the payload starts at aligned.
inline Block* TrimFreeLeading(Control* c, Block* b, size_t gap)
{
    Block* rest = b;
    if (gap >= kHeaderSize + kMinBlockSize)
    {
        rest = Split(b, gap - kHeaderSize);
        b->sizeAndFlags |= kFreeBit;
        LinkNext(b);
        Insert(c, b);
    }
    return rest;
}

inline size_t AdjustSize(size_t size)
{
    if (size > kMaxBlockSize)
        return 0;
    const size_t adjusted = AlignUp(size, kAlign);
    return adjusted < kMinBlockSize ? kMinBlockSize : adjusted;
}
} // namespace core

inline void* Allocate(Heap c, size_t size, size_t alignment) noexcept
{
    using namespace core;
    const size_t adjusted = AdjustSize(size);
    if (adjusted == 0 || alignment == 0 || (alignment & (alignment - 1)) != 0)
        return nullptr;
    size_t searchSize = adjusted;
    if (alignment > kAlign)
    {
        // Room for the payload wherever the alignment falls, plus a leading block to give back.
        searchSize = adjusted + alignment + kHeaderSize + kMinBlockSize;
        if (searchSize > kMaxBlockSize)
            return nullptr;
    }
    int fl, sl;
    MappingSearch(searchSize, &fl, &sl);
    Block* b = FindSuitable(c, &fl, &sl);
    if (b == nullptr)
        return nullptr;
    RemoveFree(c, b, fl, sl);

    if (alignment > kAlign)
    {
        const uintptr_t payload = reinterpret_cast<uintptr_t>(Payload(b));
        uintptr_t aligned = AlignUp(payload, alignment);
        // A leading gap must hold a whole block, or it cannot be given back.
        while (aligned != payload && aligned - payload < kHeaderSize + kMinBlockSize)
            aligned += alignment;
        b = TrimFreeLeading(c, b, aligned - payload);
        TrimFree(c, b, adjusted);
        MarkUsed(b);
        return Payload(b);
    }

    // The common case spelt out: a free block's neighbours are both used, so the block's own
    // prev-free flag is clear and its successor's is set.
    const size_t blockSize = SizeOf(b);
    if (blockSize >= adjusted + kHeaderSize + kMinBlockSize)
    {
        Block* rest = reinterpret_cast<Block*>(static_cast<char*>(Payload(b)) + adjusted);
        SetPrevPhys(rest, b, false);
        rest->sizeAndFlags = (blockSize - adjusted - kHeaderSize) | kFreeBit;
        SetPrevPhys(NextPhys(rest), rest, true);
        b->sizeAndFlags = adjusted;
        Insert(c, rest);
    }
    else
    {
        b->sizeAndFlags &= ~kFreeBit;
        NextPhys(b)->prevWord &= ~kPrevFreeBit;
    }
    return Payload(b);
}

inline void Free(Heap c, void* p) noexcept
{
    using namespace core;
    if (p == nullptr)
        return;
    // Free blocks never touch: merged with a free neighbour on either side, the result has used
    // neighbours, so its own prev-free flag is clear.
    Block* b = FromPayload(p);
    size_t size = SizeOf(b);
    if (IsPrevFree(b))
    {
        Block* prev = PrevPhys(b);
        Remove(c, prev);
        size += SizeOf(prev) + kHeaderSize;
        b = prev;
    }
    Block* next = reinterpret_cast<Block*>(static_cast<char*>(Payload(b)) + size);
    if (IsFree(next))
    {
        Remove(c, next);
        size += SizeOf(next) + kHeaderSize;
        next = reinterpret_cast<Block*>(static_cast<char*>(Payload(b)) + size);
    }
    b->sizeAndFlags = size | kFreeBit;
    SetPrevPhys(next, b, true);
    Insert(c, b);
}

} // namespace tlsf
