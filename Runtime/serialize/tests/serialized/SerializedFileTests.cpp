#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/utilities/Version.h"
#include "Runtime/objects/TypeManager.h"
#include "Runtime/serialize/CacheReaderBase.h"
#include "Runtime/serialize/FileCacherRead.h"
#include "Runtime/serialize/SerializedFile.h"
#include "Runtime/serialize/TransferOptions.h"
#include "Runtime/serialize/TypeTree.h"
#include "Runtime/serialize/tests/serialized/SerializedTestSupport.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/TempFolder.h"
#include "tools/sfbuild/SampleFiles.h"

using sfbuild::MakeSampleFile;

namespace
{
void SetNamedField(std::vector<uint8_t>& bytes, const sfbuild::Layout& layout, const char* name,
                   uint64_t value)
{
    const sfbuild::Field* field = layout.Find(name);
    ASSERT_NE(field, nullptr) << name;
    sfbuild::SetField(bytes, *field, value);
}

int ClassOf(const SerializedFile& file, int64_t pathID)
{
    const TypeRTTI* type = file.GetTypeOf(pathID);
    return type != nullptr ? type->persistentTypeID : -1;
}

// Reports a length the bytes do not have, for the size limit of the format.
class LongReader : public CacheReaderBase
{
public:
    LongReader(std::vector<uint8_t> bytes, size_t length) : m_Bytes(std::move(bytes)), m_Length(length) {}
    bool DirectRead(void* destination, size_t position, size_t size) noexcept override
    {
        std::memset(destination, 0, size);
        if (position < m_Bytes.size())
            std::memcpy(destination, m_Bytes.data() + position, std::min(size, m_Bytes.size() - position));
        return position <= m_Bytes.size() && m_Bytes.size() - position >= size;
    }
    void LockCacheBlock(size_t, uint8_t** start, uint8_t** end) noexcept override { *start = *end = nullptr; }
    void UnlockCacheBlock(size_t) noexcept override {}
    size_t GetCacheSize() const noexcept override { return 256; }
    core::string GetPathName() const noexcept override { return "huge.assets"; }
    size_t GetFileLength() const noexcept override { return m_Length; }

private:
    std::vector<uint8_t> m_Bytes;
    size_t m_Length;
};
} // namespace

TEST(SerializedFile, EngineVersionTextIsTheEnginesVersion)
{
    EXPECT_EQ(ParseVersion(kSerializedFileEngineVersion), GetEngineVersion());
}

