#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "Runtime/serialize/tests/transfer/TransferTestSupport.h"
#include "TestSupport/LogCapture.h"

namespace
{
template <class T>
struct One
{
    T value{};
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(value, "m_Value");
    }
};

// Stores one field of type Stored and reads it into a field of type Requested that held `initial`.
template <class Stored, class Requested>
Requested Convert(Stored stored, Requested initial)
{
    One<Stored> old;
    old.value = stored;
    StoredRecord record = StoreRecord(old, "One");
    One<Requested> current;
    current.value = initial;
    ReadRecordChecked(record, current, "One");
    return current.value;
}

struct Vector3
{
    float x = 0, y = 0, z = 0;
    static const char* GetTypeString() noexcept { return "Vector3f"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
    }
};

// The layout a file was written with ...
struct LineupV1
{
    int32_t order = 0;
    core::string retired;
    dynamic_array<core::string> names = dynamic_array<core::string>(kMemTempAlloc);
    dynamic_array<Vector3> spots = dynamic_array<Vector3>(kMemTempAlloc);
    dynamic_array<int32_t> scores = dynamic_array<int32_t>(kMemTempAlloc);
    PPtr<Object> coach;
    uint8_t active = 0;
    int16_t innings = 0;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(order, "m_Order");
        transfer.Transfer(retired, "m_Retired");
        transfer.Transfer(names, "m_Names");
        transfer.Transfer(spots, "m_Spots");
        transfer.Transfer(scores, "m_Scores");
        transfer.Transfer(coach, "m_Coach");
        transfer.Transfer(active, "m_Active");
        transfer.Align();
        transfer.Transfer(innings, "m_Innings");
    }
};

// ... and the class today: a field dropped, one added, one widened, scores now floats, fields
// asked for in another order.
struct LineupV2
{
    int32_t innings = 0;
    int64_t order = 0;
    dynamic_array<core::string> names = dynamic_array<core::string>(kMemTempAlloc);
    dynamic_array<Vector3> spots = dynamic_array<Vector3>(kMemTempAlloc);
    dynamic_array<float> scores = dynamic_array<float>(kMemTempAlloc);
    PPtr<Object> coach;
    bool active = false;
    int32_t added = 77;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(innings, "m_Innings");
        transfer.Transfer(order, "m_Order");
        transfer.Transfer(names, "m_Names");
        transfer.Transfer(spots, "m_Spots");
        transfer.Transfer(scores, "m_Scores");
        transfer.Transfer(coach, "m_Coach");
        transfer.Transfer(active, "m_Active");
        transfer.Transfer(added, "m_Added");
    }
};

LineupV1 MakeLineup()
{
    LineupV1 lineup;
    lineup.order = -5;
    lineup.retired = "Number Nine";
    for (const char* name : {"Ace", "", "Closer With A Long Name"})
        lineup.names.push_back(core::string(name));
    lineup.spots.push_back(Vector3{1, 2, 3});
    lineup.spots.push_back(Vector3{4, 5, 6});
    lineup.scores.push_back(3);
    lineup.scores.push_back(-1);
    lineup.coach = PPtr<Object>(-44);
    lineup.active = 1;
    lineup.innings = 9;
    return lineup;
}

struct AnimationV1
{
    uint8_t playFixed = 1;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(playFixed, "m_PlayFixedFrameRate");
    }
};
struct AnimationV2
{
    bool animatePhysics = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(animatePhysics, "m_AnimatePhysics");
    }
};
class ConvertingRead : public testing::Test
{
protected:
    void SetUp() override { StartTransferTests(); }
};
} // namespace

TEST_F(ConvertingRead, SameLayoutReadsBackEveryField)
{
    LineupV1 lineup = MakeLineup();
    StoredRecord record = StoreRecord(lineup, "Lineup");
    LineupV1 copy;
    ReadRecordChecked(record, copy, "Lineup");
    EXPECT_EQ(copy.order, -5);
    EXPECT_STREQ(copy.retired.c_str(), "Number Nine");
    ASSERT_EQ(copy.names.size(), 3u);
    EXPECT_STREQ(copy.names[2].c_str(), "Closer With A Long Name");
    ASSERT_EQ(copy.spots.size(), 2u);
    EXPECT_EQ(copy.spots[1].z, 6);
    ASSERT_EQ(copy.scores.size(), 2u);
    EXPECT_EQ(copy.scores[1], -1);
    EXPECT_EQ(copy.coach.GetInstanceID(), -44);
    EXPECT_EQ(copy.active, 1);
    EXPECT_EQ(copy.innings, 9);
}

