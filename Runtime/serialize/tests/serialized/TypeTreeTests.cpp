#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/core/strings/CommonStrings.h"
#include "Runtime/serialize/TypeTree.h"
#include "TestSupport/LogCapture.h"
#include "tools/sfbuild/SampleFiles.h"
#include "tools/sfbuild/SerializedFileBuilder.h"

namespace
{
const char kHeaderInvalid[] = "Fatal error while reading file. Header is invalid!";

bool Read(TypeTree& tree, const std::vector<uint8_t>& bytes, int version, bool swap,
          size_t* consumed = nullptr)
{
    const uint8_t* cursor = bytes.data();
    const bool ok = tree.ReadBinary(cursor, bytes.data() + bytes.size(), version, swap);
    if (consumed != nullptr)
        *consumed = size_t(cursor - bytes.data());
    return ok;
}

// A tree built through the public building calls: Base { a { x, y }, b }.
void BuildSmallTree(TypeTree& tree)
{
    TypeTreeIterator root = tree.Root();
    tree.SetTypeName(root, "Thing");
    tree.SetName(root, "Base");
    TypeTreeIterator a = tree.AddChildNode(root);
    tree.SetTypeName(a, "Vector2f");
    tree.SetName(a, "a");
    TypeTreeIterator x = tree.AddChildNode(a);
    tree.SetTypeName(x, "float");
    tree.SetName(x, "x");
    TypeTreeIterator y = tree.AddChildNode(a);
    tree.SetTypeName(y, "float");
    tree.SetName(y, "y");
    TypeTreeIterator b = tree.AddChildNode(root);
    tree.SetTypeName(b, "int");
    tree.SetName(b, "b");
}

// A tree of depth+1 nodes, each the only child of the one before.
sfbuild::TreeNodes Chain(int depth)
{
    sfbuild::TreeNodes nodes;
    for (int i = 0; i <= depth; ++i)
        nodes.push_back({"int", "n" + std::to_string(i), 4, i, 0, 1, 0, uint8_t(i)});
    return nodes;
}

sfbuild::TreeNodes Wide(int children)
{
    sfbuild::TreeNodes nodes{{"Thing", "Base", -1, 0, 0, 1, 0, 0}};
    for (int i = 0; i < children; ++i)
        nodes.push_back({"int", "c", 4, i + 1, 0, 1, 0, 1});
    return nodes;
}
} // namespace

TEST(TypeTree, NewTreeHoldsOnlyTheDefaultRoot)
{
    TypeTree tree;
    ASSERT_EQ(tree.GetNodeCount(), 1u);
    const TypeTreeNode& root = tree.GetNode(0);
    EXPECT_EQ(root.m_Version, 1);
    EXPECT_EQ(root.m_Depth, 0);
    EXPECT_EQ(root.m_IsArray, 0);
    EXPECT_EQ(root.m_MetaFlag, 0u);
    EXPECT_EQ(root.m_TypeOffset, 0u);
    EXPECT_EQ(root.m_NameOffset, 0u);
    EXPECT_EQ(root.m_ByteSize, -1);
    EXPECT_EQ(root.m_Index, -1);
    EXPECT_EQ(tree.GetMemoryLabel(), kMemTypeTree);
}

TEST(TypeTree, InterningStoresOwnTextsOnceAndCommonTextsNotAtAll)
{
    struct Case
    {
        const char* text;
        uint32_t commonOffset;
    };
    const Case common[] = {{"AABB", 0}, {"int", 222}, {"m_Script", 490}, {"Type*", 1051}, {"", 1057}};
    TypeTree tree;
    for (const Case& c : common)
    {
        EXPECT_EQ(tree.InternString(c.text), c.commonOffset | 0x80000000u) << c.text;
        // A pointer into the buffer is recognised as well as equal text.
        EXPECT_EQ(tree.InternString(kCommonStringBuffer + c.commonOffset), c.commonOffset | 0x80000000u);
    }
    EXPECT_TRUE(tree.GetStringBuffer().empty());

    EXPECT_EQ(tree.InternString("m_Speed"), 0u);
    EXPECT_EQ(tree.InternString("m_Other"), 8u);
    EXPECT_EQ(tree.InternString("m_Speed"), 0u);
    EXPECT_EQ(tree.GetStringBuffer().size(), 16u);
    EXPECT_STREQ(tree.GetString(8), "m_Other");
    EXPECT_STREQ(tree.GetString(222 | 0x80000000u), "int");
}

