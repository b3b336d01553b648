#include "Runtime/core/utilities/SlotAllocator.h"

#include <cstring>

#include "Runtime/core/memory/MemoryMacros.h"

namespace
{
void* Resize(void* storage, size_t oldBytes, size_t newBytes) noexcept
{
    void* grown = newBytes != 0 ? VEMRO_MALLOC_ALIGNED(kMemDefault, newBytes, 16) : nullptr;
    if (storage != nullptr)
    {
        if (grown != nullptr)
            memcpy(grown, storage, oldBytes < newBytes ? oldBytes : newBytes);
        FreeWithLabel(storage, kMemDefault);
    }
    return grown;
}

inline void SetBit(uint32_t* words, uint32_t slot) noexcept
{
    words[slot >> 5] |= 1u << (slot & 31);
}

// True when the bit was set.
inline bool ClearBit(uint32_t* words, uint32_t slot) noexcept
{
    const uint32_t mask = 1u << (slot & 31);
    const bool wasSet = (words[slot >> 5] & mask) != 0;
    words[slot >> 5] &= ~mask;
    return wasSet;
}
} // namespace

SlotAllocator::SlotAllocator() noexcept
    : m_Capacity(0), m_Count(0), m_ScratchCounter(0), m_FreeSlots(kMemDynamicArray),
      m_BitArrays(kMemDynamicArray), m_ElementArrays(kMemDynamicArray)
{
}

SlotAllocator::~SlotAllocator() noexcept
{
    for (BitArrayRecord& record : m_BitArrays)
    {
        FreeWithLabel(*record.storage, kMemDefault);
        *record.storage = nullptr;
    }
    for (ElementArrayRecord& record : m_ElementArrays)
    {
        FreeWithLabel(*record.storage, kMemDefault);
        *record.storage = nullptr;
    }
}

void SlotAllocator::AddBitArray(const BitArrayRecord& record) noexcept
{
    const size_t bytes = WordCount(m_Capacity) * 4;
    *record.storage = static_cast<uint32_t*>(Resize(nullptr, 0, bytes));
    if (bytes != 0)
        memset(*record.storage, 0, bytes);
    m_BitArrays.push_back(record);
}

void SlotAllocator::RemoveBitArray(uint32_t** storage) noexcept
{
    for (size_t i = 0; i < m_BitArrays.size(); ++i)
    {
        if (m_BitArrays[i].storage != storage)
            continue;
        FreeWithLabel(*storage, kMemDefault);
        *storage = nullptr;
        m_BitArrays[i] = m_BitArrays[m_BitArrays.size() - 1];
        m_BitArrays.pop_back();
        return;
    }
}

void SlotAllocator::AddElementArray(size_t elementSize, void** storage, const void* newValue,
                                    const void* releasedValue) noexcept
{
    *storage = Resize(nullptr, 0, m_Capacity * elementSize);
    for (uint32_t slot = 0; slot < m_Capacity; ++slot)
        memcpy(static_cast<char*>(*storage) + slot * elementSize, releasedValue, elementSize);
    m_ElementArrays.push_back(ElementArrayRecord{elementSize, storage, newValue, releasedValue});
}

void SlotAllocator::RemoveElementArray(void** storage) noexcept
{
    for (size_t i = 0; i < m_ElementArrays.size(); ++i)
    {
        if (m_ElementArrays[i].storage != storage)
            continue;
        FreeWithLabel(*storage, kMemDefault);
        *storage = nullptr;
        m_ElementArrays[i] = m_ElementArrays[m_ElementArrays.size() - 1];
        m_ElementArrays.pop_back();
        return;
    }
}

void SlotAllocator::FillInvalid(uint32_t* storage, size_t count) noexcept
{
    for (size_t i = 0; i < count; ++i)
        storage[i] = 0xFFFFFFFFu;
}

void SlotAllocator::Grow() noexcept
{
    const uint32_t oldCapacity = m_Capacity;
    m_Capacity = m_Capacity == 0 ? 1 : m_Capacity * 2;
    const size_t oldWords = WordCount(oldCapacity);
    const size_t newWords = WordCount(m_Capacity);
    if (newWords != oldWords)
    {
        for (BitArrayRecord& record : m_BitArrays)
        {
            *record.storage = static_cast<uint32_t*>(Resize(*record.storage, oldWords * 4, newWords * 4));
            memset(*record.storage + oldWords, 0, (newWords - oldWords) * 4);
        }
    }
    for (ElementArrayRecord& record : m_ElementArrays)
        *record.storage =
            Resize(*record.storage, oldCapacity * record.elementSize, m_Capacity * record.elementSize);
}

uint32_t SlotAllocator::Allocate() noexcept
{
    uint32_t slot;
    if (m_FreeSlots.size() != 0)
    {
        slot = m_FreeSlots[m_FreeSlots.size() - 1];
        m_FreeSlots.pop_back();
    }
    else
    {
        if (m_Count == m_Capacity)
            Grow();
        slot = m_Count++;
    }
    for (BitArrayRecord& record : m_BitArrays)
    {
        if (record.initialValue)
        {
            SetBit(*record.storage, slot);
            ++*record.setBitCount;
        }
        else
        {
            ClearBit(*record.storage, slot);
        }
    }
    for (ElementArrayRecord& record : m_ElementArrays)
        memcpy(static_cast<char*>(*record.storage) + slot * record.elementSize, record.newValue,
               record.elementSize);
    return slot;
}

void SlotAllocator::Free(uint32_t slot) noexcept
{
    if (slot >= m_Count)
        return;
    for (BitArrayRecord& record : m_BitArrays)
    {
        if (ClearBit(*record.storage, slot))
            --*record.setBitCount;
    }
    for (ElementArrayRecord& record : m_ElementArrays)
        memcpy(static_cast<char*>(*record.storage) + slot * record.elementSize, record.releasedValue,
               record.elementSize);
    m_FreeSlots.push_back(slot);
}

CountedSlotBitArray::CountedSlotBitArray(SlotAllocator& allocator, bool initialValue) noexcept
    : m_Allocator(allocator), m_Words(nullptr), m_SetBitCount(0)
{
    m_Allocator.AddBitArray(SlotAllocator::BitArrayRecord{&m_Words, &m_SetBitCount, initialValue});
}

SlotBitArray::SlotBitArray(SlotAllocator& allocator, bool initialValue) noexcept
    : m_Allocator(allocator), m_Words(nullptr)
{
    m_Allocator.AddBitArray(
        SlotAllocator::BitArrayRecord{&m_Words, allocator.GetScratchCounter(), initialValue});
}
