#pragma once
// A bit set whose size is fixed at run time, in 32-bit words under a memory label.
#include <cstddef>
#include <cstdint>

#include "Runtime/core/memory/MemLabels.h"

class DynamicBitset
{
public:
    explicit DynamicBitset(MemLabelIdentifier label) noexcept : m_Label(label) {}
    ~DynamicBitset() noexcept { resize(0, false); }
    DynamicBitset(const DynamicBitset&) = delete;
    DynamicBitset& operator=(const DynamicBitset&) = delete;

    // Keeps the old bits, gives new bits `value` and clears the unused bits of the last word.
    void resize(size_t bitCount, bool value) noexcept;
    size_t size() const noexcept { return m_BitCount; }
    bool test(size_t bit) const noexcept { return (m_Words[bit / 32] & (1u << (bit % 32))) != 0; }
    void set(size_t bit, bool value) noexcept
    {
        if (value)
            m_Words[bit / 32] |= 1u << (bit % 32);
        else
            m_Words[bit / 32] &= ~(1u << (bit % 32));
    }

private:
    MemLabelIdentifier m_Label;
    uint32_t* m_Words = nullptr;
    size_t m_BitCount = 0;
    size_t m_WordCount = 0;
};
