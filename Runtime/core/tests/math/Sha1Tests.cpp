#include <gtest/gtest.h>

#include <string>

#include "Runtime/core/utilities/Sha1.h"

namespace
{
TEST(Sha1, DigestsOfKnownInputsAreFortyLowercaseHexCharacters)
{
    struct Case
    {
        std::string input;
        const char* digest;
    };
    const Case cases[] = {
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {std::string("\0\xff\x80", 3), "e4bc8a01806054986edd720593bc12f760eca5b9"},
    };
    for (const Case& c : cases)
    {
        const core::string hex = ComputeSHA1HexString(c.input.data(), c.input.size());
        ASSERT_EQ(hex.size(), 40u);
        EXPECT_EQ(hex.get_memory_label(), kMemString);
        EXPECT_STREQ(hex.c_str(), c.digest) << c.input;
        for (char ch : std::string(hex.c_str(), hex.size()))
            EXPECT_TRUE((ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f')) << hex.c_str();
    }
}

TEST(Sha1, MillionRepetitionsOfAMatchTheStandardVector)
{
    const std::string input(1000000, 'a');
    EXPECT_STREQ(ComputeSHA1HexString(input.data(), input.size()).c_str(),
                 "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
}
} // namespace
