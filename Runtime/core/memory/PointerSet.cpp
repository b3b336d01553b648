#include "Runtime/core/memory/PointerSet.h"

#include "Runtime/core/memory/LowLevelAllocator.h"

#include <cstring>

namespace
{
constexpr uintptr_t kEmpty = 0;
constexpr uintptr_t kRemoved = 1;

size_t HashPointer(uintptr_t p, size_t mask)
{
    uint64_t h = uint64_t(p >> 3) * 0x9E3779B97F4A7C15ull;
    return size_t(h ^ (h >> 32)) & mask;
}
} // namespace

PointerSet::~PointerSet() noexcept
{
    LowLevelAllocator::Free(m_Slots);
}

size_t PointerSet::Find(const void* p) const noexcept
{
    const uintptr_t key = reinterpret_cast<uintptr_t>(p);
    if (m_Capacity == 0 || key <= kRemoved)
        return m_Capacity;
    const size_t mask = m_Capacity - 1;
    for (size_t i = HashPointer(key, mask);; i = (i + 1) & mask)
    {
        if (m_Slots[i] == key)
            return i;
        if (m_Slots[i] == kEmpty)
            return m_Capacity;
    }
}

bool PointerSet::Contains(const void* p) const noexcept
{
    return Find(p) != m_Capacity;
}

bool PointerSet::Rehash(size_t capacity) noexcept
{
    auto* slots = static_cast<uintptr_t*>(LowLevelAllocator::Malloc(capacity * sizeof(uintptr_t)));
    if (slots == nullptr)
        return false;
    memset(slots, 0, capacity * sizeof(uintptr_t));
    const size_t mask = capacity - 1;
    for (size_t j = 0; j < m_Capacity; ++j)
    {
        const uintptr_t key = m_Slots[j];
        if (key <= kRemoved)
            continue;
        size_t i = HashPointer(key, mask);
        while (slots[i] != kEmpty)
            i = (i + 1) & mask;
        slots[i] = key;
    }
    LowLevelAllocator::Free(m_Slots);
    m_Slots = slots;
    m_Capacity = capacity;
    m_Removed = 0;
    return true;
}

bool PointerSet::Insert(const void* p) noexcept
{
    const uintptr_t key = reinterpret_cast<uintptr_t>(p);
    if (key <= kRemoved)
        return false;
    if (Contains(p))
        return true;
    // Probe chains stay short while at most half the slots are taken (removed ones included).
    if ((m_Live + m_Removed + 1) * 2 > m_Capacity)
    {
        size_t capacity = m_Capacity == 0 ? 64 : m_Capacity;
        while ((m_Live + 1) * 4 > capacity)
            capacity *= 2;
        if (!Rehash(capacity))
            return false;
    }
    const size_t mask = m_Capacity - 1;
    size_t i = HashPointer(key, mask);
    while (m_Slots[i] > kRemoved)
        i = (i + 1) & mask;
    if (m_Slots[i] == kRemoved)
        --m_Removed;
    m_Slots[i] = key;
    ++m_Live;
    return true;
}

bool PointerSet::Erase(const void* p) noexcept
{
    const size_t i = Find(p);
    if (i == m_Capacity)
        return false;
    m_Slots[i] = kRemoved;
    --m_Live;
    ++m_Removed;
    return true;
}
