#pragma once
// The serialized layout of one class as a tree of fields. Nodes are kept in one array in
// depth-first pre-order (node 0 is the root) and refer to their names by offset, either into the
// tree's own string buffer or, with bit 31 set, into the built-in common-string buffer. The same
// 24-byte node record is what the blob form stores on disk, so reading that form is two copies.
//
// A tree is built by one thread and afterwards only read; trees owned by a serialized file are
// never changed once the file is open.
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/core/memory/MemLabels.h"

// One field. The layout is the blob form's node record; the comment gives each field's width.
struct TypeTreeNode
{
    int16_t m_Version;     // 2: layout version of the field (1 unless the class sets another)
    uint8_t m_Depth;       // 1: root 0
    uint8_t m_IsArray;     // 1: 1 for "Array" nodes and other arrays
    uint32_t m_TypeOffset; // 4: type name; bit 31 = common-string buffer
    uint32_t m_NameOffset; // 4: field name; bit 31 = common-string buffer
    int32_t m_ByteSize;    // 4: -1 when variable
    int32_t m_Index;       // 4: position among the indexed fields; -1 when none
    uint32_t m_MetaFlag;   // 4: TransferMetaFlags
};
static_assert(sizeof(TypeTreeNode) == 24, "the node doubles as the on-disk record of the blob form");
static_assert(offsetof(TypeTreeNode, m_TypeOffset) == 4 && offsetof(TypeTreeNode, m_NameOffset) == 8 &&
                  offsetof(TypeTreeNode, m_ByteSize) == 12 && offsetof(TypeTreeNode, m_Index) == 16 &&
                  offsetof(TypeTreeNode, m_MetaFlag) == 20,
              "blob node record layout");

enum : uint32_t
{
    // Set in a name offset that points into the common-string buffer.
    kTypeTreeCommonStringBit = 0x80000000u,
    // Set in a byte offset that points into the generator's second address range.
    kTypeTreeSecondRangeBit = 0x80000000u,
};

enum : int
{
    // Limits of the recursive form; a record past them makes the whole header invalid.
    kTypeTreeMaxChildCount = 5000,
    kTypeTreeMaxDepth = 50,
};

class TypeTree;

// A position in a tree. An iterator without a tree is empty; every walk from it stays empty.
class TypeTreeIterator
{
public:
    TypeTreeIterator() noexcept : m_Tree(nullptr), m_Position(0) {}
    TypeTreeIterator(const TypeTree* tree, size_t position) noexcept : m_Tree(tree), m_Position(position) {}

    bool IsNull() const noexcept { return m_Tree == nullptr; }
    explicit operator bool() const noexcept { return m_Tree != nullptr; }
    bool operator==(const TypeTreeIterator& other) const noexcept
    {
        return m_Tree == other.m_Tree && (m_Tree == nullptr || m_Position == other.m_Position);
    }

    const TypeTree* GetTree() const noexcept { return m_Tree; }
    // Position of the node in the tree's node array (not its index field).
    size_t GetPosition() const noexcept { return m_Position; }

    // The node; the iterator must not be empty.
    const TypeTreeNode& GetNode() const noexcept;
    const char* Name() const noexcept;
    const char* Type() const noexcept;
    // The offset recorded for this node's position, -1 when none was recorded.
    int32_t ByteOffset() const noexcept;

    // Shorthands for the node's fields.
    int Depth() const noexcept { return GetNode().m_Depth; }
    int32_t ByteSize() const noexcept { return GetNode().m_ByteSize; }
    int16_t Version() const noexcept { return GetNode().m_Version; }
    uint32_t MetaFlags() const noexcept { return GetNode().m_MetaFlag; }
    bool IsArray() const noexcept { return GetNode().m_IsArray != 0; }
    int32_t Index() const noexcept { return GetNode().m_Index; }

