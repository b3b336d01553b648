#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/objects/Object.h"
#include "Runtime/objects/TypeManager.h"
#include "Runtime/serialize/BinaryStreamReader.h"
#include "Runtime/serialize/BinaryStreamWriter.h"
#include "Runtime/serialize/PPtrRemapTransfer.h"
#include "Runtime/serialize/SerializedFile.h"
#include "Runtime/serialize/TransferRoot.h"
#include "Runtime/serialize/TypeCheckedReader.h"
#include "Runtime/serialize/TypeTree.h"
#include "Runtime/serialize/TypeTreeGenerator.h"
#include "Runtime/serialize/tests/serialized/SerializedTestSupport.h"
#include "TestSupport/LogCapture.h"
#include "tools/sfbuild/SerializedFileBuilder.h"
#include "tools/sfbuild/ValueWriter.h"

namespace
{
TypeRTTI gScorecardType = {nullptr, nullptr, "Scorecard", "", 1900, 0, kRuntimeTypeIndexUnassigned,
                           0,       false,   true};

// Three fields with an align point after the byte: m_Runs (int), m_Flag (UInt8), m_Hits (int).
class Scorecard : public Object
{
public:
    Scorecard() noexcept : Object(kMemBaseObject) {}
    const TypeRTTI* GetType() const noexcept override { return &gScorecardType; }

    int32_t runs = -1;
    uint8_t flag = 0xff;
    int32_t hits = -1;
    int resets = 0;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept
    {
        transfer.Transfer(runs, "m_Runs");
        transfer.Transfer(flag, "m_Flag");
        transfer.Align();
        transfer.Transfer(hits, "m_Hits");
    }
    void Reset() noexcept override { ++resets; }
    void TransferVirtual(BinaryStreamWriter& transfer) noexcept override { TransferRoot(*this, transfer); }
    void TransferVirtual(PPtrRemapTransfer& transfer) noexcept override { TransferRoot(*this, transfer); }
    void TransferVirtual(BinaryStreamReaderT<false>& transfer) noexcept override
    {
        TransferRoot(*this, transfer);
    }
    void TransferVirtual(BinaryStreamReaderT<true>& transfer) noexcept override
    {
        TransferRoot(*this, transfer);
    }
    void TransferVirtual(TypeTreeGenerator& transfer) noexcept override { TransferRoot(*this, transfer); }
    void TransferVirtual(TypeCheckedReader& transfer) noexcept override { TransferRoot(*this, transfer); }
};

sfbuild::TreeNodes ToNodes(const TypeTree& tree)
{
    sfbuild::TreeNodes nodes;
    for (size_t i = 0; i < tree.GetNodeCount(); ++i)
    {
        TypeTreeIterator it(&tree, i);
        const TypeTreeNode& node = it.GetNode();
        nodes.push_back({it.Type(), it.Name(), node.m_ByteSize, node.m_Index, node.m_IsArray, node.m_Version,
                         node.m_MetaFlag, node.m_Depth});
    }
    return nodes;
}

sfbuild::TreeNodes CurrentTree()
{
    Scorecard probe;
    TypeTree tree;
    GenerateTypeTree(probe, tree, kTreeForComparison);
    return ToNodes(tree);
}

sfbuild::SerializedFileBuilder OneScorecardFile(bool bigEndian, const sfbuild::TreeNodes& tree,
                                                std::vector<uint8_t> data)
{
    sfbuild::SerializedFileBuilder b;
    b.bigEndian = bigEndian;
    sfbuild::TypeRecord type;
    type.classID = 1900;
    type.tree = tree;
    b.types = {type};
    sfbuild::ObjectRecord object;
    object.pathID = 7;
    object.type = 0;
    object.data = std::move(data);
    b.objects = {object};
    return b;
}

std::vector<uint8_t> ScorecardBytes(bool bigEndian, int32_t runs, uint8_t flag, int32_t hits)
{
    sfbuild::ByteWriter w(bigEndian);
    w.U32(uint32_t(runs)).U8(flag).AlignTo(4).U32(uint32_t(hits));
    return w.Data();
}
} // namespace

