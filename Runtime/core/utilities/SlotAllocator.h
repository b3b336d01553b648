#pragma once
// Hands out slot indices for a structure of arrays. Users register bit arrays and element arrays;
// the allocator grows all of them together (doubling) and resets a slot's bits and elements when
// the slot is taken or given back.
//
// Not thread-safe: it belongs to one owner thread or is used under the owner's lock. The arrays
// it manages are reached through the storage pointers their owners registered, which it updates
// when it reallocates.
#include <cstddef>
#include <cstdint>

#include "Runtime/core/containers/dynamic_array.h"

class SlotAllocator
{
public:
    struct BitArrayRecord
    {
        uint32_t** storage;    // where the word storage pointer lives
        uint32_t* setBitCount; // the owner's counter, or the allocator's scratch counter
        bool initialValue;     // bit value of a newly taken slot
    };
    struct ElementArrayRecord
    {
        size_t elementSize;
        void** storage;            // where the storage pointer lives
        const void* newValue;      // written into a newly taken slot
        const void* releasedValue; // written into a released slot
    };

    SlotAllocator() noexcept;
    // Frees the storage of arrays still registered.
    ~SlotAllocator() noexcept;
    SlotAllocator(const SlotAllocator&) = delete;
    SlotAllocator& operator=(const SlotAllocator&) = delete;

    // A registered array gets storage for the current capacity at once (bits clear, elements set
    // to the released value).
    void AddBitArray(const BitArrayRecord& record) noexcept;
    void RemoveBitArray(uint32_t** storage) noexcept;
    void AddElementArray(size_t elementSize, void** storage, const void* newValue,
                         const void* releasedValue) noexcept;
    void RemoveElementArray(void** storage) noexcept;
    static void FillInvalid(uint32_t* storage, size_t count) noexcept;

    uint32_t Allocate() noexcept;
    void Free(uint32_t index) noexcept;

    uint32_t GetCapacity() const noexcept { return m_Capacity; }
    uint32_t GetCount() const noexcept { return m_Count; }
    uint32_t* GetScratchCounter() noexcept { return &m_ScratchCounter; }

private:
    static size_t WordCount(uint32_t capacity) noexcept { return (capacity + 31) / 32; }
    void Grow() noexcept;

    uint32_t m_Capacity;
    uint32_t m_Count;          // slots ever handed out
    uint32_t m_ScratchCounter; // counter of bit arrays that do not count
    dynamic_array<uint32_t> m_FreeSlots;
    dynamic_array<BitArrayRecord> m_BitArrays;
    dynamic_array<ElementArrayRecord> m_ElementArrays;
};

// A bit per slot that counts how many bits are set.
class CountedSlotBitArray
{
public:
    CountedSlotBitArray(SlotAllocator& allocator, bool initialValue) noexcept;
    ~CountedSlotBitArray() noexcept { m_Allocator.RemoveBitArray(&m_Words); }
    CountedSlotBitArray(const CountedSlotBitArray&) = delete;
    CountedSlotBitArray& operator=(const CountedSlotBitArray&) = delete;

    bool Test(uint32_t slot) const noexcept { return (m_Words[slot >> 5] >> (slot & 31)) & 1u; }
    uint32_t GetSetBitCount() const noexcept { return m_SetBitCount; }

private:
    SlotAllocator& m_Allocator;
    uint32_t* m_Words;
    uint32_t m_SetBitCount;
};

// A bit per slot, not counted.
class SlotBitArray
{
public:
    SlotBitArray(SlotAllocator& allocator, bool initialValue) noexcept;
    ~SlotBitArray() noexcept { m_Allocator.RemoveBitArray(&m_Words); }
    SlotBitArray(const SlotBitArray&) = delete;
    SlotBitArray& operator=(const SlotBitArray&) = delete;

    bool Test(uint32_t slot) const noexcept { return (m_Words[slot >> 5] >> (slot & 31)) & 1u; }

private:
    SlotAllocator& m_Allocator;
    uint32_t* m_Words;
};
