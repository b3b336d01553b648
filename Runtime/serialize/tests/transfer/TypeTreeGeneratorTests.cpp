#include <gtest/gtest.h>

#include <vector>

#include "Runtime/serialize/tests/transfer/TransferTestSupport.h"

namespace
{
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

// Every field shape a class can have: primitives, a string, a persistent pointer, a container, a
// nested record and a trailing byte with an align point.
struct Roster
{
    int32_t count = 0;
    float weight = 0;
    core::string name;
    PPtr<Object> target;
    dynamic_array<int16_t> values = dynamic_array<int16_t>(kMemTempAlloc);
    Vector3 position;
    uint8_t enabled = 0;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(count, "m_Count");
        transfer.Transfer(weight, "m_Weight");
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(target, "m_Target", kStrongReference);
        transfer.Transfer(values, "m_Values");
        transfer.Transfer(position, "m_Position");
        transfer.Transfer(enabled, "m_Enabled", kOnOffValue);
        transfer.Align();
    }
};

struct NodeRow
{
    int depth;
    const char* name;
    const char* type;
    int32_t byteSize;
    int32_t index;
    uint32_t metaFlags;
    bool isArray;
    int16_t version = 1;
};

void ExpectNodes(const TypeTree& tree, const std::vector<NodeRow>& rows)
{
    ASSERT_EQ(tree.GetNodeCount(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
    {
        const TypeTreeIterator node(&tree, i);
        const NodeRow& row = rows[i];
        SCOPED_TRACE(testing::Message() << "node " << i << " " << row.name);
        EXPECT_EQ(node.Depth(), row.depth);
        EXPECT_STREQ(node.Name(), row.name);
        EXPECT_STREQ(node.Type(), row.type);
        EXPECT_EQ(node.ByteSize(), row.byteSize);
        EXPECT_EQ(node.Index(), row.index);
        EXPECT_EQ(node.MetaFlags(), row.metaFlags);
        EXPECT_EQ(node.IsArray(), row.isArray);
        EXPECT_EQ(node.Version(), row.version);
    }
}

struct Flagged
{
    int32_t a = 0, hidden = 0, b = 0;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(a, "a");
        transfer.Transfer(hidden, "hidden", kUnnumberedField);
        transfer.Transfer(b, "b");
    }
};

struct Blob
{
    StreamingInfo info;
    uint32_t byteCount = 0;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(3);
        transfer.TransferStreamingInfo(info, "m_StreamData");
        transfer.TransferTypelessData(byteCount, "m_Bytes");
        transfer.TransferTypelessDataBytes(byteCount, nullptr);
    }
};

int32_t OffsetIn(const void* object, const void* field)
{
    return int32_t(static_cast<const uint8_t*>(field) - static_cast<const uint8_t*>(object));
}

class TypeTreeGeneration : public testing::Test
{
protected:
    void SetUp() override { StartTransferTests(); }
};
} // namespace

TEST_F(TypeTreeGeneration, BuildsOneNodePerFieldWithSizesFlagsAndIndicesInVisitOrder)
{
    Roster roster;
    TypeTree tree;
    GenerateRecordTree(roster, "Roster", tree);
    ExpectNodes(tree, {
                          {0, "Base", "Roster", -1, 0, 0x8000, false},
                          {1, "m_Count", "int", 4, 1, 0, false},
                          {1, "m_Weight", "float", 4, 2, 0, false},
                          {1, "m_Name", "string", -1, 3, 0x8000, false},
                          {2, "Array", "Array", -1, 4, 0x4001, true},
                          {3, "size", "int", 4, 5, 0x1, false},
                          {3, "data", "char", 1, 6, 0x1, false},
                          {1, "m_Target", "PPtr<Object>", 12, 7, 0x40, false},
                          {2, "m_FileID", "int", 4, 8, 0x41, false},
                          {2, "m_PathID", "SInt64", 8, 9, 0x41, false},
                          {1, "m_Values", "vector", -1, 10, 0, false},
                          {2, "Array", "Array", -1, 11, 0, true},
                          {3, "size", "int", 4, 12, 0, false},
                          {3, "data", "SInt16", 2, 13, 0, false},
                          {1, "m_Position", "Vector3f", 12, 14, 0, false},
                          {2, "x", "float", 4, 15, 0, false},
                          {2, "y", "float", 4, 16, 0, false},
                          {2, "z", "float", 4, 17, 0, false},
                          {1, "m_Enabled", "UInt8", 1, 18, 0x4100, false},
                      });
}