TEST(TypeTree, NavigationFollowsDepthInPreOrder)
{
    TypeTree tree;
    BuildSmallTree(tree);
    TypeTreeIterator root = tree.Root();
    TypeTreeIterator a = root.FirstChild();
    ASSERT_FALSE(a.IsNull());
    EXPECT_STREQ(a.Name(), "a");
    EXPECT_STREQ(a.Type(), "Vector2f");
    EXPECT_STREQ(a.FirstChild().Name(), "x");
    EXPECT_STREQ(a.FirstChild().NextSibling().Name(), "y");
    EXPECT_TRUE(a.FirstChild().NextSibling().NextSibling().IsNull());
    EXPECT_STREQ(a.NextSibling().Name(), "b");
    EXPECT_TRUE(a.NextSibling().NextSibling().IsNull());
    EXPECT_EQ(root.LastChild(), a.NextSibling());
    EXPECT_EQ(a.LastChild().Parent(), a);
    EXPECT_EQ(a.Parent(), root);
    EXPECT_TRUE(root.Parent().IsNull());
    EXPECT_TRUE(a.NextSibling().FirstChild().IsNull());

    // Empty iterators end every walk.
    TypeTreeIterator empty;
    EXPECT_TRUE(empty.FirstChild().IsNull());
    EXPECT_TRUE(empty.NextSibling().IsNull());
    EXPECT_TRUE(empty.Parent().IsNull());
    EXPECT_TRUE(empty.LastChild().IsNull());
    EXPECT_TRUE(empty.FindChildPath("a").IsNull());
}

TEST(TypeTree, FindChildPathMatchesWholeSegments)
{
    TypeTree tree;
    BuildSmallTree(tree);
    struct Case
    {
        const char* path;
        const char* expected; // null: nothing found
    };
    const Case cases[] = {
        {"a.y", "y"},  {"a", "a"},      {"b", "b"},     {"a.z", nullptr},
        {"", nullptr}, {"a.", nullptr}, {"x", nullptr},
    };
    for (const Case& c : cases)
    {
        TypeTreeIterator found = tree.Root().FindChildPath(c.path);
        if (c.expected == nullptr)
        {
            EXPECT_TRUE(found.IsNull()) << c.path;
        }
        else
        {
            ASSERT_FALSE(found.IsNull()) << c.path;
            EXPECT_STREQ(found.Name(), c.expected);
        }
    }
    // A first segment that is only a prefix of a child's name finds nothing.
    TypeTree named;
    TypeTreeIterator child = named.AddChildNode(named.Root());
    named.SetName(child, "m_Position");
    EXPECT_TRUE(named.Root().FindChildPath("m_Pos").IsNull());
    EXPECT_FALSE(named.Root().FindChildPath("m_Position").IsNull());
}

TEST(TypeTree, ByteOffsetsGrowWithUnrecordedEntries)
{
    TypeTree tree;
    BuildSmallTree(tree);
    TypeTreeIterator b = tree.Root().LastChild();
    EXPECT_EQ(b.ByteOffset(), -1);
    tree.SetByteOffset(b, 12);
    ASSERT_EQ(tree.GetByteOffsets().size(), b.GetPosition() + 1);
    EXPECT_EQ(b.ByteOffset(), 12);
    EXPECT_EQ(tree.Root().ByteOffset(), -1);
    EXPECT_EQ(tree.Root().FirstChild().ByteOffset(), -1);

    TypeTree copy(tree);
    EXPECT_EQ(copy.Root().LastChild().ByteOffset(), 12);
    EXPECT_TRUE(CompareTypeTrees(copy.Root(), tree.Root()));
}

