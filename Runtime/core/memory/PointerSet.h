#pragma once
// An open-addressing set of block addresses on the platform heap, for allocators that must answer
// "is this mine?" exactly for any address, foreign ones included, without reading the memory the
// address points at. Not locked: its owner serialises access.
#include <cstddef>
#include <cstdint>

class PointerSet
{
public:
    PointerSet() noexcept = default;
    ~PointerSet() noexcept;
    PointerSet(const PointerSet&) = delete;
    PointerSet& operator=(const PointerSet&) = delete;

    bool Contains(const void* p) const noexcept;
    // False when the table cannot grow (the platform heap is exhausted); the set is unchanged.
    bool Insert(const void* p) noexcept;
    // False when p was not in the set.
    bool Erase(const void* p) noexcept;
    size_t Size() const noexcept { return m_Live; }
    // Bytes of the table itself.
    size_t TableBytes() const noexcept { return m_Capacity * sizeof(uintptr_t); }

private:
    size_t Find(const void* p) const noexcept; // slot of p, or m_Capacity
    bool Rehash(size_t capacity) noexcept;

    uintptr_t* m_Slots = nullptr; // 0 = empty, 1 = removed
    size_t m_Capacity = 0;        // a power of two, or 0 before the first insert
    size_t m_Live = 0;
    size_t m_Removed = 0;
};
