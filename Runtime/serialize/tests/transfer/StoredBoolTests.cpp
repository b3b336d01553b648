#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/serialize/BinaryStreamReader.h"
#include "Runtime/serialize/tests/transfer/TransferTestSupport.h"

namespace
{
// Four flags and a list of flags, as a class stores its on/off settings.
template <class Flag>
struct Flags
{
    Flag first{}, second{}, third{}, fourth{};
    dynamic_array<Flag> list = dynamic_array<Flag>(kMemTempAlloc);

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(first, "m_First");
        transfer.Transfer(second, "m_Second");
        transfer.Transfer(third, "m_Third");
        transfer.Transfer(fourth, "m_Fourth");
        transfer.Transfer(list, "m_List");
    }
};

// The stored bytes of one flag record: 0x61, 0, 1, 0xff, then a list of 0x61 and 2. Damaged or
// foreign data may hold any byte where a flag is.
std::vector<uint8_t> StoredBytes(bool bigEndian)
{
    std::vector<uint8_t> bytes = {0x61, 0x00, 0x01, 0xff};
    const std::vector<uint8_t> count =
        bigEndian ? std::vector<uint8_t>{0, 0, 0, 2} : std::vector<uint8_t>{2, 0, 0, 0};
    bytes.insert(bytes.end(), count.begin(), count.end());
    bytes.push_back(0x61);
    bytes.push_back(0x02);
    return bytes;
}

// The byte a bool object holds: anything but 0 or 1 makes every later load of it undefined.
int Representation(const bool& value)
{
    uint8_t raw = 0;
    std::memcpy(&raw, &value, 1);
    return raw;
}

std::string Describe(const Flags<bool>& flags)
{
    std::string text;
    for (const bool* flag : {&flags.first, &flags.second, &flags.third, &flags.fourth})
        text += std::to_string(Representation(*flag)) + " ";
    text += "[";
    for (const bool& flag : flags.list)
        text += " " + std::to_string(Representation(flag));
    return text + " ]";
}

enum class Reader
{
    kPlain,
    kSwapped,
    kChecked,
    kCheckedOtherByteOrder,
    kCheckedFromBytes, // stored as "UInt8", read through the conversion to "bool"
};

Flags<bool> ReadWith(Reader kind)
{
    const bool bigEndian = kind == Reader::kSwapped || kind == Reader::kCheckedOtherByteOrder;
    const std::vector<uint8_t> stored = StoredBytes(bigEndian);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(stored.begin(), stored.end());
    MemoryCacheReader source(bytes);

    Flags<bool> flags;
    switch (kind)
    {
    case Reader::kPlain:
    {
        BinaryStreamReader reader(0, source, 0, bytes.size());
        flags.Transfer(reader);
        EXPECT_EQ(reader.EndReading(), bytes.size());
        break;
    }
    case Reader::kSwapped:
    {
        SwappedBinaryStreamReader reader(kOtherByteOrder, source, 0, bytes.size());
        flags.Transfer(reader);
        EXPECT_EQ(reader.EndReading(), bytes.size());
        break;
    }
    case Reader::kChecked:
    case Reader::kCheckedOtherByteOrder:
    case Reader::kCheckedFromBytes:
    {
        TypeTree tree;
        if (kind == Reader::kCheckedFromBytes)
        {
            Flags<uint8_t> layout;
            GenerateRecordTree(layout, "Flags", tree);
        }
        else
            GenerateRecordTree(flags, "Flags", tree);
        TypeCheckedReader reader(source);
        reader.SetStoredType(tree.Root(), 0, bytes.size(), bigEndian ? uint32_t(kOtherByteOrder) : 0u,
                             kMemTempAlloc);
        EXPECT_EQ(reader.BeginTransfer("Base", "Flags", nullptr, 0), TypeCheckedReader::kMatchesType);
        flags.Transfer(reader);
        reader.EndTransfer();
        break;
    }
    }
    return flags;
}

class StoredBool : public testing::TestWithParam<Reader>
{
protected:
    void SetUp() override { StartTransferTests(); }
};

TEST_P(StoredBool, AnyNonZeroByteReadsAsTrueAndEveryFlagHoldsZeroOrOne)
{
    const Flags<bool> flags = ReadWith(GetParam());
    EXPECT_EQ(Describe(flags), "1 0 1 1 [ 1 1 ]");
}

TEST_F(StoredBool, BlockReaderNormalisesAFlagReadThroughIt)
{
    const std::vector<uint8_t> stored = {0x61, 0x00, 0xff};
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(stored.begin(), stored.end());
    MemoryCacheReader source(bytes);
    CachedBlockReader reader;
    reader.InitRead(source, 0, bytes.size());
    bool flags[3] = {false, true, false};
    for (bool& flag : flags)
        reader.Read(flag);
    reader.EndReading();
    EXPECT_EQ(Representation(flags[0]), 1);
    EXPECT_EQ(Representation(flags[1]), 0);
    EXPECT_EQ(Representation(flags[2]), 1);
}

const char* const kReaderNames[] = {"Plain", "Swapped", "Checked", "CheckedOtherByteOrder",
                                    "CheckedFromBytes"};
void PrintTo(Reader reader, std::ostream* out)
{
    *out << kReaderNames[int(reader)];
}
std::string ReaderName(const testing::TestParamInfo<Reader>& info)
{
    return kReaderNames[int(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Readers, StoredBool,
                         testing::Values(Reader::kPlain, Reader::kSwapped, Reader::kChecked,
                                         Reader::kCheckedOtherByteOrder, Reader::kCheckedFromBytes),
                         ReaderName);
} // namespace
