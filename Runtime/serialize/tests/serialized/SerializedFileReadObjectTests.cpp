#include <gtest/gtest.h>

#include <string>
#include <vector>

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
