#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "TestSupport/JsonRoundTrip.h"

namespace
{
struct Counted
{
    int32_t count = 1;
    dynamic_array<int32_t> items;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(count, "count");
        transfer.Transfer(items, "items");
    }
};

struct Empty
{
    template <class TransferFunction>
    void Transfer(TransferFunction&)
    {
    }
};

// A derived class's field named like a serialized field of its base.
struct Shadowing
{
    int32_t base = 1;
    int32_t derived = 2;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(base, "value");
        transfer.Transfer(derived, "value");
    }
};

TEST(JsonWriterTest, FloatsAreWidenedAndWrittenWithShortestDigits)
{
    const std::pair<float, const char*> floats[] = {
        {1.0f, "1.0"},
        {0.5f, "0.5"},
        {0.1f, "0.10000000149011612"},
        {-0.0f, "0.0"},
        {1e-7f, "1.0000000116860974e-7"},
        {250.0f, "250.0"},
        {-12.25f, "-12.25"},
        {std::numeric_limits<float>::quiet_NaN(), "NaN"},
        {std::numeric_limits<float>::infinity(), "Infinity"},
        {-std::numeric_limits<float>::infinity(), "-Infinity"},
    };
    for (const auto& [value, text] : floats)
    {
        JsonField<float> field;
        field.v = value;
        EXPECT_EQ(WriteJson(field), std::string("{\"v\":") + text + "}") << text;
    }

    const std::pair<double, const char*> doubles[] = {
        {1e21, "1e21"},
        {1e20, "100000000000000000000.0"},
        {0.00001, "0.00001"},
        {0.001234, "0.001234"},
        {1.5e-7, "1.5e-7"},
        {0.0, "0.0"},
        {-std::numeric_limits<double>::infinity(), "-Infinity"},
    };
    for (const auto& [value, text] : doubles)
    {
        JsonField<double> field;
        field.v = value;
        EXPECT_EQ(WriteJson(field), std::string("{\"v\":") + text + "}") << text;
    }
}

TEST(JsonWriterTest, PrettyTextIndentsByFourSpacesAndKeepsEmptyArraysOnOneLine)
{
    Counted value;
    EXPECT_EQ(WriteJson(value, 0, true), "{\n    \"count\": 1,\n    \"items\": []\n}");
    EXPECT_EQ(WriteJson(value), "{\"count\":1,\"items\":[]}");

    Empty empty;
    EXPECT_EQ(WriteJson(empty, 0, true), "{}");
}

TEST(JsonWriterTest, StringsEscapeOnlyQuotesBackslashesAndControlBytes)
{
    const std::pair<std::string, const char*> cases[] = {
        {"a\"b\tc\x01"
         "d\\",
         "\"a\\\"b\\tc\\u0001d\\\\\""},
        {std::string("cut\0here", 8), "\"cut\""},
        {"a/b \xED\x95\x9C \x7F", "\"a/b \xED\x95\x9C \x7F\""},
        {"\b\f\n\r\x1F", "\"\\b\\f\\n\\r\\u001F\""},
        {"", "\"\""},
    };
    for (const auto& [text, expected] : cases)
    {
        JsonField<core::string> field;
        field.v.assign(text.data(), text.size());
        EXPECT_EQ(WriteJson(field), std::string("{\"v\":") + expected + "}") << expected;
    }
}

TEST(JsonWriterTest, SixtyFourBitIntegersBecomeHexTextUnderTheirFlag)
{
    JsonField<int64_t> field;
    field.v = 258;
    EXPECT_EQ(WriteJson(field), "{\"v\":258}");
    field.metaFlags = kJsonHex64;
    EXPECT_EQ(WriteJson(field), "{\"v\":\"0201000000000000\"}");

    JsonField<int64_t> back;
    back.metaFlags = kJsonHex64;
    ASSERT_EQ(ReadJson(WriteJson(field), back), "");
    EXPECT_EQ(back.v, 258);
}