TEST_F(ConvertingRead, OldLayoutIsFoundByNameConvertedSkippedAndMissingFieldsKeepTheirValue)
{
    LineupV1 lineup = MakeLineup();
    StoredRecord record = StoreRecord(lineup, "Lineup");
    LineupV2 current;
    ReadRecordChecked(record, current, "Lineup");
    // Asked for first although stored last: the second pass from the first child finds it.
    EXPECT_EQ(current.innings, 9);
    EXPECT_EQ(current.order, -5); // "int" widened to "SInt64", sign kept
    ASSERT_EQ(current.names.size(), 3u);
    EXPECT_STREQ(current.names[0].c_str(), "Ace");
    EXPECT_STREQ(current.names[1].c_str(), "");
    EXPECT_STREQ(current.names[2].c_str(), "Closer With A Long Name");
    ASSERT_EQ(current.spots.size(), 2u);
    EXPECT_EQ(current.spots[0].x, 1);
    EXPECT_EQ(current.spots[1].y, 5);
    ASSERT_EQ(current.scores.size(), 2u); // each "int" element read as "float"
    EXPECT_EQ(current.scores[0], 3.0f);
    EXPECT_EQ(current.scores[1], -1.0f);
    EXPECT_EQ(current.coach.GetInstanceID(), -44);
    EXPECT_TRUE(current.active);
    EXPECT_EQ(current.added, 77); // not stored: keeps the value it had
}

TEST_F(ConvertingRead, IntegerAndFloatingConversionsWidenNarrowAndCutAsTheTableSays)
{
    EXPECT_EQ((Convert<int32_t, uint32_t>(-1, 0)), 0xffffffffu);
    EXPECT_EQ((Convert<int8_t, uint16_t>(-1, 0)), 65535);
    EXPECT_EQ((Convert<int32_t, uint8_t>(256, 9)), 0);
    EXPECT_EQ((Convert<int32_t, bool>(256, false)), true);
    EXPECT_EQ((Convert<int32_t, bool>(0, true)), false);
    EXPECT_EQ((Convert<int16_t, int64_t>(-300, 0)), -300);
    EXPECT_EQ((Convert<uint16_t, int32_t>(0xffff, 0)), 65535);
    EXPECT_EQ((Convert<uint32_t, int64_t>(0xffffffffu, 0)), 4294967295ll);
    EXPECT_EQ((Convert<uint64_t, int32_t>(0x1234567887654321ull, 0)), int32_t(0x87654321u));
    EXPECT_EQ((Convert<uint8_t, int8_t>(200, 0)), int8_t(-56));
    EXPECT_EQ((Convert<bool, int32_t>(true, 0)), 1);
    EXPECT_EQ((Convert<int32_t, float>(-7, 0)), -7.0f);
    EXPECT_EQ((Convert<int32_t, float>(16777217, 0)), 16777216.0f);
    EXPECT_EQ((Convert<float, double>(0.1f, 0)), double(0.1f));
    EXPECT_EQ((Convert<double, float>(0.1, 0)), 0.1f);
    EXPECT_EQ((Convert<double, float>(1e300, 0)), HUGE_VALF);
    // No conversion: the field keeps its value.
    EXPECT_EQ((Convert<int64_t, int32_t>(5, 42)), 42);
    EXPECT_EQ((Convert<float, int32_t>(2.5f, 42)), 42);
}