TEST(SerializedFile, SampleOfEveryVersionAndByteOrderReadsBackTheSameValues)
{
    for (uint32_t version = 2; version <= kSerializedFileNewestVersion; ++version)
        for (bool bigEndian : {false, true})
        {
            SCOPED_TRACE(testing::Message() << "version " << version << (bigEndian ? " big" : " little"));
            sfbuild::Layout layout;
            const std::vector<uint8_t> bytes = MakeSampleFile(version, bigEndian).Build(&layout);
            std::unique_ptr<OpenedFile> opened = OpenBytes(bytes);
            ASSERT_EQ(opened->result, kSerializedFileOK);
            const SerializedFile& file = *opened->file;
            const int64_t second = sfbuild::SampleSecondPathID(version);

            EXPECT_EQ(file.GetVersion(), version);
            EXPECT_EQ(file.GetEndianness(), bigEndian ? 1 : 0);
            EXPECT_TRUE(file.HasTypeTrees());
            EXPECT_EQ(file.GetTargetPlatform(), version >= 8 ? 9 : -2);
            EXPECT_STREQ(file.GetEngineVersionString().c_str(), version >= 7 ? "1.0.0f1" : "");

            ASSERT_EQ(file.GetObjects().size(), 2u);
            EXPECT_EQ(file.GetObjects()[0].pathID, 1);
            EXPECT_EQ(file.GetObjects()[1].pathID, second);
            for (size_t i = 0; i < 2; ++i)
            {
                EXPECT_EQ(file.GetObjects()[i].byteStart, layout.objectOffsets[i]);
                EXPECT_EQ(file.GetObjects()[i].byteSize, version == 3 && i == 1 ? 17u : 20u);
            }
            EXPECT_EQ(ClassOf(file, 1), 1);
            EXPECT_EQ(ClassOf(file, second), 114);
            EXPECT_TRUE(file.IsAvailable(second));
            EXPECT_FALSE(file.IsAvailable(3));
            EXPECT_EQ(file.GetTypeOf(3), nullptr);
            EXPECT_EQ(file.GetHighestID(), second);

            ASSERT_EQ(file.GetTypes().size(), 2u);
            ASSERT_NE(file.GetTypes()[0].tree, nullptr);
            ASSERT_NE(file.GetTypes()[1].tree, nullptr);
            EXPECT_EQ(file.GetTypes()[0].tree->GetNodeCount(), 7u);
            EXPECT_STREQ(file.GetTypes()[1].tree->Root().FindChildPath("m_Script.m_PathID").Type(), "int");
            EXPECT_EQ(file.GetTypes()[0].typeHash[0], version >= 13 ? 0x11111111u : 0u);
            EXPECT_EQ(file.GetTypes()[1].scriptID[3], version >= 13 ? 0x5cu : 0u);

            // Versions up to 10 find the script reference in the object's data; later ones store it.
            SerializedFile::ProduceData produce;
            ASSERT_TRUE(file.GetProduceData(second, produce));
            EXPECT_EQ(produce.scriptFileIndex, 1);
            EXPECT_EQ(produce.scriptPathID, sfbuild::kSampleScriptPathID);
            EXPECT_EQ(produce.label, kMemBaseObject);
            ASSERT_TRUE(file.GetProduceData(1, produce));
            EXPECT_EQ(produce.scriptFileIndex, -1);
            EXPECT_EQ(produce.scriptPathID, 0);
            EXPECT_FALSE(file.GetProduceData(3, produce));

            ASSERT_EQ(file.GetExternals().size(), 1u);
            const ExternalFileEntry& external = file.GetExternals()[0];
            EXPECT_STREQ(external.pathName.c_str(), "library/other.assets");
            EXPECT_EQ(external.guid[0], version >= 5 ? 0x01020304u : 0u);
            EXPECT_EQ(external.guid[3], version >= 5 ? 0xa0b0c0d0u : 0u);
            EXPECT_EQ(external.type, version >= 5 ? 3 : 0);
        }
}

TEST(SerializedFile, PathIdentifiersAlignFromTheMetadataStartNotTheFileStart)
{
    const std::vector<uint8_t> sample = MakeSampleFile(14, false).Build();
    // Three bytes before the serialized data put every metadata position off by 3 in the file.
    std::vector<uint8_t> embedded = {0xee, 0xee, 0xee};
    embedded.insert(embedded.end(), sample.begin(), sample.end());
    embedded.push_back(0xee);
    std::unique_ptr<OpenedFile> opened = OpenBytes(embedded, 0, 3);
    ASSERT_EQ(opened->result, kSerializedFileOK);
    EXPECT_EQ(opened->file->GetStartOffset(), 3u);
    ASSERT_EQ(opened->file->GetObjects().size(), 2u);
    EXPECT_EQ(opened->file->GetObjects()[1].pathID, 4294967298ll);
    EXPECT_EQ(opened->file->GetObjects()[1].byteStart, OpenBytes(sample)->file->GetObjects()[1].byteStart);

    // A maximum size that ends before the file does refuses it.
    EXPECT_EQ(OpenBytes(embedded, 0, 3, int64_t(embedded.size() - 2))->result, kSerializedFileInvalid);
}

TEST(SerializedFile, FormatVersionResults)
{
    struct Case
    {
        uint64_t version;
        int result;
    };
    const Case cases[] = {{17, kSerializedFileOK},
                          {18, kSerializedFileNewerVersion},
                          {0xffffffffu, kSerializedFileNewerVersion},
                          {1, kSerializedFileInvalid}};
    for (const Case& c : cases)
    {
        sfbuild::Layout layout;
        std::vector<uint8_t> bytes = MakeSampleFile(17, false).Build(&layout);
        SetNamedField(bytes, layout, "header.version", c.version);
        LogCapture log;
        EXPECT_EQ(OpenBytes(bytes)->result, c.result) << c.version;
        // A newer version is not an error of the file.
        if (c.result == kSerializedFileNewerVersion)
        {
            EXPECT_EQ(log.Take(), "");
        }
    }
}

