#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "Runtime/serialize/TransferConversions.h"
#include "TestSupport/JsonRoundTrip.h"
#include "TestSupport/LogCapture.h"

namespace
{
struct ParseCase
{
    const char* label;
    std::string text;
    const char* error;
};

TEST(JsonReaderTest, RejectsTextThatIsNotOneObjectWithTheDependencysErrorTexts)
{
    const ParseCase cases[] = {
        {"array root", "[]", "JSON must represent an object type."},
        {"number root", "5", "JSON must represent an object type."},
        {"lone brace", "{", "JSON parse error: Missing a name for object member."},
        {"trailing character", "{}x", "JSON parse error: The document root must not follow by other values."},
        {"empty buffer", "", "JSON parse error: The document is empty."},
        {"raw control character", "{\"a\":\"x\x01y\"}",
         "JSON parse error: Invalid escape character in string."},
        {"unterminated string", "{\"a\":\"abc",
         "JSON parse error: Missing a closing quotation mark in string."},
        {"trailing comma", "{\"a\":1,}", "JSON parse error: Missing a name for object member."},
        {"bad hex escape", "{\"a\":\"\\u12G4\"}",
         "JSON parse error: Incorrect hex digit after \\u escape in string."},
        {"lone high surrogate", "{\"a\":\"\\uD800x\"}",
         "JSON parse error: The surrogate pair in string is invalid."},
        {"number beyond double", "{\"a\":1e400}", "JSON parse error: Number too big to be stored in double."},
        {"comment", "{/* no */}", "JSON parse error: Missing a name for object member."},
    };
    for (const ParseCase& c : cases)
    {
        JsonField<int32_t> field;
        EXPECT_EQ(ReadJson(c.text, field), c.error) << c.label;
    }
}

TEST(JsonReaderTest, DeepNestingIsAParseErrorOrAReadNotACrash)
{
    JsonField<int32_t> field;
    const std::string unclosed(100000, '[');
    EXPECT_EQ(ReadJson(unclosed, field).rfind("JSON parse error: ", 0), 0u);

    // Balanced, the same depth parses; the field beside it still reads.
    const std::string balanced =
        "{\"deep\":" + std::string(100000, '[') + std::string(100000, ']') + ",\"v\":3}";
    EXPECT_EQ(ReadJson(balanced, field), "");
    EXPECT_EQ(field.v, 3);
}

struct IntCase
{
    const char* member;
    int32_t expected;
};

TEST(JsonReaderTest, IntFieldConvertsWhateverValueItFinds)
{
    const IntCase cases[] = {
        {"42", 42},       {"-7", -7},     {"null", 0}, {"\"12abc\"", 12},
        {"\"  -5\"", -5}, {"\"abc\"", 0}, {"true", 0}, {"{}", 0},
        {"[1]", 0},       {"-2.5", 0},    {"2.9", 2},  {"3000000000", -1294967296},
        {"1e20", -1},     {"NaN", 0},
    };
    for (const IntCase& c : cases)
    {
        JsonField<int32_t> field;
        field.v = 99;
        ASSERT_EQ(ReadJson(std::string("{\"v\":") + c.member + "}", field), "") << c.member;
        EXPECT_EQ(field.v, c.expected) << c.member;
    }
}

TEST(JsonReaderTest, MissingMemberKeepsTheFieldAndRepeatedMemberReadsItsFirstValue)
{
    JsonField<int32_t> field;
    field.v = 7;
    ASSERT_EQ(ReadJson("{\"other\":1}", field), "");
    EXPECT_EQ(field.v, 7);
    ASSERT_EQ(ReadJson("{\"v\":1,\"v\":2}", field), "");
    EXPECT_EQ(field.v, 1);
}

TEST(JsonReaderTest, NarrowIntegerFieldsKeepTheLowBits)
{
    JsonField<uint8_t> byte;
    ASSERT_EQ(ReadJson("{\"v\":300}", byte), "");
    EXPECT_EQ(byte.v, 44);
    ASSERT_EQ(ReadJson("{\"v\":\"513\"}", byte), "");
    EXPECT_EQ(byte.v, 1);

    JsonField<int16_t> shortField;
    ASSERT_EQ(ReadJson("{\"v\":-70000}", shortField), "");
    EXPECT_EQ(shortField.v, int16_t(-70000 & 0xFFFF));

    JsonField<uint32_t> unsignedField;
    ASSERT_EQ(ReadJson("{\"v\":-1}", unsignedField), "");
    EXPECT_EQ(unsignedField.v, 0u);
    ASSERT_EQ(ReadJson("{\"v\":5e9}", unsignedField), "");
    EXPECT_EQ(unsignedField.v, 4294967295u);
}

TEST(JsonReaderTest, BooleanLiteralsFillAByteOnlyUnderTheOnOffFlag)
{
    JsonField<uint8_t> plain;
    plain.v = 9;
    ASSERT_EQ(ReadJson("{\"v\":true}", plain), "");
    EXPECT_EQ(plain.v, 0);

    JsonField<uint8_t> onOff;
    onOff.metaFlags = kOnOffValue;
    ASSERT_EQ(ReadJson("{\"v\":true}", onOff), "");
    EXPECT_EQ(onOff.v, 1);
    ASSERT_EQ(ReadJson("{\"v\":2}", onOff), "");
    EXPECT_EQ(onOff.v, 2);

    // Elements inherit the array's flags.
    JsonField<dynamic_array<uint8_t>> flags;
    flags.metaFlags = kOnOffValue;
    ASSERT_EQ(ReadJson("{\"v\":[true,false,true]}", flags), "");
    ASSERT_EQ(flags.v.size(), 3u);
    EXPECT_EQ(flags.v[0], 1);
    EXPECT_EQ(flags.v[1], 0);
    EXPECT_EQ(flags.v[2], 1);

    JsonField<bool> boolean;
    ASSERT_EQ(ReadJson("{\"v\":\"TRUE\"}", boolean), "");
    EXPECT_TRUE(boolean.v);
    ASSERT_EQ(ReadJson("{\"v\":0.0}", boolean), "");
    EXPECT_FALSE(boolean.v);
}

TEST(JsonReaderTest, FloatFieldsReadNumbersLiteralsAndShortDecimalText)
{
    JsonField<float> field;
    ASSERT_EQ(ReadJson("{\"v\":\"1.5e3\"}", field), "");
    EXPECT_EQ(field.v, 1.5f);
    ASSERT_EQ(ReadJson("{\"v\":NaN}", field), "");
    EXPECT_TRUE(std::isnan(field.v));
    ASSERT_EQ(ReadJson("{\"v\":-Infinity}", field), "");
    EXPECT_EQ(field.v, -INFINITY);
    ASSERT_EQ(ReadJson("{\"v\":0.10000000149011612}", field), "");
    EXPECT_EQ(field.v, 0.1f);
    ASSERT_EQ(ReadJson("{\"v\":false}", field), "");
    EXPECT_EQ(field.v, 0.0f);

    JsonField<double> wide;
    ASSERT_EQ(ReadJson("{\"v\":0.1}", wide), "");
    EXPECT_EQ(wide.v, 0.1);
    ASSERT_EQ(ReadJson("{\"v\":\"0.5\"}", wide), "");
    EXPECT_EQ(wide.v, 0.5);
}

TEST(JsonReaderTest, StringFieldsTakeTheTextOfAnyScalar)
{
    const std::pair<const char*, const char*> cases[] = {
        {"12", "12"},
        {"-3", "-3"},
        {"3000000000", "3000000000"},
        {"-3000000000", "-3000000000"},
        {"18446744073709551615", "18446744073709551615"},
        {"1.5", "1.500000"},
        {"true", "true"},
        {"null", ""},
        {"{\"a\":1}", ""},
        {"\"caf\xC3\xA9\"", "caf\xC3\xA9"},
        {"\"a\\u0000b\"", "a"},
    };
    for (const auto& [member, expected] : cases)
    {
        JsonField<core::string> field;
        field.v = "before";
        ASSERT_EQ(ReadJson(std::string("{\"v\":") + member + "}", field), "") << member;
        EXPECT_STREQ(field.v.c_str(), expected) << member;
    }
}

TEST(JsonReaderTest, SixtyFourBitFieldsReadIntegersAndHexTextUnderItsFlag)
{
    JsonField<int64_t> field;
    ASSERT_EQ(ReadJson("{\"v\":-9000000000}", field), "");
    EXPECT_EQ(field.v, -9000000000ll);
    ASSERT_EQ(ReadJson("{\"v\":\"77\"}", field), "");
    EXPECT_EQ(field.v, 77);

    JsonField<uint64_t> unsignedField;
    ASSERT_EQ(ReadJson("{\"v\":18446744073709551615}", unsignedField), "");
    EXPECT_EQ(unsignedField.v, 18446744073709551615ull);

    field.metaFlags = kJsonHex64;
    ASSERT_EQ(ReadJson("{\"v\":\"0201000000000000\"}", field), "");
    EXPECT_EQ(field.v, 258);
    ASSERT_EQ(ReadJson("{\"v\":\"FFffFFffFFffFFff\"}", field), "");
    EXPECT_EQ(field.v, -1);
}

TEST(JsonReaderTest, WrongKindOfCompositeIsQuietButWrongKindOfArrayIsLogged)
{
    LogCapture log;
    JsonField<Vector3f> vector;
    vector.v = Vector3f(1, 2, 3);
    ASSERT_EQ(ReadJson("{\"v\":5}", vector), "");
    EXPECT_EQ(vector.v, Vector3f(1, 2, 3));
    EXPECT_EQ(log.Take(), "");

    JsonField<dynamic_array<int32_t>> array;
    array.v.push_back(4);
    ASSERT_EQ(ReadJson("{\"v\":5}", array), "");
    ASSERT_EQ(array.v.size(), 1u);
    EXPECT_EQ(array.v[0], 4);
    EXPECT_NE(log.Take().find("Unexpected node type."), std::string::npos);

    ASSERT_EQ(ReadJson("{\"v\":null}", array), "");
    EXPECT_TRUE(array.v.empty());
}

TEST(JsonReaderTest, PartialCompositeKeepsTheComponentsItLacks)
{
    JsonField<Vector3f> vector;
    vector.v = Vector3f(1, 2, 3);
    ASSERT_EQ(ReadJson("{\"v\":{\"y\":7}}", vector), "");
    EXPECT_EQ(vector.v, Vector3f(1, 7, 3));
}

TEST(JsonReaderTest, LayerMaskOfTheFirstVersionWidensBitFive)
{
    const std::pair<const char*, uint32_t> cases[] = {
        {"{\"m_Bits\":32}", 0xFFFF0020u},
        {"{\"serializedVersion\":\"1\",\"m_Bits\":33}", 0xFFFF0021u},
        {"{\"serializedVersion\":\"2\",\"m_Bits\":32}", 32u},
        {"{\"serializedVersion\":2,\"m_Bits\":32}", 32u},
        {"{\"m_Bits\":16}", 16u},
    };
    for (const auto& [member, expected] : cases)
    {
        JsonField<BitField> mask;
        ASSERT_EQ(ReadJson(std::string("{\"v\":") + member + "}", mask), "") << member;
        EXPECT_EQ(mask.v.m_Bits, expected) << member;
    }
}

TEST(JsonReaderTest, ArrayElementsShareTheVersionTheFirstElementGave)
{
    JsonField<dynamic_array<BitField>> masks;
    ASSERT_EQ(ReadJson("{\"v\":[{\"m_Bits\":32},{\"serializedVersion\":\"2\",\"m_Bits\":32}]}", masks), "");
    ASSERT_EQ(masks.v.size(), 2u);
    EXPECT_EQ(masks.v[0].m_Bits, 0xFFFF0020u);
    EXPECT_EQ(masks.v[1].m_Bits, 0xFFFF0020u);
}

TEST(JsonReaderTest, GradientRepairsMissingKeysAndScalesByteKeysOfTheFirstVersion)
{
    JsonField<Gradient> gradient;
    ASSERT_EQ(
        ReadJson("{\"v\":{\"serializedVersion\":\"2\",\"key0\":{\"r\":0.25,\"g\":0.5,\"b\":0.75,\"a\":1},"
                 "\"m_NumColorKeys\":1,\"m_NumAlphaKeys\":1}}",
                 gradient),
        "");
    EXPECT_EQ(gradient.v.m_NumColorKeys, 2);
    EXPECT_EQ(gradient.v.m_Keys[1].r, 0.25f);
    EXPECT_EQ(gradient.v.m_Keys[1].g, 0.5f);
    EXPECT_EQ(gradient.v.m_Keys[1].b, 0.75f);
    EXPECT_EQ(gradient.v.m_ColorTimes[0], 0);
    EXPECT_EQ(gradient.v.m_ColorTimes[1], 65535);
    EXPECT_EQ(gradient.v.m_NumAlphaKeys, 2);
    EXPECT_EQ(gradient.v.m_AlphaTimes[1], 65535);

    JsonField<Gradient> bytes;
    ASSERT_EQ(ReadJson("{\"v\":{\"key0\":{\"r\":255,\"g\":0,\"b\":51,\"a\":255}}}", bytes), "");
    EXPECT_EQ(bytes.v.m_Keys[0], ColorRGBAf(1.0f, 0.0f, 0.2f, 1.0f));

    JsonField<Gradient> floats;
    ASSERT_EQ(
        ReadJson("{\"v\":{\"serializedVersion\":2,\"key0\":{\"r\":255,\"g\":0,\"b\":0,\"a\":255}}}", floats),
        "");
    EXPECT_EQ(floats.v.m_Keys[0], ColorRGBAf(255.0f, 0.0f, 0.0f, 255.0f));
}

TEST(JsonReaderTest, ObjectReferenceTakesTheInstanceIdentifierFromTheFileIdentifier)
{
    JsonField<PPtr<Object>> pointer;
    pointer.v.SetInstanceID(-8);
    ASSERT_EQ(ReadJson("{\"v\":{\"m_FileID\":-4,\"m_PathID\":99}}", pointer), "");
    EXPECT_EQ(pointer.v.GetInstanceID(), -4);
    ASSERT_EQ(ReadJson("{\"v\":{}}", pointer), "");
    EXPECT_EQ(pointer.v.GetInstanceID(), 0);
}

// A composite that renamed a member: text with the former name still fills it.
struct RenamedMember
{
    int32_t speed = 0;
    static const char* GetTypeString() { return "JsonRenameSample"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(speed, "m_Speed");
    }
};

TEST(JsonReaderTest, FormerMemberNamesAreFoundThroughTheRenameTable)
{
    RegisterAllowNameConversion("JsonRenameSample", "m_Velocity", "m_Speed");
    JsonField<RenamedMember> field;
    ASSERT_EQ(ReadJson("{\"v\":{\"m_Velocity\":12}}", field), "");
    EXPECT_EQ(field.v.speed, 12);
    ASSERT_EQ(ReadJson("{\"v\":{\"m_Velocity\":12,\"m_Speed\":3}}", field), "");
    EXPECT_EQ(field.v.speed, 3);
}

// Enough members that lookups by name go through the reader's name index.
struct ManyFields
{
    static constexpr int kCount = 40;
    int32_t values[kCount] = {};
    static const char* GetTypeString() { return "JsonManyFields"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        char name[8];
        for (int i = 0; i < kCount; ++i)
        {
            std::snprintf(name, sizeof(name), "f%d", i);
            transfer.Transfer(values[i], name);
        }
    }
};

// Members in reverse order, f7 twice (its first value wins) and f3 missing.
std::string ManyFieldsText(int base)
{
    std::string text = "{";
    for (int i = ManyFields::kCount - 1; i >= 0; --i)
    {
        if (i == 3)
            continue;
        text += "\"f" + std::to_string(i) + "\":" + std::to_string(base + i) + ",";
        if (i == 7)
            text += "\"f7\":-1,";
    }
    text.back() = '}';
    return text;
}

TEST(JsonReaderTest, LargeObjectsFindEachMembersFirstOccurrenceInAnyOrder)
{
    JsonField<dynamic_array<ManyFields>> objects;
    std::string text = "{\"v\":[";
    for (int element = 0; element < 6; ++element)
        text += (element > 0 ? "," : "") + ManyFieldsText(element * 100);
    text += "]}";
    ASSERT_EQ(ReadJson(text, objects), "");
    ASSERT_EQ(objects.v.size(), 6u);
    for (int element = 0; element < 6; ++element)
        for (int i = 0; i < ManyFields::kCount; ++i)
            EXPECT_EQ(objects.v[element].values[i], i == 3 ? 0 : element * 100 + i) << element << " f" << i;

    RegisterAllowNameConversion("JsonManyFields", "old39", "f39");
    JsonField<ManyFields> renamed;
    std::string withFormer = ManyFieldsText(0);
    withFormer.replace(withFormer.find("\"f39\""), 5, "\"old39\"");
    ASSERT_EQ(ReadJson("{\"v\":" + withFormer + "}", renamed), "");
    EXPECT_EQ(renamed.v.values[39], 39);
}

TEST(JsonReaderTest, ExcludedMembersAreSkippedOnlyWhenAskedTo)
{
    JsonField<int32_t> field;
    field.metaFlags = kJsonExcluded;
    ASSERT_EQ(ReadJson("{\"v\":5}", field, kJsonSkipExcluded), "");
    EXPECT_EQ(field.v, 0);
    ASSERT_EQ(ReadJson("{\"v\":5}", field), "");
    EXPECT_EQ(field.v, 5);
}
} // namespace
