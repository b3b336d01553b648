#include <gtest/gtest.h>
#include <string>

#include "Classes/UI/Keyboard.h"

TEST(EmojiFilter, RefusesEmojiByTheirFirstUnitsAndKeycaps)
{
    struct Case
    {
        std::u16string text;
        bool refused;
    };
    const Case cases[] = {
        {u"\u2764", true},        {u"\u2765", false},        {u"1\uFE0F\u20E3", false},
        {u"1\u20E3", true},       {u"\U0001F600", true},     {u"\U0001FA70", false},
        {u"\U0001D000", true},    {u"\U0001F9FF", true},     {u"\U0001CFFF", false},
        {u"\u00A9", true},        {u"\u00AA", false},        {u"\u2194", true},
        {u"\u2199", true},        {u"\u219A", false},        {u"\u3299", true},
        {u"\uD55C\uAE00", false}, {u"abc \u2600 def", true}, {u"plain text", false},
        {u"\u2601", true},        {u"\u2605", false},        {u"", false},
        {u"\xD83D", false}, // a high surrogate with nothing after it
    };
    for (const Case& c : cases)
        EXPECT_EQ(ContainsEmoji(c.text), c.refused) << host::Utf16ToUtf8(c.text);
}