TEST(TypeTree, ComparisonIgnoresIndexArrayFlagAndMetaFlagsOtherThanAlign)
{
    auto build = [](void (*change)(TypeTree&))
    {
        TypeTree* tree = new TypeTree;
        BuildSmallTree(*tree);
        if (change != nullptr)
            change(*tree);
        return std::unique_ptr<TypeTree>(tree);
    };
    struct Case
    {
        const char* what;
        void (*change)(TypeTree&);
        bool equal;
    };
    const Case cases[] = {
        {"index", [](TypeTree& t) { t.GetNode(2).m_Index = 77; }, true},
        {"meta flag 0x1", [](TypeTree& t) { t.GetNode(2).m_MetaFlag |= 0x1; }, true},
        {"array flag", [](TypeTree& t) { t.GetNode(1).m_IsArray = 1; }, true},
        {"align flag", [](TypeTree& t) { t.GetNode(2).m_MetaFlag |= 0x4000; }, false},
        {"byte size", [](TypeTree& t) { t.GetNode(4).m_ByteSize = 8; }, false},
        {"version", [](TypeTree& t) { t.GetNode(1).m_Version = 2; }, false},
        {"field name", [](TypeTree& t) { t.SetName(TypeTreeIterator(&t, 3), "z"); }, false},
        {"type name", [](TypeTree& t) { t.SetTypeName(TypeTreeIterator(&t, 4), "float"); }, false},
        {"extra child", [](TypeTree& t) { t.SetName(t.AddChildNode(TypeTreeIterator(&t, 4)), "more"); },
         false},
    };
    std::unique_ptr<TypeTree> reference = build(nullptr);
    for (const Case& c : cases)
    {
        std::unique_ptr<TypeTree> changed = build(c.change);
        EXPECT_EQ(CompareTypeTrees(reference->Root(), changed->Root()), c.equal) << c.what;
        EXPECT_EQ(CompareTypeTrees(changed->Root(), reference->Root()), c.equal) << c.what;
    }
}

TEST(TypeTree, OldSizedIntegerNamesCompareEqualToCurrentNames)
{
    sfbuild::TreeNodes stored{{"Thing", "Base", -1, 0, 0, 1, 0, 0},
                              {"SInt32", "m_Count", 4, 1, 0, 1, 0, 1},
                              {"UInt32", "m_Mask", 4, 2, 0, 1, 0, 1}};
    TypeTree read;
    ASSERT_TRUE(Read(read, sfbuild::WriteTypeTreeRecursive(stored, 9, false), 9, false));

    TypeTree generated;
    generated.SetTypeName(generated.Root(), "Thing");
    generated.SetName(generated.Root(), "Base");
    TypeTreeIterator count = generated.AddChildNode(generated.Root());
    generated.SetTypeName(count, "int");
    generated.SetName(count, "m_Count");
    generated.GetNode(count).m_ByteSize = 4;
    TypeTreeIterator mask = generated.AddChildNode(generated.Root());
    generated.SetTypeName(mask, "unsigned int");
    generated.SetName(mask, "m_Mask");
    generated.GetNode(mask).m_ByteSize = 4;

    EXPECT_STREQ(read.Root().FirstChild().Type(), "int");
    EXPECT_STREQ(read.Root().LastChild().Type(), "unsigned int");
    EXPECT_TRUE(CompareTypeTrees(read.Root(), generated.Root()));
}

TEST(TypeTree, BlobFormReadsBackInBothByteOrders)
{
    const sfbuild::TreeNodes nodes = sfbuild::SampleScriptTree();
    for (bool swap : {false, true})
    {
        std::vector<uint8_t> bytes = sfbuild::WriteTypeTreeBlob(nodes, swap);
        bytes.push_back(0xee); // what follows the tree is not consumed
        TypeTree tree;
        size_t consumed = 0;
        ASSERT_TRUE(Read(tree, bytes, 17, swap, &consumed));
        EXPECT_EQ(consumed, bytes.size() - 1);
        ASSERT_EQ(tree.GetNodeCount(), nodes.size());
        for (size_t i = 0; i < nodes.size(); ++i)
        {
            TypeTreeIterator it(&tree, i);
            EXPECT_EQ(it.Name(), nodes[i].name);
            EXPECT_EQ(it.Type(), nodes[i].type);
            EXPECT_EQ(it.ByteSize(), nodes[i].byteSize);
            EXPECT_EQ(it.Index(), nodes[i].index);
            EXPECT_EQ(it.Version(), nodes[i].version);
            EXPECT_EQ(it.MetaFlags(), nodes[i].metaFlags);
            EXPECT_EQ(it.Depth(), nodes[i].depth);
        }
        EXPECT_TRUE(tree.GetByteOffsets().empty());
        EXPECT_FALSE(tree.Root().FindChildPath("m_Script.m_PathID").IsNull());
    }
}

