#include "Runtime/core/hash/CityHash.h"
#include "Runtime/core/hash/Hash128.h"
#include "Runtime/core/hash/SpookyV2.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// The messages of the reference file: byte k is (k * 31 + 7) mod 256.
std::vector<uint8_t> MakeMessage(size_t length)
{
    std::vector<uint8_t> message(length);
    for (size_t k = 0; k < length; ++k)
        message[k] = static_cast<uint8_t>((k * 31 + 7) % 256);
    return message;
}

std::filesystem::path ReferenceVectorsPath()
{
    return std::filesystem::path(VEMRO_SOURCE_DIR) / "Runtime/core/tests/data/hash-vectors.txt";
}

Hash128 Spooky(const void* data, size_t length, uint64_t seed1 = 0, uint64_t seed2 = 0)
{
    SpookyHash::Hash128(data, length, &seed1, &seed2);
    return Hash128(seed1, seed2);
}
} // namespace

// Every line of the reference file was produced by the published reference implementations; a line
// that cannot be read fails the test, so a damaged file cannot pass by being skipped.
TEST(Hash, MatchesEveryPublishedReferenceVector)
{
    std::ifstream file(ReferenceVectorsPath());
    ASSERT_TRUE(file.is_open()) << ReferenceVectorsPath();

    int spookyLines = 0;
    int cityLines = 0;
    std::string line;
    while (std::getline(file, line))
    {
        if (line.empty() || line[0] == '#')
            continue;
        SCOPED_TRACE(line);
        std::istringstream in(line);
        std::string kind;
        size_t length = 0;
        in >> kind >> std::dec >> length;
        const std::vector<uint8_t> message = MakeMessage(length);
        if (kind == "spooky128")
        {
            uint64_t seed1 = 0, seed2 = 0, expected1 = 0, expected2 = 0;
            in >> std::hex >> seed1 >> seed2 >> expected1 >> expected2;
            ASSERT_FALSE(in.fail()) << "unreadable line";
            EXPECT_EQ(Spooky(message.data(), length, seed1, seed2), Hash128(expected1, expected2));
            ++spookyLines;
        }
        else if (kind == "city64")
        {
            uint64_t expected = 0;
            in >> std::hex >> expected;
            ASSERT_FALSE(in.fail()) << "unreadable line";
            EXPECT_EQ(CityHash64(message.data(), length), expected);
            ++cityLines;
        }
        else
        {
            ADD_FAILURE() << "unknown kind of reference vector";
        }
    }
    EXPECT_GT(spookyLines, 0);
    EXPECT_GT(cityLines, 0);
}

TEST(Hash, MatchesPublishedResultsForShortText)
{
    EXPECT_EQ(Spooky("abc", 3), Hash128(0x8aab15f77537c967ULL, 0xc61367f8ca7811b0ULL));
    EXPECT_EQ(CityHash64("abc", 3), 0x24a5b3a074e7f369ULL);
}

// Callers pass buffers at any address (fields inside serialized data, text inside strings).
TEST(Hash, ResultDoesNotDependOnMessageAddress)
{
    for (size_t length : {0u, 3u, 12u, 15u, 31u, 63u, 64u, 191u, 192u, 193u, 300u})
    {
        SCOPED_TRACE(length);
        const std::vector<uint8_t> message = MakeMessage(length);
        const Hash128 spooky = Spooky(message.data(), length);
        const uint64_t city = CityHash64(message.data(), length);
        std::vector<uint8_t> shifted(length + 8);
        for (size_t offset = 1; offset < 8; ++offset)
        {
            if (length != 0)
                std::memcpy(shifted.data() + offset, message.data(), length);
            EXPECT_EQ(Spooky(shifted.data() + offset, length), spooky) << "offset " << offset;
            EXPECT_EQ(CityHash64(shifted.data() + offset, length), city) << "offset " << offset;
        }
    }
}

// Chaining feeds the first result in as the seeds of the second buffer; it is its own identifier, not a
// way to build the hash of the concatenation piecewise.
TEST(Hash, ChainingThroughSeedsDiffersFromHashingConcatenation)
{
    const std::vector<uint8_t> message = MakeMessage(300);
    for (size_t split : {10u, 100u, 200u})
    {
        SCOPED_TRACE(split);
        uint64_t h1 = 0, h2 = 0;
        SpookyHash::Hash128(message.data(), split, &h1, &h2);
        SpookyHash::Hash128(message.data() + split, message.size() - split, &h1, &h2);
        EXPECT_NE(Hash128(h1, h2), Spooky(message.data(), message.size()));
    }
}

TEST(Hash, Hash128EqualityComparesBothWords)
{
    EXPECT_EQ(Hash128(), Hash128(0, 0));
    EXPECT_EQ(Hash128(1, 2), Hash128(1, 2));
    EXPECT_NE(Hash128(1, 2), Hash128(1, 3));
    EXPECT_NE(Hash128(1, 2), Hash128(0, 2));
    EXPECT_NE(Hash128(1, 2), Hash128(2, 1));
}