TEST(JsonWriterTest, BytesUnderTheOnOffFlagAreBooleansAndArraysPassTheFlagToElements)
{
    JsonField<dynamic_array<uint8_t>> flags;
    flags.v.push_back(1);
    flags.v.push_back(0);
    EXPECT_EQ(WriteJson(flags), "{\"v\":[1,0]}");
    flags.metaFlags = kOnOffValue;
    EXPECT_EQ(WriteJson(flags), "{\"v\":[true,false]}");

    JsonField<uint16_t> character;
    character.v = 'A';
    EXPECT_EQ(WriteJson(character), "{\"v\":65}");
}

TEST(JsonWriterTest, ObjectReferencesCarryTheInstanceIdentifier)
{
    JsonField<PPtr<Object>> pointer;
    EXPECT_EQ(WriteJson(pointer), "{\"v\":{\"m_FileID\":0,\"m_PathID\":0}}");
    pointer.v.SetInstanceID(-12);
    EXPECT_EQ(WriteJson(pointer), "{\"v\":{\"m_FileID\":-12,\"m_PathID\":0}}");
}

// File form: identifiers become (file, path) pairs through the installed conversion and back.
bool JsonToFileLocal(void*, int32_t instanceID, int32_t& fileID, int64_t& pathID)
{
    if (instanceID == 0)
        return false;
    fileID = 2;
    pathID = -int64_t(instanceID) * 1000;
    return true;
}
int32_t JsonFromFileLocal(void*, int32_t fileID, int64_t pathID)
{
    return fileID == 2 ? int32_t(-pathID / 1000) : 0;
}

TEST(JsonWriterTest, FileFormWritesReferencesAsFileAndPathIdentifiers)
{
    const PPtrConversion saved = GetDefaultPPtrConversion();
    SetDefaultPPtrConversion(PPtrConversion{&JsonToFileLocal, &JsonFromFileLocal, nullptr});
    JsonField<PPtr<Object>> pointer;
    pointer.v.SetInstanceID(-6);
    const std::string text = WriteJson(pointer, kFileForm);
    JsonField<PPtr<Object>> none;
    const std::string noneText = WriteJson(none, kFileForm);
    JsonField<PPtr<Object>> back;
    const std::string error = ReadJson(text, back, kFileForm);
    SetDefaultPPtrConversion(saved);

    EXPECT_EQ(text, "{\"v\":{\"m_FileID\":2,\"m_PathID\":6000}}");
    EXPECT_EQ(noneText, "{\"v\":{\"m_FileID\":0,\"m_PathID\":0}}");
    ASSERT_EQ(error, "");
    EXPECT_EQ(back.v.GetInstanceID(), -6);
}

TEST(JsonWriterTest, ExcludedFieldsAreLeftOutOnlyWhenAskedTo)
{
    JsonField<int32_t> field;
    field.metaFlags = kJsonExcluded;
    EXPECT_EQ(WriteJson(field, kJsonSkipExcluded), "{}");
    EXPECT_EQ(WriteJson(field), "{\"v\":0}");
}

TEST(JsonWriterTest, RepeatedNamesAreAllWrittenInVisitOrder)
{
    Shadowing value;
    EXPECT_EQ(WriteJson(value), "{\"value\":1,\"value\":2}");
}