TEST(SerializedFile, StrayMetadataByteIsRefused)
{
    for (uint32_t version : {17u, 11u, 8u})
    {
        sfbuild::SerializedFileBuilder b = MakeSampleFile(version, version == 8);
        b.extraMetadata = {0};
        LogCapture log;
        EXPECT_EQ(OpenBytes(b.Build())->result, kSerializedFileInvalid) << version;
        EXPECT_NE(log.Take().find("metadata does not end where its size says"), std::string::npos);
    }
}

TEST(SerializedFile, OldVersionObjectReachingIntoTheMetadataIsRefused)
{
    for (uint64_t extra : {0u, 1u})
    {
        sfbuild::Layout layout;
        std::vector<uint8_t> bytes = MakeSampleFile(8, true).Build(&layout);
        SetNamedField(bytes, layout, "objects[1].byteSize", 20 + extra);
        EXPECT_EQ(OpenBytes(bytes)->result, extra == 0 ? kSerializedFileOK : kSerializedFileInvalid);
    }
    // Objects of new versions end at the file size.
    for (uint64_t extra : {0u, 1u})
    {
        sfbuild::Layout layout;
        std::vector<uint8_t> bytes = MakeSampleFile(17, false).Build(&layout);
        SetNamedField(bytes, layout, "objects[1].byteSize", 20 + extra);
        EXPECT_EQ(OpenBytes(bytes)->result, extra == 0 ? kSerializedFileOK : kSerializedFileInvalid);
    }
}

TEST(SerializedFile, OnlyTargetPlatform9AsReadIsAccepted)
{
    struct Case
    {
        bool bigEndian;
        uint32_t stored; // in the file's byte order
        const char* message;
    };
    const Case cases[] = {
        {false, 9, nullptr},
        {true, 9, nullptr},
        {false, 8, "File's Build target is: 8\n"},
        {false, 0x09000000u, "File's Build target is: 150994944\n"},
    };
    for (const Case& c : cases)
    {
        sfbuild::SerializedFileBuilder b = MakeSampleFile(17, c.bigEndian);
        b.targetPlatform = c.stored;
        LogCapture log;
        EXPECT_EQ(OpenBytes(b.Build())->result,
                  c.message == nullptr ? kSerializedFileOK : kSerializedFileInvalid);
        const std::string text = log.Take();
        if (c.message != nullptr)
        {
            EXPECT_NE(
                text.find("The file can not be loaded because it was created for another build target that "
                          "is not compatible with this platform.\nPlease make sure to build AssetBundles "
                          "using the build target platform that it is used by.\n"),
                std::string::npos);
            EXPECT_NE(text.find(c.message), std::string::npos) << text;
        }
    }
}

TEST(SerializedFile, FilesWithoutTypeTreesMustCarryThisEnginesVersion)
{
    struct Case
    {
        const char* stored;
        uint32_t options;
        bool withObjects;
        bool accepted;
    };
    const Case cases[] = {
        {"1.0.0f1", 0, true, true},       {"1.0.0f2", 0, true, false},
        {"anything\n2", 0, true, true},   {"anything\n3", 0, true, false},
        {"anything\n22", 0, true, false}, {"1.0.0f2", kBuiltInResourceFile, true, true},
        {"1.0.0f2", 0, false, true},
    };
    for (const Case& c : cases)
    {
        sfbuild::SerializedFileBuilder b = MakeSampleFile(17, false);
        b.hasTypeTrees = false;
        b.engineVersion = c.stored;
        if (!c.withObjects)
            b.objects.clear();
        LogCapture log;
        std::unique_ptr<OpenedFile> opened = OpenBytes(b.Build(), c.options);
        EXPECT_EQ(opened->result, c.accepted ? kSerializedFileOK : kSerializedFileInvalid) << c.stored;
        if (!c.accepted)
        {
            EXPECT_NE(log.Take().find(std::string("Invalid serialized file version. File: \"MemoryStream\". "
                                                  "Expected version: 1.0.0f1. Actual version: ") +
                                      c.stored + "."),
                      std::string::npos);
        }
        else
            EXPECT_FALSE(opened->file->HasTypeTrees());
    }
}