TEST(TypeTree, FormFollowsTheFileVersion)
{
    const sfbuild::TreeNodes nodes = sfbuild::SamplePlainTree();
    const std::vector<uint8_t> blob = sfbuild::WriteTypeTreeBlob(nodes, false);
    struct Case
    {
        int version;
        bool blob;
    };
    const Case cases[] = {{2, false},  {3, false}, {9, false}, {10, true},
                          {11, false}, {12, true}, {17, true}};
    for (const Case& c : cases)
    {
        const std::vector<uint8_t> bytes =
            c.blob ? blob : sfbuild::WriteTypeTreeRecursive(nodes, uint32_t(c.version), false);
        TypeTree tree;
        size_t consumed = 0;
        ASSERT_TRUE(Read(tree, bytes, c.version, false, &consumed)) << c.version;
        EXPECT_EQ(consumed, bytes.size()) << c.version;
        ASSERT_EQ(tree.GetNodeCount(), nodes.size()) << c.version;
        EXPECT_STREQ(tree.Root().FindChildPath("m_Name.Array.data").Type(), "char");
        // Version 3 stores neither index nor meta flags.
        EXPECT_EQ(tree.Root().FirstChild().Index(), c.version == 3 ? -1 : 0) << c.version;
        EXPECT_EQ(tree.Root().FirstChild().MetaFlags(), c.version == 3 ? 0u : 0x4000u) << c.version;
    }
}

TEST(TypeTree, BlobThatDoesNotFitFailsSilently)
{
    const std::vector<uint8_t> good = sfbuild::WriteTypeTreeBlob(sfbuild::SamplePlainTree(), false);
    struct Case
    {
        const char* what;
        uint32_t nodeCount;
        uint32_t stringSize;
        size_t keep; // bytes of `good` kept
    };
    const uint32_t nodes = 7;
    uint32_t strings = 0;
    std::memcpy(&strings, good.data() + 4, 4);
    const Case cases[] = {
        {"one byte short", nodes, strings, good.size() - 1},
        {"node count wraps 32 bits", 0xffffffffu, strings, good.size()},
        {"node count times 24 wraps", 0x0aaaaaabu, strings, good.size()},
        {"string size past the end", nodes, 0xffffffffu, good.size()},
        {"no root", 0, 0, good.size()},
        {"only the counts", nodes, strings, 8},
        {"not even the counts", nodes, strings, 7},
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> bytes(good.begin(), good.begin() + long(c.keep));
        if (bytes.size() >= 8)
        {
            std::memcpy(bytes.data(), &c.nodeCount, 4);
            std::memcpy(bytes.data() + 4, &c.stringSize, 4);
        }
        LogCapture log;
        TypeTree tree;
        size_t consumed = 99;
        EXPECT_FALSE(Read(tree, bytes, 17, false, &consumed)) << c.what;
        EXPECT_EQ(consumed, 0u) << c.what;
        EXPECT_EQ(log.Take(), "") << c.what;
    }
}

TEST(TypeTree, BlobWhoseDepthsAreNotAPreOrderTreeIsRefused)
{
    sfbuild::TreeNodes skipping = sfbuild::SamplePlainTree();
    skipping[2].depth = 3; // deeper than one below its predecessor
    sfbuild::TreeNodes secondRoot = sfbuild::SamplePlainTree();
    secondRoot[3].depth = 0;
    for (const sfbuild::TreeNodes* nodes : {&skipping, &secondRoot})
    {
        TypeTree tree;
        EXPECT_FALSE(Read(tree, sfbuild::WriteTypeTreeBlob(*nodes, false), 17, false));
    }
}