    TypeTreeIterator FirstChild() const noexcept;
    TypeTreeIterator NextSibling() const noexcept;
    TypeTreeIterator Parent() const noexcept;
    TypeTreeIterator LastChild() const noexcept;
    // Field names separated by "."; each segment must match a child's name exactly.
    TypeTreeIterator FindChildPath(const char* path) const noexcept;

private:
    const TypeTree* m_Tree;
    size_t m_Position;
};

class TypeTree
{
public:
    explicit TypeTree(MemLabelIdentifier label = kMemTypeTree) noexcept;
    TypeTree(const TypeTree& other) noexcept;
    TypeTree& operator=(const TypeTree& other) noexcept;
    ~TypeTree() noexcept;

    // Back to the one-node tree of a new TypeTree.
    void Reset() noexcept;

    TypeTreeIterator Root() const noexcept { return TypeTreeIterator(this, 0); }

    // Appends a child of parent at the end of the node array; trees are built in pre-order.
    TypeTreeIterator AddChildNode(TypeTreeIterator parent) noexcept;
    void SetTypeName(TypeTreeIterator it, const char* text) noexcept;
    void SetName(TypeTreeIterator it, const char* text) noexcept;
    void SetByteOffset(TypeTreeIterator it, int32_t offset) noexcept;

    // Offset of text: a common string with bit 31 set, or its place in the tree's buffer (added
    // when absent).
    uint32_t InternString(const char* text) noexcept;

    // Reads the tree of a serialized file from [cursor, end); on success cursor is past the tree.
    // Versions 10 and 12 and later use the blob form; up to 9 and 11 the recursive form.
    bool ReadBinary(const uint8_t*& cursor, const uint8_t* end, int fileVersion, bool swap) noexcept;

    // Text of a name offset; an offset outside both buffers gives the empty string.
    const char* GetString(uint32_t offset) const noexcept;

    size_t GetNodeCount() const noexcept { return m_Nodes.size(); }
    TypeTreeNode& GetNode(size_t position) noexcept { return m_Nodes[position]; }
    const TypeTreeNode& GetNode(size_t position) const noexcept { return m_Nodes[position]; }
    TypeTreeNode& GetNode(TypeTreeIterator it) noexcept { return m_Nodes[it.GetPosition()]; }
    const dynamic_array<TypeTreeNode>& GetNodes() const noexcept { return m_Nodes; }
    const dynamic_array<char>& GetStringBuffer() const noexcept { return m_StringBuffer; }
    const dynamic_array<int32_t>& GetByteOffsets() const noexcept { return m_ByteOffsets; }
    MemLabelIdentifier GetMemoryLabel() const noexcept { return m_Label; }

private:
    bool ReadBlob(const uint8_t*& cursor, const uint8_t* end, bool swap) noexcept;
    bool ReadRecursive(const uint8_t*& cursor, const uint8_t* end, int fileVersion, bool swap) noexcept;
    bool ReadRecursiveNode(TypeTreeIterator node, const uint8_t*& cursor, const uint8_t* end, int fileVersion,
                           bool swap, int level) noexcept;
    static TypeTreeNode NewNode(int depth) noexcept;

    dynamic_array<TypeTreeNode> m_Nodes;
    dynamic_array<char> m_StringBuffer;
    dynamic_array<int32_t> m_ByteOffsets;
    MemLabelIdentifier m_Label;
    // While a recursive record is read: the tree's own strings by text, so that interning stays
    // linear in the size of the data. Null otherwise.
    std::unordered_map<std::string, uint32_t>* m_InternIndex = nullptr;
};

// Equal when every node pair agrees in byte size, version, field name, type name and the align
// flag, and both child lists end together. Index, array flag and other meta flags are ignored.
bool CompareTypeTrees(TypeTreeIterator a, TypeTreeIterator b) noexcept;

// GenerateTypeTree (object, tree, options) lives with the generator (TypeTreeGenerator.h): it needs
// the transfer machinery, which the tree itself does not.