TEST(SerializedFile, DeprecatedClassIdentifiersAreReplaced)
{
    struct Case
    {
        int32_t stored;
        int32_t read;
    };
    const Case cases[] = {{241, 240},   {243, 273},   {245, 272},   {1011, 319},  {1012, 319}, {1046, 1055},
                          {1052, 1055}, {1053, 1055}, {1054, 1055}, {1055, 1055}, {240, 240}};
    for (uint32_t version : {17u, 15u})
        for (const Case& c : cases)
        {
            sfbuild::SerializedFileBuilder b = MakeSampleFile(version, false);
            b.types[0].classID = c.stored;
            b.objects[0].type = version >= 16 ? 0 : uint32_t(c.stored);
            b.objects[0].classID = uint16_t(c.stored);
            std::unique_ptr<OpenedFile> opened = OpenBytes(b.Build());
            ASSERT_EQ(opened->result, kSerializedFileOK);
            EXPECT_EQ(ClassOf(*opened->file, 1), c.read) << c.stored;
            const SerializedTypeEntry& entry =
                opened->file->GetTypes()[opened->file->GetObjects()[0].typeIndex];
            if (c.read != c.stored)
            {
                // The replacement entry borrows the old entry's tree and type hash.
                EXPECT_EQ(opened->file->GetTypes().size(), 3u);
                ASSERT_NE(entry.tree, nullptr);
                EXPECT_EQ(entry.tree->GetNodeCount(), 7u);
                EXPECT_EQ(entry.typeHash[0], version >= 13 ? 0x11111111u : 0u);
            }
        }
}

TEST(SerializedFile, ScriptBehaviourOfTheDefaultResourcesBecomesClass218)
{
    struct Case
    {
        const char* path;
        uint32_t guid2;
        int64_t scriptPathID;
        int32_t fileIndex;
        int expectedClass;
    };
    const Case cases[] = {
        {"library/vemro default resources", 0, 12000, 1, 218},
        {"somewhere/else", 14, 12000, 1, 218},
        {"somewhere/else", 0, 12000, 1, 114},
        {"library/vemro default resources", 0, 12001, 1, 114},
        {"library/vemro default resources", 0, 12000, 0, 114},
    };
    for (const Case& c : cases)
    {
        sfbuild::SerializedFileBuilder b = MakeSampleFile(17, false);
        b.scriptTypes[0] = sfbuild::ScriptTypeRecord{c.fileIndex, c.scriptPathID};
        b.externals[0].pathName = c.path;
        b.externals[0].guid[0] = 0;
        b.externals[0].guid[2] = c.guid2;
        b.externals[0].guid[3] = 0;
        std::unique_ptr<OpenedFile> opened = OpenBytes(b.Build());
        ASSERT_EQ(opened->result, kSerializedFileOK);
        EXPECT_EQ(ClassOf(*opened->file, sfbuild::SampleSecondPathID(17)), c.expectedClass) << c.path;
    }
}

TEST(SerializedFile, ObjectsOfOneTypeMustAgreeOnStrippingAndSplitOnScripts)
{
    // Version 16 keeps both flags per object.
    sfbuild::SerializedFileBuilder b = MakeSampleFile(16, false);
    sfbuild::ObjectRecord third = b.objects[1];
    third.pathID = 4294967299ll;
    third.scriptTypeIndex = 1;
    b.objects.push_back(third);
    b.scriptTypes.push_back(sfbuild::ScriptTypeRecord{1, 11600});
    {
        std::unique_ptr<OpenedFile> opened = OpenBytes(b.Build());
        ASSERT_EQ(opened->result, kSerializedFileOK);
        const SerializedFile& file = *opened->file;
        ASSERT_EQ(file.GetTypes().size(), 3u);
        EXPECT_EQ(file.GetObjects()[2].typeIndex, 2u);
        EXPECT_EQ(file.GetTypes()[2].scriptTypeIndex, 1);
        EXPECT_EQ(file.GetTypes()[2].GetClassID(), 114);
        ASSERT_NE(file.GetTypes()[2].tree, nullptr);
        SerializedFile::ProduceData produce;
        ASSERT_TRUE(file.GetProduceData(4294967299ll, produce));
        EXPECT_EQ(produce.scriptPathID, 11600);
    }

    b.objects[2].scriptTypeIndex = 0;
    b.objects[2].isStripped = 1;
    LogCapture log;
    EXPECT_EQ(OpenBytes(b.Build())->result, kSerializedFileInvalid);
    EXPECT_NE(log.Take().find("Invalid serialized file. File: \"MemoryStream\""), std::string::npos);
}