TEST_F(ConvertingRead, RegistryHoldsTheBuiltInConversionsUntilCleared)
{
    EXPECT_EQ(GetConversionCount(), 79u);
    EXPECT_NE(FindConversion("bool", "bool"), nullptr);
    EXPECT_NE(FindConversion("SInt16", "Type*"), nullptr);
    EXPECT_EQ(FindConversion("SInt64", "int"), nullptr);
    ClearConversions();
    EXPECT_EQ(GetConversionCount(), 0u);
    EXPECT_EQ((Convert<int32_t, uint32_t>(-1, 3)), 3u);
    RegisterAllConversions();
    EXPECT_EQ(GetConversionCount(), 79u);
}

TEST_F(ConvertingRead, StoredClassIdentifiersBecomeTypeRecords)
{
    struct Case
    {
        int32_t stored;
        const TypeRTTI* expected;
    };
    const TypeRTTI* placeholder = GetUnregisteredType(31337);
    for (const Case& c :
         {Case{-1, nullptr}, Case{7001, TestCardAsset::GetTypeStatic()}, Case{31337, placeholder}})
    {
        One<int16_t> old;
        old.value = int16_t(c.stored);
        StoredRecord record = StoreRecord(old, "One");
        MemoryCacheReader source(record.bytes);
        TypeCheckedReader reader(source);
        reader.SetStoredType(record.tree.Root(), 0, record.bytes.size(), 0, kMemTempAlloc);
        ASSERT_EQ(reader.BeginTransfer("Base", "One", nullptr, 0), TypeCheckedReader::kMatchesType);
        const TypeRTTI* type = NamedObject::GetTypeStatic();
        ConversionFunction conversion = nullptr;
        ASSERT_EQ(reader.BeginTransfer("m_Value", "Type*", &conversion, 0),
                  TypeCheckedReader::kNeedsConversion);
        ASSERT_NE(conversion, nullptr);
        conversion(&type, reader);
        reader.EndTransfer();
        reader.EndTransfer();
        EXPECT_EQ(type, c.expected) << c.stored;
    }
    EXPECT_EQ(placeholder->persistentTypeID, 31337);
}

TEST_F(ConvertingRead, OlderFieldNamesAreAcceptedForTheRegisteredTypeOnly)
{
    RegisterAllowNameConversion("Animation", "m_PlayFixedFrameRate", "m_AnimatePhysics");
    AnimationV1 stored;
    StoredRecord record = StoreRecord(stored, "Animation");
    AnimationV2 animation;
    ReadRecordChecked(record, animation, "Animation");
    EXPECT_TRUE(animation.animatePhysics);
    AnimationV2 other;
    ReadRecordChecked(record, other, "Light");
    EXPECT_FALSE(other.animatePhysics);
}

namespace
{
struct Packed
{
    int32_t a = 0;
    int16_t b = 0;
    uint8_t c = 0;
    core::string text;
    dynamic_array<int16_t> values = dynamic_array<int16_t>(kMemTempAlloc);
    int64_t wide = 0;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(a, "a");
        transfer.Transfer(b, "b");
        transfer.Transfer(c, "c");
        transfer.Align();
        transfer.Transfer(text, "text");
        transfer.Transfer(values, "values");
        transfer.Transfer(wide, "wide");
    }
};

struct PackedWide
{
    int64_t a = 0;
    int32_t b = 0;
    core::string text;
    dynamic_array<int32_t> values = dynamic_array<int32_t>(kMemTempAlloc);
    int64_t wide = 0;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(a, "a");
        transfer.Transfer(b, "b");
        transfer.Transfer(text, "text");
        transfer.Transfer(values, "values");
        transfer.Transfer(wide, "wide");
    }
};

struct Pointing
{
    PPtr<Object> target;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(target, "m_Target");
    }
};

struct Streamed
{
    StreamingInfo info;
    dynamic_array<uint8_t> bytes = dynamic_array<uint8_t>(kMemTempAlloc);
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.TransferStreamingInfo(info, "m_StreamData");
        uint32_t count = uint32_t(bytes.size());
        transfer.TransferTypelessData(count, "m_Image");
        if (transfer.IsReading())
            bytes.resize_initialized(count);
        transfer.TransferTypelessDataBytes(count, bytes.data());
    }
};