TEST(JsonWriterTest, EngineValueTypesHaveTheirOwnMemberShapes)
{
    JsonField<Vector3f> vector;
    vector.v = Vector3f(1, 2, 3);
    EXPECT_EQ(WriteJson(vector), "{\"v\":{\"x\":1.0,\"y\":2.0,\"z\":3.0}}");

    JsonField<Rectf> rect;
    rect.v = Rectf(1, 2, 3, 4);
    EXPECT_EQ(WriteJson(rect),
              "{\"v\":{\"serializedVersion\":\"2\",\"x\":1.0,\"y\":2.0,\"width\":3.0,\"height\":4.0}}");

    JsonField<BitField> mask;
    mask.v.m_Bits = 32;
    EXPECT_EQ(WriteJson(mask), "{\"v\":{\"serializedVersion\":\"2\",\"m_Bits\":32}}");

    JsonField<ColorRGBA32> bytes;
    bytes.v = ColorRGBA32(1, 2, 3, 255);
    EXPECT_EQ(WriteJson(bytes), "{\"v\":{\"r\":1,\"g\":2,\"b\":3,\"a\":255}}");

    JsonField<AnimationCurve> curve;
    curve.v.AddKey(Keyframe(0.5f, 2.0f));
    EXPECT_EQ(WriteJson(curve),
              "{\"v\":{\"serializedVersion\":\"2\",\"m_Curve\":[{\"serializedVersion\":\"2\",\"time\":0.5,"
              "\"value\":2.0,\"inSlope\":0.0,\"outSlope\":0.0}],\"m_PreInfinity\":2,\"m_PostInfinity\":2,"
              "\"m_RotationOrder\":4}}");

    // Column-major storage: row 0, column 1 is the fifth float.
    JsonField<Matrix4x4f> matrix;
    for (float& element : matrix.v.m_Data)
        element = 0.0f;
    matrix.v.m_Data[4] = 7.0f;
    const std::string text = WriteJson(matrix);
    EXPECT_NE(text.find("\"e00\":0.0,\"e01\":7.0,\"e02\":0.0"), std::string::npos) << text;
}

// Everything the text form holds, to show that what the writer writes the reader reads back.
struct EveryKind
{
    int8_t tiny = -5;
    uint8_t flag = 1;
    int16_t shortValue = -300;
    uint16_t character = 'Z';
    int32_t count = -123456;
    uint32_t mask = 4000000000u;
    int64_t big = -9000000000000ll;
    uint64_t huge = 18000000000000000000ull;
    float weight = 0.1f;
    double precise = 1.0 / 3.0;
    bool on = true;
    core::string name = "n\xC3\xA4me \"q\"";
    Vector2f offset{1.5f, -2.5f};
    Vector4f tangent{1, 2, 3, 4};
    Quaternionf rotation{0.0f, 0.7071068f, 0.0f, 0.7071068f};
    ColorRGBAf tint{0.25f, 0.5f, 0.75f, 1.0f};
    ColorRGBA32 vertexColor{10, 20, 30, 40};
    Rectf area{1, 2, 3, 4};
    AABB bounds{Vector3f(1, 2, 3), Vector3f(4, 5, 6)};
    Matrix4x4f matrix;
    BitField layers{0x12345678u};
    AnimationCurve curve;
    Gradient gradient;
    PPtr<Object> target{-42};
    dynamic_array<int32_t> numbers;
    dynamic_array<core::string> words;
    dynamic_array<Vector3f> points;

    EveryKind()
    {
        for (int i = 0; i < 16; ++i)
            matrix.m_Data[i] = float(i) * 0.5f;
        curve.AddKey(Keyframe(0.0f, 1.0f));
        curve.AddKey(Keyframe(1.0f, -1.0f));
        curve.SetPreInfinityInternal(0);
        gradient.m_Keys[0] = ColorRGBAf(1, 0, 0, 0.5f);
        gradient.m_ColorTimes[1] = 40000;
        gradient.m_Mode = Gradient::kModeFixed;
        numbers.push_back(3);
        numbers.push_back(-4);
        words.push_back(core::string("one"));
        words.push_back(core::string(""));
        points.push_back(Vector3f(1, 2, 3));
    }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(tiny, "tiny");
        transfer.Transfer(flag, "flag", kOnOffValue);
        transfer.Transfer(shortValue, "shortValue");
        transfer.Transfer(character, "character", kJsonManagedChar);
        transfer.Transfer(count, "count");
        transfer.Transfer(mask, "mask");
        transfer.Transfer(big, "big");
        transfer.Transfer(huge, "huge");
        transfer.Transfer(weight, "weight");
        transfer.Transfer(precise, "precise");
        transfer.Transfer(on, "on");
        transfer.Transfer(name, "name");
        transfer.Transfer(offset, "offset");
        transfer.Transfer(tangent, "tangent");
        transfer.Transfer(rotation, "rotation");
        transfer.Transfer(tint, "tint");
        transfer.Transfer(vertexColor, "vertexColor");
        transfer.Transfer(area, "area");
        transfer.Transfer(bounds, "bounds");
        transfer.Transfer(matrix, "matrix");
        transfer.Transfer(layers, "layers");
        transfer.Transfer(curve, "curve");
        transfer.Transfer(gradient, "gradient");
        transfer.Transfer(target, "target");
        transfer.Transfer(numbers, "numbers");
        transfer.Transfer(words, "words");
        transfer.Transfer(points, "points");
    }
};