TEST(SerializedFile, OldTypeKeysResolveToTheirRecordsOrTheFirst)
{
    sfbuild::SerializedFileBuilder b = MakeSampleFile(15, false);
    // A type without a class takes the class of its first object.
    b.types[0].classID = -7;
    b.objects[0].type = uint32_t(-7);
    // A key no record carries means type 0.
    sfbuild::ObjectRecord third = b.objects[0];
    third.pathID = 4294967299ll;
    third.type = 777;
    b.objects.push_back(third);
    std::unique_ptr<OpenedFile> opened = OpenBytes(b.Build());
    ASSERT_EQ(opened->result, kSerializedFileOK);
    const SerializedFile& file = *opened->file;
    EXPECT_EQ(ClassOf(file, 1), 1);
    EXPECT_EQ(file.GetObjects()[0].typeIndex, 0u);
    EXPECT_EQ(file.GetObjects()[2].typeIndex, 0u);
    EXPECT_EQ(file.GetTypes()[0].compareFirst, 0);
    EXPECT_EQ(file.GetTypes()[1].compareFirst, 1);
}

TEST(SerializedFile, OldScriptBehaviourNeedsAScriptFieldInItsTree)
{
    sfbuild::TreeNodes withoutScript = sfbuild::SampleScriptTree();
    withoutScript.resize(5);
    sfbuild::TreeNodes variableBefore = sfbuild::SampleScriptTree();
    variableBefore[1].byteSize = -1;
    for (const sfbuild::TreeNodes* tree : {&withoutScript, &variableBefore})
    {
        sfbuild::SerializedFileBuilder b = MakeSampleFile(9, false);
        b.types[1].tree = *tree;
        LogCapture log;
        EXPECT_EQ(OpenBytes(b.Build())->result, kSerializedFileInvalid);
        EXPECT_NE(log.Take().find("Script extraction failure"), std::string::npos);
    }
    // A reference past the object's end is a failed extraction, not a read outside it.
    sfbuild::SerializedFileBuilder b = MakeSampleFile(10, true);
    b.objects[1].data.resize(16);
    LogCapture log;
    EXPECT_EQ(OpenBytes(b.Build())->result, kSerializedFileInvalid);
    EXPECT_NE(log.Take().find("Script extraction failure"), std::string::npos);
}

TEST(SerializedFile, InvalidRecursiveTreeRefusesTheFile)
{
    sfbuild::TreeNodes wide{{"Thing", "Base", -1, 0, 0, 1, 0, 0}};
    for (int i = 0; i < 5001; ++i)
        wide.push_back({"int", "c", 4, i + 1, 0, 1, 0, 1});
    sfbuild::SerializedFileBuilder b = MakeSampleFile(11, false);
    b.types[0].tree = wide;
    LogCapture log;
    EXPECT_EQ(OpenBytes(b.Build())->result, kSerializedFileInvalid);
    const std::string text = log.Take();
    EXPECT_NE(text.find("Fatal error while reading file. Header is invalid!"), std::string::npos);
}