// Instance -40 lives at (file 2, path 9000) in the file being read.
bool ToLocal(void*, int32_t id, int32_t& fileID, int64_t& pathID)
{
    fileID = 2;
    pathID = 9000;
    return id == -40;
}
int32_t ToInstance(void*, int32_t fileID, int64_t pathID)
{
    return fileID == 2 && pathID == 9000 ? 1234 : 0;
}
} // namespace

TEST_F(ConvertingRead, OtherByteOrderIsSwappedForValuesCountsAndConversions)
{
    Packed shape;
    TypeTree tree;
    GenerateRecordTree(shape, "Packed", tree);
    // Written by a big-endian machine: a, b, c and padding, "hi" and padding, two SInt16, wide.
    const uint8_t bigEndian[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x00, 0x00, 0x00, 0x00,
                                 0x02, 'h',  'i',  0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x01,
                                 0xff, 0xfe, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08};
    StoredRecord record;
    record.bytes.assign(bigEndian, bigEndian + sizeof(bigEndian));
    record.tree = tree;

    Packed same;
    ReadRecordChecked(record, same, "Packed", kOtherByteOrder);
    EXPECT_EQ(same.a, 0x01020304);
    EXPECT_EQ(same.b, 0x0506);
    EXPECT_EQ(same.c, 7);
    EXPECT_STREQ(same.text.c_str(), "hi");
    ASSERT_EQ(same.values.size(), 2u);
    EXPECT_EQ(same.values[0], 1);
    EXPECT_EQ(same.values[1], -2);
    EXPECT_EQ(same.wide, 0x0102030405060708ll);

    PackedWide wider;
    ReadRecordChecked(record, wider, "Packed", kOtherByteOrder);
    EXPECT_EQ(wider.a, 0x01020304);
    EXPECT_EQ(wider.b, 0x0506);
    EXPECT_STREQ(wider.text.c_str(), "hi");
    ASSERT_EQ(wider.values.size(), 2u);
    EXPECT_EQ(wider.values[1], -2);
    EXPECT_EQ(wider.wide, 0x0102030405060708ll);
}

TEST_F(ConvertingRead, PointersInFileFormGoThroughTheIdentifierConversion)
{
    Pointing pointing;
    pointing.target = PPtr<Object>(-40);
    StoredRecord record;
    GenerateRecordTree(pointing, "Pointing", record.tree);
    {
        MemoryCacheWriter sink(record.bytes);
        BinaryStreamWriter writer(kFileForm, sink, PPtrConversion{&ToLocal, &ToInstance, nullptr});
        pointing.Transfer(writer);
        ASSERT_TRUE(writer.CompleteWriting());
    }
    Pointing read;
    MemoryCacheReader source(record.bytes);
    TypeCheckedReader reader(source, PPtrConversion{&ToLocal, &ToInstance, nullptr});
    reader.SetStoredType(record.tree.Root(), 0, record.bytes.size(), kFileForm, kMemTempAlloc);
    reader.BeginTransfer("Base", "Pointing", nullptr, 0);
    read.Transfer(reader);
    reader.EndTransfer();
    EXPECT_EQ(read.target.GetInstanceID(), 1234);
}