TEST(SerializedFileReadObject, SameLayoutReadsWithThePlainReaderInEitherByteOrder)
{
    for (bool bigEndian : {false, true})
    {
        std::unique_ptr<OpenedFile> opened = OpenBytes(
            OneScorecardFile(bigEndian, CurrentTree(), ScorecardBytes(bigEndian, 12, 1, 34)).Build());
        ASSERT_EQ(opened->result, kSerializedFileOK);
        Scorecard card;
        const TypeTree* stored = nullptr;
        bool didRead = true;
        LogCapture log;
        opened->file->ReadObject(7, 1, true, &stored, &didRead, card);
        EXPECT_EQ(log.Take(), "");
        EXPECT_EQ(card.runs, 12);
        EXPECT_EQ(card.flag, 1);
        EXPECT_EQ(card.hits, 34);
        EXPECT_EQ(card.resets, 0);
        EXPECT_FALSE(didRead);
        EXPECT_EQ(stored, opened->file->GetTypes()[0].tree);
        EXPECT_EQ(opened->file->GetTypes()[0].layoutState, 0);
    }
}

TEST(SerializedFileReadObject, DifferentLayoutReadsThroughTheStoredTree)
{
    // Stored by an older class: m_Hits first, no m_Flag.
    const sfbuild::TreeNodes old{{"Scorecard", "Base", 8, -1, 0, 1, 0, 0},
                                 {"int", "m_Hits", 4, 0, 0, 1, 0, 1},
                                 {"int", "m_Runs", 4, 1, 0, 1, 0, 1}};
    for (bool bigEndian : {false, true})
    {
        const sfbuild::Value stored = sfbuild::Value::Fields(
            {{"m_Hits", sfbuild::Value::Int(56)}, {"m_Runs", sfbuild::Value::Int(78)}});
        std::unique_ptr<OpenedFile> opened =
            OpenBytes(OneScorecardFile(bigEndian, old, sfbuild::WriteValue(old, stored, bigEndian)).Build());
        ASSERT_EQ(opened->result, kSerializedFileOK);
        Scorecard card;
        bool didRead = false;
        opened->file->ReadObject(7, 1, true, nullptr, &didRead, card);
        EXPECT_TRUE(didRead);
        EXPECT_EQ(opened->file->GetTypes()[0].layoutState, 1);
        EXPECT_EQ(card.hits, 56);
        EXPECT_EQ(card.runs, 78);
        EXPECT_EQ(card.flag, 0xff); // not stored: keeps its value
        EXPECT_EQ(card.resets, 1);
    }
}

TEST(SerializedFileReadObject, DataOfAnotherSizeThanItsRecordIsReported)
{
    // Longer data: the class stops early, and the mismatch names the counts.
    std::vector<uint8_t> longer = ScorecardBytes(false, 1, 2, 3);
    longer.resize(16);
    std::unique_ptr<OpenedFile> opened = OpenBytes(OneScorecardFile(false, CurrentTree(), longer).Build());
    ASSERT_EQ(opened->result, kSerializedFileOK);
    Scorecard card;
    LogCapture log;
    opened->file->ReadObject(7, 1, true, nullptr, nullptr, card);
    EXPECT_NE(
        log.Take().find("Mismatched serialization in the builtin class '[UNREGISTERED]'. (Read 12 bytes "
                        "but expected 16 bytes)"),
        std::string::npos);
    EXPECT_EQ(card.hits, 3);

    // Shorter data: the reader stops at the record's end and says so; nothing past it is read.
    std::vector<uint8_t> shorter = ScorecardBytes(false, 1, 2, 3);
    shorter.resize(8);
    opened = OpenBytes(OneScorecardFile(false, CurrentTree(), shorter).Build());
    ASSERT_EQ(opened->result, kSerializedFileOK);
    Scorecard cut;
    opened->file->ReadObject(7, 1, true, nullptr, nullptr, cut);
    EXPECT_NE(log.Take().find("[Position out of bounds!]"), std::string::npos);
    EXPECT_EQ(cut.runs, 1);
    EXPECT_EQ(cut.hits, 0);
}

TEST(SerializedFileReadObject, AbsentObjectIsNotRead)
{
    std::unique_ptr<OpenedFile> opened =
        OpenBytes(OneScorecardFile(false, CurrentTree(), ScorecardBytes(false, 1, 2, 3)).Build());
    ASSERT_EQ(opened->result, kSerializedFileOK);
    Scorecard card;
    bool didRead = true;
    const TypeTree* stored = reinterpret_cast<const TypeTree*>(&card);
    opened->file->ReadObject(8, 1, true, &stored, &didRead, card);
    EXPECT_FALSE(didRead);
    EXPECT_EQ(card.runs, -1);
    EXPECT_EQ(opened->file->GetTypes()[0].layoutState, -1);
}

TEST(SerializedFileReadObject, BuiltInResourceObjectsAreHidden)
{
    std::unique_ptr<OpenedFile> opened = OpenBytes(
        OneScorecardFile(false, CurrentTree(), ScorecardBytes(false, 1, 2, 3)).Build(), kBuiltInResourceFile);
    ASSERT_EQ(opened->result, kSerializedFileOK);
    Scorecard card;
    opened->file->ReadObject(7, 1, true, nullptr, nullptr, card);
    EXPECT_EQ(card.GetHideFlags(), 63);
    EXPECT_EQ(card.runs, 1);
}