TEST(SerializedFile, FilesOf4GiBOrMoreAreRefusedWithTheSizeMessage)
{
    const std::vector<uint8_t> sample = MakeSampleFile(17, false).Build();
    for (size_t length : {size_t(4294967295ull), size_t(4294967296ull)})
    {
        SerializedFile* file = VEMRO_NEW(SerializedFile, kMemSerialization)(kMemSerialization);
        LogCapture log;
        const int result = file->InitializeRead(VEMRO_NEW(LongReader, kMemFile)(sample, length), nullptr, 0);
        file->Release();
        const std::string text = log.Take();
        if (length == 4294967295ull)
        {
            EXPECT_EQ(result, kSerializedFileOK);
            EXPECT_EQ(text, "");
        }
        else
        {
            EXPECT_EQ(result, kSerializedFileTooLarge);
            EXPECT_NE(
                text.find("Serialized file size of 4.00 GB (4294967296 bytes) exceeds maximum. File name: "
                          "huge.assets.  Serialized files over 4.00 GB (4294967295 bytes) cannot be loaded "
                          "by the player.  Some likely ways to reduce this are utilizing asset bundles, "
                          "re-balancing asset locations, or limiting their serialized size e.g. limiting "
                          "the maximum texture sizes."),
                std::string::npos)
                << text;
        }
    }
}

TEST(SerializedFile, IndicesOutsideTheirTablesRefuseTheFile)
{
    struct Case
    {
        const char* field;
        uint64_t value;
    };
    const Case cases[] = {
        {"objects[1].type", 2},
        {"types[1].scriptTypeIndex", 1},
        {"types[0].scriptTypeIndex", 0xfffe},
        {"scriptTypes[0].localFileIndex", 2},
        {"scriptTypes[0].localFileIndex", 0xffffffffu},
    };
    for (const Case& c : cases)
    {
        sfbuild::Layout layout;
        std::vector<uint8_t> bytes = MakeSampleFile(17, false).Build(&layout);
        SetNamedField(bytes, layout, c.field, c.value);
        LogCapture log;
        EXPECT_EQ(OpenBytes(bytes)->result, kSerializedFileInvalid) << c.field;
        EXPECT_NE(log.Take().find("out of range"), std::string::npos) << c.field;
    }
}

TEST(SerializedFile, OnlyCreatableClassesAreListed)
{
    sfbuild::SerializedFileBuilder b = MakeSampleFile(17, false);
    b.types[0].classID = 0;     // Object: registered with a factory
    b.types[1].classID = 99999; // never registered: a placeholder
    std::unique_ptr<OpenedFile> opened = OpenBytes(b.Build());
    ASSERT_EQ(opened->result, kSerializedFileOK);
    dynamic_array<int64_t> ids(kMemTempAlloc);
    opened->file->GetAllFileIDs(ids);
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_EQ(ids[0], 1);
    const TypeRTTI* placeholder = opened->file->GetTypeOf(sfbuild::SampleSecondPathID(17));
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(placeholder->persistentTypeID, 99999);
    EXPECT_EQ(placeholder, GetUnregisteredType(99999));
}

TEST(SerializedFile, AddedExternalsAreNumberedAfterTheStoredOnes)
{
    std::unique_ptr<OpenedFile> opened = OpenBytes(MakeSampleFile(17, false).Build());
    ASSERT_EQ(opened->result, kSerializedFileOK);
    ExternalFileEntry added;
    added.pathName = "sharedassets1.assets";
    added.type = 2;
    added.guid[1] = 9;
    opened->file->AddExternalRef(added);
    const ExternalFileList& externals = opened->file->GetExternals();
    ASSERT_EQ(externals.size(), 2u);
    EXPECT_STREQ(externals[1].pathName.c_str(), "sharedassets1.assets");
    EXPECT_EQ(externals[1].guid[1], 9u);
    EXPECT_EQ(externals[1].type, 2);
}

TEST(SerializedFile, ExternalRecordsNeverMoveWhenMoreAreAdded)
{
    ExternalFileList list;
    ExternalFileEntry& first = list.push_back();
    first.type = 7;
    for (int i = 0; i < 3000; ++i)
        list.push_back().type = i;
    EXPECT_EQ(&list[0], &first);
    EXPECT_EQ(list[0].type, 7);
    EXPECT_EQ(list[3000].type, 2999);
    EXPECT_EQ(list.size(), 3001u);
}