TEST_F(ConvertingRead, FixedRecordsVersionsAndByteBlocksReadBack)
{
    Streamed streamed;
    streamed.info.offset = 64;
    streamed.info.size = 4096;
    streamed.info.path = "archive:/cards.resS";
    for (uint8_t b : {9, 8, 7, 6, 5})
        streamed.bytes.push_back(b);
    StoredRecord record = StoreRecord(streamed, "Streamed");
    EXPECT_EQ(record.tree.Root().Version(), 2);

    Streamed read;
    ReadRecordChecked(record, read, "Streamed");
    EXPECT_EQ(read.info.offset, 64u);
    EXPECT_EQ(read.info.size, 4096u);
    EXPECT_STREQ(read.info.path.c_str(), "archive:/cards.resS");
    ASSERT_EQ(read.bytes.size(), 5u);
    EXPECT_EQ(read.bytes[4], 5);

    // The streaming record is found whatever type name it was stored under.
    TypeTree renamed = record.tree;
    renamed.SetTypeName(renamed.Root().FindChildPath("m_StreamData"), "StreamedResource");
    StoredRecord other{record.bytes, renamed};
    Streamed again;
    ReadRecordChecked(other, again, "Streamed");
    EXPECT_EQ(again.info.size, 4096u);

    // Version queries ask the stored node of the open field.
    MemoryCacheReader source(record.bytes);
    TypeCheckedReader reader(source);
    reader.SetStoredType(record.tree.Root(), 0, record.bytes.size(), 0, kMemTempAlloc);
    reader.BeginTransfer("Base", "Streamed", nullptr, 0);
    EXPECT_TRUE(reader.IsVersion(2));
    EXPECT_FALSE(reader.IsVersion(1));
    EXPECT_TRUE(reader.IsVersionAtMost(2));
    EXPECT_FALSE(reader.IsVersionAtMost(1));
    EXPECT_FALSE(reader.IsCurrentVersion()); // expects 1 until told otherwise
    reader.SetVersion(2);
    EXPECT_TRUE(reader.IsCurrentVersion());
    reader.SetVersion(3);
    EXPECT_FALSE(reader.IsCurrentVersion());
    reader.EndTransfer();
}

TEST_F(ConvertingRead, MissingByteBlockGivesACountOfZero)
{
    One<int32_t> old;
    StoredRecord record = StoreRecord(old, "Streamed");
    Streamed read;
    read.bytes.push_back(1);
    ReadRecordChecked(record, read, "Streamed");
    EXPECT_EQ(read.bytes.size(), 0u);
}

TEST_F(ConvertingRead, RootNameMismatchIsReportedAndReadingGoesOn)
{
    One<int32_t> old;
    old.value = 12;
    StoredRecord record = StoreRecord(old, "One");
    LogCapture log;
    MemoryCacheReader source(record.bytes);
    TypeCheckedReader reader(source);
    reader.SetStoredType(record.tree.Root(), 0, record.bytes.size(), 0, kMemTempAlloc);
    One<int32_t> read;
    ASSERT_EQ(reader.BeginTransfer("Root", "One", nullptr, 0), TypeCheckedReader::kMatchesType);
    read.Transfer(reader);
    reader.EndTransfer();
    EXPECT_EQ(read.value, 12);
    EXPECT_NE(log.Take().find("name != m_OldBaseType.Name()"), std::string::npos);
}

TEST_F(ConvertingRead, CorruptCountsAreBoundedByTheBytesLeftAndNothingReadsPastTheObject)
{
    LineupV1 lineup = MakeLineup();
    StoredRecord record = StoreRecord(lineup, "Lineup");
    // The offsets of the counts of m_Retired's characters and of m_Names.
    const size_t retiredCount = 4;
    const size_t namesCount = 4 + 4 + 12;
    for (size_t offset : {retiredCount, namesCount})
        for (uint32_t corrupt : {0x7fffffffu, 0x80000000u, 0xffffffffu, 0x10000u})
        {
            StoredRecord damaged = record;
            std::memcpy(damaged.bytes.data() + offset, &corrupt, 4);
            LogCapture log;
            LineupV2 read;
            ReadRecordChecked(damaged, read, "Lineup");
            EXPECT_LE(read.names.size(), damaged.bytes.size()) << offset << " " << corrupt;
            EXPECT_LE(read.scores.size(), damaged.bytes.size() / 4) << offset << " " << corrupt;
            EXPECT_EQ(read.added, 77);
        }
}

TEST_F(ConvertingRead, TruncatedDataReportsThroughTheBlockReaderAndYieldsZeros)
{
    LineupV1 lineup = MakeLineup();
    StoredRecord record = StoreRecord(lineup, "Lineup");
    const size_t full = record.bytes.size();
    for (size_t size = 0; size < full; ++size)
    {
        StoredRecord cut = record;
        cut.bytes.resize_uninitialized(size);
        LogCapture log;
        LineupV1 read;
        ReadRecordChecked(cut, read, "Lineup");
        EXPECT_NE(log.Take().find("[Position out of bounds!]"), std::string::npos) << size;
    }
}