TEST(JsonWriterTest, TextReadsBackIntoEqualFieldsCompactAndPretty)
{
    EveryKind written;
    for (const bool pretty : {false, true})
    {
        const std::string text = WriteJson(written, 0, pretty);
        EveryKind read;
        read.tiny = 0;
        read.flag = 0;
        read.count = 0;
        read.weight = 0;
        read.name = "";
        read.curve = AnimationCurve();
        read.gradient = Gradient();
        read.numbers.clear();
        read.words.clear();
        read.points.clear();
        ASSERT_EQ(ReadJson(text, read), "") << text;
        EXPECT_EQ(read.tiny, written.tiny);
        EXPECT_EQ(read.flag, written.flag);
        EXPECT_EQ(read.shortValue, written.shortValue);
        EXPECT_EQ(read.character, written.character);
        EXPECT_EQ(read.count, written.count);
        EXPECT_EQ(read.mask, written.mask);
        EXPECT_EQ(read.big, written.big);
        EXPECT_EQ(read.huge, written.huge);
        EXPECT_EQ(read.weight, written.weight);
        EXPECT_EQ(read.precise, written.precise);
        EXPECT_EQ(read.on, written.on);
        EXPECT_STREQ(read.name.c_str(), written.name.c_str());
        EXPECT_EQ(read.offset, written.offset);
        EXPECT_EQ(read.tangent, written.tangent);
        EXPECT_EQ(read.rotation.y, written.rotation.y);
        EXPECT_EQ(read.tint, written.tint);
        EXPECT_EQ(read.vertexColor, written.vertexColor);
        EXPECT_EQ(read.area.height, written.area.height);
        EXPECT_EQ(read.bounds.m_Extent, written.bounds.m_Extent);
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(read.matrix.m_Data[i], written.matrix.m_Data[i]) << i;
        EXPECT_EQ(read.layers.m_Bits, written.layers.m_Bits);
        ASSERT_EQ(read.curve.GetKeyCount(), 2);
        EXPECT_EQ(read.curve.GetKey(1).value, -1.0f);
        EXPECT_EQ(read.curve.GetPreInfinityInternal(), 0);
        EXPECT_EQ(read.gradient.m_Keys[0], written.gradient.m_Keys[0]);
        EXPECT_EQ(read.gradient.m_ColorTimes[1], 40000);
        EXPECT_EQ(read.gradient.m_Mode, Gradient::kModeFixed);
        EXPECT_EQ(read.target.GetInstanceID(), -42);
        ASSERT_EQ(read.numbers.size(), 2u);
        EXPECT_EQ(read.numbers[1], -4);
        ASSERT_EQ(read.words.size(), 2u);
        EXPECT_STREQ(read.words[0].c_str(), "one");
        ASSERT_EQ(read.points.size(), 1u);
        EXPECT_EQ(read.points[0], Vector3f(1, 2, 3));
    }
}
} // namespace