TEST(SerializedFile, OpensByPathWithAStartOffset)
{
    const std::vector<uint8_t> sample = MakeSampleFile(17, true).Build();
    std::vector<uint8_t> bytes(100, 0x5a);
    bytes.insert(bytes.end(), sample.begin(), sample.end());
    const std::string path = WriteTempFile("serialized_by_path.bin", bytes);
    SerializedFile* file = VEMRO_NEW(SerializedFile, kMemSerialization)(kMemSerialization);
    ASSERT_EQ(file->InitializeRead(path.c_str(), nullptr, kSerializedFileCacheBlockSize, 0, 100, -1),
              kSerializedFileOK);
    EXPECT_EQ(file->GetObjects().size(), 2u);
    EXPECT_EQ(file->GetEndianness(), 1);
    EXPECT_EQ(file->GetOptions() & kOpenedForReading, uint32_t(kOpenedForReading));
    EXPECT_EQ(file->GetRefCount(), 1);
    file->Retain();
    file->Release();
    EXPECT_EQ(file->GetRefCount(), 1);
    file->Release();
}

TEST(SerializedFile, ManyObjectsOfAReplacedClassShareOneNewEntry)
{
    // One new entry per replaced type, not per object, and it reads the old entry's tree.
    for (uint32_t version : {17u, 14u})
    {
        sfbuild::SerializedFileBuilder b = MakeSampleFile(version, false);
        b.types[0].classID = 1046;
        b.objects.resize(1);
        b.objects[0].type = version >= 16 ? 0 : 1046;
        b.objects[0].classID = 1046;
        for (int64_t id = 2; id <= 200; ++id)
        {
            sfbuild::ObjectRecord more = b.objects[0];
            more.pathID = id;
            b.objects.push_back(more);
        }
        std::unique_ptr<OpenedFile> opened = OpenBytes(b.Build());
        ASSERT_EQ(opened->result, kSerializedFileOK);
        const SerializedFile& file = *opened->file;
        ASSERT_EQ(file.GetTypes().size(), 3u) << version;
        for (const SerializedObjectEntry& object : file.GetObjects())
            EXPECT_EQ(object.typeIndex, 2u);
        EXPECT_EQ(file.GetTypes()[2].GetClassID(), 1055);
        EXPECT_EQ(file.GetTypes()[2].tree, file.GetTypes()[0].tree);
    }
}

// A path that names nothing readable, or a file whose bytes vanish between measuring and reading,
// is reported for what it is and never parsed from bytes the read did not write.
TEST(SerializedFile, SourcesThatCannotBeReadSaySoInsteadOfBeingParsed)
{
    const std::vector<uint8_t> sample = MakeSampleFile(17, true).Build();
    const std::string folder = vemro_test::TestTempDir();
    const std::string missing = folder + "no_such.assets";
    struct Case
    {
        std::string path;
        const char* message;
    };
    for (const Case& c : {Case{missing, "\" was not found."}, Case{folder, "\" is not a file."}})
    {
        SerializedFile* file = VEMRO_NEW(SerializedFile, kMemSerialization)(kMemSerialization);
        LogCapture log;
        EXPECT_EQ(file->InitializeRead(c.path.c_str(), nullptr, kSerializedFileCacheBlockSize, 0, 0, -1),
                  kSerializedFileInvalid);
        const std::string text = log.Take();
        EXPECT_NE(text.find(c.message), std::string::npos) << text;
        EXPECT_EQ(text.find("Corrupt"), std::string::npos) << text;
        file->Release();
    }

    const std::string path = WriteTempFile("serialized_shrinks.bin", sample);
    CacheReaderBase* reader =
        VEMRO_NEW(FileCacherRead, kMemFile)(path.c_str(), kSerializedFileCacheBlockSize);
    ASSERT_EQ(::truncate(path.c_str(), 0), 0);
    SerializedFile* file = VEMRO_NEW(SerializedFile, kMemSerialization)(kMemSerialization);
    LogCapture log;
    EXPECT_EQ(file->InitializeRead(reader, nullptr, 0), kSerializedFileInvalid);
    const std::string text = log.Take();
    EXPECT_NE(text.find("Unable to read serialized file"), std::string::npos) << text;
    EXPECT_EQ(text.find("Corrupt"), std::string::npos) << text;
    EXPECT_TRUE(file->GetObjects().empty());
    file->Release();
}