TEST_F(ConvertingRead, SkippingAStoredLayoutLongerThanItsDataStillCountsEveryFixedByte)
{
    One<Vector3> old;
    StoredRecord record = StoreRecord(old, "One");
    ASSERT_EQ(record.bytes.size(), 12u);
    record.bytes.resize_uninitialized(6);
    MemoryCacheReader source(record.bytes);
    TypeCheckedReader reader(source);
    reader.SetStoredType(record.tree.Root(), 0, record.bytes.size(), 0, kMemTempAlloc);
    EXPECT_EQ(reader.SkipNode(record.tree.Root(), 0, false), 12u);
}

TEST_F(ConvertingRead, NameConversionsOfABaseClassReachItsConcreteDerivedClasses)
{
    RegisterAllowNameConversionInDerivedClasses("NamedObject", "m_Title", "m_Name");
    const AllowNameConversions& map = GetAllowedNameConversions();
    const AllowNameConversionSet* derived = FindAllowedNameConversions(map, "TestCardAsset", "m_Name");
    ASSERT_NE(derived, nullptr);
    EXPECT_EQ(derived->count("m_Title"), 1u);
    EXPECT_EQ(FindAllowedNameConversions(map, "NamedObject", "m_Name"), nullptr); // abstract
    EXPECT_EQ(FindAllowedNameConversions(map, "TestCardAsset", "m_Title"), nullptr);
}

TEST_F(ConvertingRead, LayoutMismatchesNameTheClassOrSayItIsUnknown)
{
    struct Case
    {
        const TypeRTTI* type;
        const char* text;
    };
    TypeRTTI behaviour = *TestCardAsset::GetTypeStatic();
    behaviour.className = "MonoBehaviour";
    const Case cases[] = {
        {TestCardAsset::GetTypeStatic(), "Mismatched serialization in the builtin class 'TestCardAsset'. "
                                         "(Read 12 bytes but expected 8 bytes)"},
        {nullptr, "Mismatched serialization in an unknown class. (Read 12 bytes but expected 8 bytes)"},
        {&behaviour,
         "A script behaviour (script unknown or not yet loaded) has a different serialization layout "
         "when loading. (Read 12 bytes but expected 8 bytes)\nDid you #ifdef VEMRO_EDITOR a section "
         "of your serialized properties in any of your scripts?"},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        ReportLayoutMismatch(c.type, 8, 12, nullptr);
        EXPECT_NE(log.Take().find(c.text), std::string::npos) << c.text;
    }
}

TEST_F(ConvertingRead, VariableElementsAreFoundInOrderAndSkippingCoversTheWholeObject)
{
    LineupV1 lineup = MakeLineup();
    StoredRecord record = StoreRecord(lineup, "Lineup");
    MemoryCacheReader source(record.bytes);
    TypeCheckedReader reader(source);
    reader.SetStoredType(record.tree.Root(), 0, record.bytes.size(), 0, kMemTempAlloc);
    EXPECT_EQ(reader.SkipNode(record.tree.Root(), 0, false), record.bytes.size());

    reader.BeginTransfer("Base", "Lineup", nullptr, 0);
    ASSERT_EQ(reader.BeginTransfer("m_Names", "vector", nullptr, 0), TypeCheckedReader::kMatchesType);
    int32_t count = 0;
    ASSERT_EQ(reader.BeginArrayTransfer("Array", "Array", count), 1);
    EXPECT_EQ(count, 3);
    // m_Order (4), m_Retired (4 + 11 + 1 padding), the names' count (4); then "Ace" padded to 8 bytes
    // and the empty name in 4.
    const size_t first = 4 + 16 + 4;
    for (size_t expected : {first, first + 8, first + 12})
    {
        ASSERT_EQ(reader.BeginTransfer("data", "string", nullptr, 0), TypeCheckedReader::kMatchesType);
        EXPECT_EQ(reader.GetCurrentPosition(), expected);
        reader.EndTransfer();
    }
    reader.EndArrayTransfer();
    reader.EndTransfer();
    reader.EndTransfer();
}
