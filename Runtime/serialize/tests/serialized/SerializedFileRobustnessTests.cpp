// Broken files: every cut and every extreme count must end in the reader's failure result (or a
// file that still parses), never in a crash, a hang or an allocation the bytes do not justify.
// These run under the address sanitizer in CI.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/serialize/SerializedFile.h"
#include "Runtime/serialize/tests/serialized/SerializedTestSupport.h"
#include "TestSupport/LogCapture.h"
#include "tools/sfbuild/SampleFiles.h"

namespace
{
struct Fixture
{
    uint32_t version;
    bool bigEndian;
};
const Fixture kFixtures[] = {{17, false}, {16, true}, {14, true}, {11, false},
                             {9, true},   {8, false}, {5, true}};

bool IsCountOrSize(const std::string& name)
{
    for (const char* key : {"Count", "Size", "size", "byteStart", "dataOffset", "version"})
        if (name.find(key) != std::string::npos)
            return true;
    return false;
}
} // namespace

TEST(SerializedFileRobustness, EveryPrefixOfAValidFileIsRefused)
{
    for (const Fixture& f : kFixtures)
    {
        const std::vector<uint8_t> whole = sfbuild::MakeSampleFile(f.version, f.bigEndian).Build();
        ASSERT_EQ(OpenBytes(whole)->result, kSerializedFileOK);
        for (size_t cut = 0; cut < whole.size(); ++cut)
        {
            LogCapture log;
            const std::vector<uint8_t> prefix(whole.begin(), whole.begin() + long(cut));
            EXPECT_EQ(OpenBytes(prefix)->result, kSerializedFileInvalid) << f.version << " cut at " << cut;
            EXPECT_NE(log.Take(), "") << f.version << " cut at " << cut;
        }
    }
}

TEST(SerializedFileRobustness, MetadataCutAtEveryByteWithAConsistentHeaderIsRefused)
{
    // The header is rewritten to match the shorter metadata, so the parser itself meets the end.
    for (const Fixture& f : kFixtures)
    {
        sfbuild::Layout layout;
        const std::vector<uint8_t> whole = sfbuild::MakeSampleFile(f.version, f.bigEndian).Build(&layout);
        const size_t metadataLength = f.version >= 9 ? layout.metadataSize : layout.metadataSize - 1;
        for (size_t keep = 0; keep < metadataLength; ++keep)
        {
            std::vector<uint8_t> bytes;
            if (f.version >= 9)
            {
                bytes.assign(whole.begin(), whole.begin() + long(20 + keep));
                sfbuild::SetField(bytes, *layout.Find("header.metadataSize"), keep);
                sfbuild::SetField(bytes, *layout.Find("header.fileSize"), bytes.size());
                sfbuild::SetField(bytes, *layout.Find("header.dataOffset"), bytes.size());
            }
            else
            {
                // Data, endianness byte, then the first `keep` metadata bytes.
                bytes.assign(whole.begin(), whole.begin() + long(layout.metadataOffset + keep));
                sfbuild::SetField(bytes, *layout.Find("header.metadataSize"), keep + 1);
                sfbuild::SetField(bytes, *layout.Find("header.fileSize"), bytes.size());
            }
            LogCapture log;
            EXPECT_EQ(OpenBytes(bytes)->result, kSerializedFileInvalid) << f.version << " keep " << keep;
            EXPECT_NE(log.Take(), "") << f.version << " keep " << keep;
        }
    }
}

TEST(SerializedFileRobustness, EveryCountAndSizeAtItsExtremes)
{
    for (const Fixture& f : kFixtures)
    {
        sfbuild::Layout layout;
        const std::vector<uint8_t> whole = sfbuild::MakeSampleFile(f.version, f.bigEndian).Build(&layout);
        size_t tried = 0;
        for (const sfbuild::Field& field : layout.fields)
        {
            if (!IsCountOrSize(field.name))
                continue;
            const uint64_t max = sfbuild::FieldMax(field);
            for (uint64_t value : {uint64_t(0), uint64_t(1), max - 1, max})
            {
                std::vector<uint8_t> bytes = whole;
                sfbuild::SetField(bytes, field, value);
                LogCapture log;
                std::unique_ptr<OpenedFile> opened = OpenBytes(bytes);
                const int result = opened->result;
                EXPECT_TRUE(result == kSerializedFileInvalid || result == kSerializedFileOK ||
                            (field.name == "header.version" && result == kSerializedFileNewerVersion))
                    << f.version << " " << field.name << " = " << value;
                if (result == kSerializedFileOK)
                {
                    // Whatever parsed is internally consistent.
                    for (const SerializedObjectEntry& object : opened->file->GetObjects())
                    {
                        EXPECT_LT(object.typeIndex, opened->file->GetTypes().size());
                        EXPECT_LE(uint64_t(object.byteStart) + object.byteSize, bytes.size());
                    }
                }
                else if (result == kSerializedFileInvalid)
                {
                    EXPECT_NE(log.Take(), "") << f.version << " " << field.name << " = " << value;
                }
                ++tried;
            }
        }
        EXPECT_GE(tried, 40u) << f.version;
    }
}
