#pragma once
// A set of shader keywords: 256 bits, bit i for keyword index i of the keyword registry. Plain
// data, compared and hashed as its 32 bytes.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

struct ShaderKeywordSet
{
    uint64_t words[4] = {}; // 4 x 8 bytes

    void Enable(int index) noexcept
    {
        if (index >= 0 && index < 256)
            words[index >> 6] |= uint64_t(1) << (index & 63);
    }
    void Disable(int index) noexcept
    {
        if (index >= 0 && index < 256)
            words[index >> 6] &= ~(uint64_t(1) << (index & 63));
    }
    bool IsEnabled(int index) const noexcept
    {
        return index >= 0 && index < 256 && (words[index >> 6] >> (index & 63)) & 1;
    }
    bool IsAllOnes() const noexcept { return (words[0] & words[1] & words[2] & words[3]) == ~uint64_t(0); }
    static ShaderKeywordSet AllOnes() noexcept
    {
        ShaderKeywordSet set;
        for (uint64_t& word : set.words)
            word = ~uint64_t(0);
        return set;
    }
    bool operator==(const ShaderKeywordSet& other) const noexcept
    {
        return std::memcmp(words, other.words, sizeof(words)) == 0;
    }
    bool operator!=(const ShaderKeywordSet& other) const noexcept { return !(*this == other); }

    // The registry names of the set bits, sorted in ascending byte order.
    static void GetNames(const ShaderKeywordSet& set, std::vector<std::string>& names) noexcept;
};
static_assert(sizeof(ShaderKeywordSet) == 32, "a keyword set is 256 bits");