TEST(TypeTree, RecursiveChildCountLimitIs5000)
{
    for (int children : {5000, 5001})
    {
        LogCapture log;
        TypeTree tree;
        const bool ok = Read(tree, sfbuild::WriteTypeTreeRecursive(Wide(children), 9, false), 9, false);
        EXPECT_EQ(ok, children == 5000);
        const std::string text = log.Take();
        EXPECT_EQ(text.find(kHeaderInvalid) != std::string::npos, children == 5001) << text;
        if (ok)
        {
            EXPECT_EQ(tree.GetNodeCount(), 5001u);
        }
    }
}

TEST(TypeTree, RecursiveRecordsBelowLevel50AreRefusedEvenWithoutChildren)
{
    for (int depth : {49, 50})
    {
        LogCapture log;
        TypeTree tree;
        const bool ok = Read(tree, sfbuild::WriteTypeTreeRecursive(Chain(depth), 11, true), 11, true);
        EXPECT_EQ(ok, depth == 49);
        const std::string text = log.Take();
        // One message for the failing record, none for its ancestors.
        const size_t first = text.find(kHeaderInvalid);
        EXPECT_EQ(first != std::string::npos, depth == 50);
        if (first != std::string::npos)
        {
            EXPECT_EQ(text.find(kHeaderInvalid, first + 1), std::string::npos);
        }
    }
}

TEST(TypeTree, RecursiveRecordsCutShortFailWithTheHeaderMessage)
{
    const std::vector<uint8_t> good = sfbuild::WriteTypeTreeRecursive(sfbuild::SamplePlainTree(), 9, false);
    for (size_t keep = 0; keep < good.size(); ++keep)
    {
        LogCapture log;
        TypeTree tree;
        std::vector<uint8_t> bytes(good.begin(), good.begin() + long(keep));
        EXPECT_FALSE(Read(tree, bytes, 9, false)) << keep;
        EXPECT_NE(log.Take().find(kHeaderInvalid), std::string::npos) << keep;
    }
}

TEST(TypeTree, RecursiveFieldsOfVersion2And3)
{
    // Hand-assembled: version 2 has an extra word after the byte size; version 3 has no index and
    // no meta flags. Root "T"/"B" with byte size 4, is-array word 0x101 (only the low byte counts).
    const std::vector<uint8_t> v2 = {'T', 0, 'B', 0, 4, 0, 0, 0, 0xaa, 0xbb, 0xcc, 0xdd, 7, 0, 0, 0,
                                     1,   1, 0,   0, 3, 0, 0, 0, 0x00, 0x40, 0,    0,    0, 0, 0, 0};
    const std::vector<uint8_t> v3 = {'T', 0, 'B', 0, 4, 0, 0, 0, 1, 1, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0};
    TypeTree a;
    ASSERT_TRUE(Read(a, v2, 2, false));
    EXPECT_EQ(a.Root().Index(), 7);
    EXPECT_EQ(a.Root().GetNode().m_IsArray, 1);
    EXPECT_EQ(a.Root().Version(), 3);
    EXPECT_EQ(a.Root().MetaFlags(), 0x4000u);
    EXPECT_STREQ(a.Root().Type(), "T");
    TypeTree b;
    ASSERT_TRUE(Read(b, v3, 3, false));
    EXPECT_EQ(b.Root().Index(), -1);
    EXPECT_EQ(b.Root().MetaFlags(), 0u);
    EXPECT_EQ(b.Root().ByteSize(), 4);
    EXPECT_EQ(b.Root().Version(), 3);
    // The builder writes the same bytes.
    const sfbuild::TreeNodes node{{"T", "B", 4, 7, 1, 3, 0x4000, 0}};
    std::vector<uint8_t> built2 = sfbuild::WriteTypeTreeRecursive(node, 2, false);
    std::vector<uint8_t> expected2 = v2;
    std::memset(expected2.data() + 8, 0, 4); // the builder writes 0 into the ignored word
    expected2[17] = 0;                       // and only the array byte
    EXPECT_EQ(built2, expected2);
}
