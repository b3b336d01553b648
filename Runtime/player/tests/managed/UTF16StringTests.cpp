#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "Platform/morlat/MorlatApi.h"
#include "Runtime/player/UTF16String.h"

namespace
{
std::u16string Units(const UTF16String& s)
{
    return std::u16string(s.text, static_cast<size_t>(s.length));
}
} // namespace

TEST(UTF16String, ConvertsUTF8IntoOwnedAlignedMemory)
{
    const UTF16String text("Gr\xC3\xBC\xC3\x9F \xF0\x9F\x98\x80", kMemTest);
    EXPECT_EQ(Units(text), u"Gr\u00FC\u00DF \U0001F600");
    EXPECT_TRUE(text.owns);
    EXPECT_EQ(text.label, kMemTest);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(text.text) % 16, 0u);
}

TEST(UTF16String, EmptyTextOwnsNothing)
{
    for (const char* empty : {"", static_cast<const char*>(nullptr)})
    {
        const UTF16String text(empty, kMemTest);
        EXPECT_EQ(text.text, nullptr);
        EXPECT_EQ(text.length, 0);
        EXPECT_FALSE(text.owns);
    }
}

TEST(UTF16String, MalformedUTF8GivesEmptyText)
{
    const UTF16String text("ab\x80", kMemTest);
    EXPECT_EQ(text.length, 0);
}

TEST(UTF16String, CopiesAreIndependentAndOwned)
{
    UTF16String source("first", kMemTest);
    UTF16String copy(source, kMemUTF16String);
    EXPECT_TRUE(copy.owns);
    EXPECT_NE(copy.text, source.text);
    EXPECT_EQ(Units(copy), u"first");

    const UTF16String other("second", kMemTest);
    source.Assign(other);
    EXPECT_EQ(Units(source), u"second");
    EXPECT_EQ(Units(copy), u"first");

    source.Assign(source); // assigning itself keeps the text
    EXPECT_EQ(Units(source), u"second");

    const UTF16String empty("", kMemTest);
    source.Assign(empty);
    EXPECT_EQ(source.text, nullptr);
    EXPECT_FALSE(source.owns);
}

TEST(UTF16String, ManagedStringIsReferencedNotCopied)
{
    MorlatString* managed = morlat_string_new_wrapper("managed \xE2\x82\xAC");
    UTF16String text("owned before", kMemTest);
    text.AssignManagedString(managed);
    EXPECT_EQ(text.text, morlat_string_chars(managed));
    EXPECT_EQ(Units(text), u"managed \u20AC");
    EXPECT_FALSE(text.owns);

    // Copying a referenced text makes an owned copy.
    UTF16String copy(text, kMemTest);
    EXPECT_TRUE(copy.owns);
    EXPECT_NE(copy.text, text.text);
    EXPECT_EQ(Units(copy), u"managed \u20AC");
}

TEST(UTF16String, EmptyOrNullManagedStringGivesEmptyText)
{
    for (MorlatString* managed : {morlat_string_new_wrapper(""), static_cast<MorlatString*>(nullptr)})
    {
        UTF16String text("owned before", kMemTest);
        text.AssignManagedString(managed);
        EXPECT_EQ(text.text, nullptr);
        EXPECT_EQ(text.length, 0);
        EXPECT_FALSE(text.owns);
    }
}
