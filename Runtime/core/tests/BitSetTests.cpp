#include "Runtime/core/utilities/BitSet.h"

#include <gtest/gtest.h>

#include <array>

TEST(BitSet, WordCountRoundsUpToWholeWords)
{
    const std::pair<size_t, size_t> cases[] = {{0, 0}, {1, 1}, {31, 1}, {32, 1}, {33, 2}, {64, 2}, {65, 3}};
    for (const auto& [bits, words] : cases)
        EXPECT_EQ(BitSetWordCount(bits), words) << bits << " bits";
}

namespace
{
constexpr uint32_t kGuard = 0xA5A5A5A5u;

// Three words of storage and a guard word behind them: operations on a set of n bits must touch exactly
// BitSetWordCount(n) words.
struct BitSetStorage
{
    std::array<uint32_t, 4> words;
    explicit BitSetStorage(uint32_t fill) { words = {fill, fill, fill, kGuard}; }
};
} // namespace

TEST(BitSet, OperationsTouchOnlyTheWordsOfTheSet)
{
    for (size_t bits : {0u, 1u, 32u, 33u, 70u})
    {
        SCOPED_TRACE(bits);
        const size_t used = BitSetWordCount(bits);

        BitSetStorage cleared(0xFFFFFFFFu);
        BitSetClear(cleared.words.data(), bits);

        BitSetStorage source(0x12345678u);
        source.words[3] = 0x0BADF00Du;
        BitSetStorage copied(0xFFFFFFFFu);
        BitSetCopy(source.words.data(), bits, copied.words.data());

        for (size_t i = 0; i < 3; ++i)
        {
            EXPECT_EQ(cleared.words[i], i < used ? 0u : 0xFFFFFFFFu) << "word " << i;
            EXPECT_EQ(copied.words[i], i < used ? 0x12345678u : 0xFFFFFFFFu) << "word " << i;
        }
        EXPECT_EQ(cleared.words[3], kGuard);
        EXPECT_EQ(copied.words[3], kGuard);
    }
}

TEST(BitSet, RemoveClearsEveryBitSetInSource)
{
    // 40 bits: two words, the second only partly used; whole words are combined.
    const std::array<uint32_t, 3> source = {0x0000FFFFu, 0x80000001u, 0xFFFFFFFFu};
    std::array<uint32_t, 3> destination = {0x00FF00FFu, 0xFFFFFFFFu, 0x12345678u};
    BitSetRemove(source.data(), 40, destination.data());
    EXPECT_EQ(destination[0], 0x00FF0000u);
    EXPECT_EQ(destination[1], 0x7FFFFFFEu);
    EXPECT_EQ(destination[2], 0x12345678u); // beyond the set
}
