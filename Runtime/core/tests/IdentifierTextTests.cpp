#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Runtime/core/hash/Hash128ToString.h"
#include "Runtime/core/identifiers/GUID.h"

namespace
{
std::string Text(const core::string& s)
{
    return std::string(s.c_str(), s.size());
}
} // namespace

TEST(GUIDText, EachWordReadsFromItsLeastSignificantNibble)
{
    struct Case
    {
        uint32_t words[4];
        const char* text;
    };
    const Case cases[] = {
        {{0x00000001u, 0, 0, 0}, "10000000000000000000000000000000"},
        {{0x12345678u, 0, 0, 0}, "87654321000000000000000000000000"},
        {{0, 0, 0, 0xF0000000u}, "0000000000000000000000000000000f"},
        {{0xDEADBEEFu, 0x01234567u, 0x89ABCDEFu, 0xFFFFFFFFu}, "feebdaed76543210fedcba98ffffffff"},
    };
    for (const Case& c : cases)
    {
        GUID guid;
        std::memcpy(guid.data, c.words, sizeof(guid.data));
        EXPECT_EQ(Text(GUIDToString(guid)), c.text);
    }
}

TEST(GUIDText, CharsFormWritesThirtyTwoCharactersAndNoTerminator)
{
    GUID guid;
    guid.data[0] = 0xABCDEF01u;
    char buffer[34];
    std::memset(buffer, '#', sizeof(buffer));
    GUIDToChars(guid, buffer);
    EXPECT_EQ(std::string(buffer, 32), "10fedcba000000000000000000000000");
    EXPECT_EQ(buffer[32], '#');
    EXPECT_EQ(buffer[33], '#');
}

TEST(GUIDCreation, GivesDistinctNonZeroIdentifiers)
{
    GUID first, second;
    CreateGUID(&first);
    CreateGUID(&second);
    EXPECT_NE(first, GUID());
    EXPECT_NE(first, second);
    EXPECT_EQ(GUIDToString(first).size(), 32u);
}

TEST(Hash128Text, TwoLowerCaseDigitsPerByteInMemoryOrder)
{
    unsigned char bytes[16] = {0x01, 0xab};
    Hash128 hash;
    std::memcpy(&hash, bytes, sizeof(hash));
    EXPECT_EQ(Text(Hash128ToString(hash)), "01ab0000000000000000000000000000");

    for (int i = 0; i < 16; ++i)
        bytes[i] = static_cast<unsigned char>(0xF0 + i);
    std::memcpy(&hash, bytes, sizeof(hash));
    EXPECT_EQ(Text(Hash128ToString(hash)), "f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff");
}

TEST(Hash128Text, FourIntsAreStoredInOrderAsTheHashBytes)
{
    // The ints land in memory in native (little-endian) order, so each reads byte-reversed.
    EXPECT_EQ(Text(Hash128FromIntsToString(0x04030201u, 0x08070605u, 0x0C0B0A09u, 0x100F0E0Du)),
              "0102030405060708090a0b0c0d0e0f10");
    EXPECT_EQ(Text(Hash128FromIntsToString(0, 0, 0, 0)), std::string(32, '0'));
}
