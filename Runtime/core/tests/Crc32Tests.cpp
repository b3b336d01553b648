#include "Runtime/core/utilities/Crc32.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
uint32_t Crc32Of(const std::string& text)
{
    return Crc32End(Crc32Update(Crc32Begin(), text.data(), text.size()));
}
} // namespace

TEST(Crc32, MatchesStandardCheckValues)
{
    struct Case
    {
        const char* text;
        uint32_t crc;
    };
    const Case cases[] = {
        {"123456789", 0xCBF43926u},
        {"", 0x00000000u},
        {"a", 0xE8B7BE43u},
        {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Crc32Of(c.text), c.crc) << '"' << c.text << '"';
}

TEST(Crc32, HighBytesAndZeroBytesCountLikeAnyOther)
{
    const unsigned char bytes[] = {0x00, 0xFF, 0x80, 0x00};
    EXPECT_EQ(Crc32End(Crc32Update(Crc32Begin(), bytes, sizeof(bytes))), 0xA45F73BAu);
    // Leading zero bytes change the checksum because the register starts at all ones.
    const unsigned char zero = 0;
    EXPECT_NE(Crc32End(Crc32Update(Crc32Begin(), &zero, 1)), Crc32End(Crc32Begin()));
}

TEST(Crc32, FeedingInPiecesGivesTheSameChecksum)
{
    const std::string text = "The quick brown fox jumps over the lazy dog";
    for (size_t split = 0; split <= text.size(); ++split)
    {
        uint32_t crc = Crc32Begin();
        crc = Crc32Update(crc, text.data(), split);
        crc = Crc32Update(crc, text.data() + split, text.size() - split);
        EXPECT_EQ(Crc32End(crc), 0x414FA339u) << "split at " << split;
    }
}