// Records are found by path identifier however the file lists them: without gaps (found by
// subtraction), with gaps or out of order (through the index), and twice (the first record counts).
// The newest version keeps its records in the metadata, which lies in the reader's memory or in a
// buffer read from disk; older versions decode them into a table.
TEST(SerializedFileReadObject, ObjectsAreFoundByPathIdentifierHoweverTheFileListsThem)
{
    struct Layout
    {
        const char* name;
        std::vector<int64_t> pathIDs;
        std::vector<int64_t> absent;
    };
    const int64_t kTop = INT64_MAX;
    const std::vector<Layout> layouts = {
        {"no gaps", {1, 2, 3, 4, 5}, {0, 6, -1, kTop}},
        {"no gaps through zero", {-2, -1, 0, 1}, {-3, 2, kTop}},
        {"no gaps at the top", {kTop - 2, kTop - 1, kTop}, {kTop - 3, 0, INT64_MIN}},
        {"gaps", {1, 2, 4, 1000, int64_t(1) << 40}, {0, 3, 5, 999, (int64_t(1) << 40) + 1}},
        {"same low bits",
         {int64_t(1) << 32, int64_t(2) << 32, int64_t(3) << 32, int64_t(5) << 32},
         {0, int64_t(4) << 32, 1}},
        {"out of order", {5, 3, 9, 1}, {2, 4, 10}},
        {"listed twice", {1, 2, 2, 3}, {0, 4}},
    };
    for (const Layout& layout : layouts)
        for (uint32_t version : {17u, 16u})
            for (bool bigEndian : {false, true})
                for (bool fromDisk : {false, true})
                {
                    SCOPED_TRACE(testing::Message() << layout.name << ", version " << version
                                                    << (bigEndian ? ", big-endian" : ", little-endian")
                                                    << (fromDisk ? ", from disk" : ", from memory"));
                    sfbuild::SerializedFileBuilder b = OneScorecardFile(bigEndian, CurrentTree(), {});
                    b.version = version;
                    b.objects.clear();
                    for (size_t i = 0; i < layout.pathIDs.size(); ++i)
                    {
                        sfbuild::ObjectRecord object;
                        object.pathID = layout.pathIDs[i];
                        object.data = ScorecardBytes(bigEndian, int32_t(i), 0, int32_t(i) * 10);
                        b.objects.push_back(object);
                    }
                    const std::vector<uint8_t> bytes = b.Build();
                    std::unique_ptr<OpenedFile> opened;
                    SerializedFile* file = nullptr;
                    if (fromDisk)
                    {
                        file = VEMRO_NEW(SerializedFile, kMemSerialization)(kMemSerialization);
                        const std::string path = WriteTempFile("found_by_path.bin", bytes);
                        ASSERT_EQ(
                            file->InitializeRead(path.c_str(), nullptr, kSerializedFileCacheBlockSize, 0),
                            kSerializedFileOK);
                    }
                    else
                    {
                        opened = OpenBytes(bytes);
                        ASSERT_EQ(opened->result, kSerializedFileOK);
                        file = opened->file;
                    }

                    ASSERT_EQ(file->GetObjects().size(), layout.pathIDs.size());
                    for (size_t i = 0; i < layout.pathIDs.size(); ++i)
                    {
                        const int64_t pathID = layout.pathIDs[i];
                        EXPECT_EQ(file->GetObjects()[i].pathID, pathID);
                        EXPECT_TRUE(file->IsAvailable(pathID)) << pathID;
                        EXPECT_EQ(file->GetTypeOf(pathID), file->GetTypes()[0].type) << pathID;
                        size_t first = 0;
                        while (layout.pathIDs[first] != pathID)
                            ++first;
                        Scorecard card;
                        file->ReadObject(pathID, 1, true, nullptr, nullptr, card);
                        EXPECT_EQ(card.runs, int32_t(first)) << pathID;
                        EXPECT_EQ(card.hits, int32_t(first) * 10) << pathID;
                    }
                    for (int64_t pathID : layout.absent)
                    {
                        EXPECT_FALSE(file->IsAvailable(pathID)) << pathID;
                        SerializedFile::ProduceData produce;
                        EXPECT_FALSE(file->GetProduceData(pathID, produce)) << pathID;
                    }
                    EXPECT_EQ(file->GetHighestID(), layout.pathIDs.back());
                    if (fromDisk)
                        file->Release();
                }
}