TEST_F(TypeTreeGeneration, RecordsOffsetsOnlyForAddressesInsideTheObjectOrTheSecondRange)
{
    Roster roster;
    TypeTree tree;
    GenerateRecordTree(roster, "Roster", tree);
    const TypeTreeIterator root = tree.Root();
    EXPECT_EQ(root.ByteOffset(), -1);
    EXPECT_EQ(root.FindChildPath("m_Count").ByteOffset(), OffsetIn(&roster, &roster.count));
    EXPECT_EQ(root.FindChildPath("m_Name").ByteOffset(), OffsetIn(&roster, &roster.name));
    EXPECT_EQ(root.FindChildPath("m_Position.y").ByteOffset(), OffsetIn(&roster, &roster.position.y));
    EXPECT_EQ(root.FindChildPath("m_Enabled").ByteOffset(), OffsetIn(&roster, &roster.enabled));
    // The element node describes a temporary and the count is a local: neither is in the object.
    EXPECT_EQ(root.FindChildPath("m_Values.Array.data").ByteOffset(), -1);
    EXPECT_EQ(root.FindChildPath("m_Values.Array.size").ByteOffset(), -1);

    // A field of a second block (a script's managed instance) is recorded with bit 31 set.
    struct Managed
    {
        int32_t speed = 0;
        int32_t spin = 0;
    } managed;
    int32_t onStack = 0;
    TypeTree second;
    TypeTreeGenerator generator(0, second, &roster, sizeof(roster));
    generator.SetSecondRange(&managed, sizeof(managed));
    generator.BeginTransfer("Base", "Pitch", nullptr, 0);
    generator.Transfer(managed.spin, "spin");
    generator.Transfer(onStack, "local");
    generator.EndTransfer();
    EXPECT_EQ(uint32_t(second.Root().FindChildPath("spin").ByteOffset()), 0x80000004u);
    EXPECT_EQ(second.Root().FindChildPath("local").ByteOffset(), -1);
}

TEST_F(TypeTreeGeneration, UnnumberedFieldsGetNoIndexOnlyWhenTheOptionAsksForIt)
{
    Flagged flagged;
    struct Case
    {
        uint32_t options;
        int32_t hiddenIndex, bIndex;
    };
    for (const Case& c : {Case{0, 2, 3}, Case{kNoIndexForUnnumberedFields, -1, 2}})
    {
        TypeTree tree;
        GenerateRecordTree(flagged, "Flagged", tree, c.options);
        EXPECT_EQ(tree.Root().FindChildPath("hidden").Index(), c.hiddenIndex) << c.options;
        EXPECT_EQ(tree.Root().FindChildPath("b").Index(), c.bIndex) << c.options;
    }
}

TEST_F(TypeTreeGeneration, FixedRecordsHaveTheirShapesAndVersionsLandOnTheOpenNode)
{
    Blob blob;
    TypeTree tree;
    GenerateRecordTree(blob, "Blob", tree);
    ExpectNodes(tree, {
                          {0, "Base", "Blob", -1, 0, 0x8000, false, 3},
                          {1, "m_StreamData", "StreamingInfo", -1, 1, 0x8000, false},
                          {2, "offset", "unsigned int", 4, 2, 0, false},
                          {2, "size", "unsigned int", 4, 3, 0, false},
                          {2, "path", "string", -1, 4, 0x8000, false},
                          {3, "Array", "Array", -1, 5, 0x4001, true},
                          {4, "size", "int", 4, 6, 0x1, false},
                          {4, "data", "char", 1, 7, 0x1, false},
                          {1, "m_Bytes", "TypelessData", -1, 8, 0x4000, true},
                          {2, "size", "int", 4, 9, 0, false},
                          {2, "data", "UInt8", 1, 10, 0, false},
                      });
}
