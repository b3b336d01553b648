#include "Runtime/objects/DynamicBitset.h"

#include <cstring>

#include "Runtime/core/memory/MemoryMacros.h"

void DynamicBitset::resize(size_t bitCount, bool value) noexcept
{
    if (bitCount == 0)
    {
        if (m_Words != nullptr)
            VEMRO_FREE(m_Label, m_Words);
        m_Words = nullptr;
        m_BitCount = m_WordCount = 0;
        return;
    }
    const size_t wordCount = (bitCount + 31) / 32;
    uint32_t* words = static_cast<uint32_t*>(VEMRO_MALLOC(m_Label, wordCount * sizeof(uint32_t)));
    std::memset(words, value ? 0xff : 0, wordCount * sizeof(uint32_t));
    const size_t keep = m_BitCount < bitCount ? m_BitCount : bitCount;
    for (size_t bit = 0; bit < keep; ++bit)
        if (test(bit))
            words[bit / 32] |= 1u << (bit % 32);
        else
            words[bit / 32] &= ~(1u << (bit % 32));
    if (bitCount % 32 != 0)
        words[wordCount - 1] &= (1u << (bitCount % 32)) - 1u;
    if (m_Words != nullptr)
        VEMRO_FREE(m_Label, m_Words);
    m_Words = words;
    m_BitCount = bitCount;
    m_WordCount = wordCount;
}
