#include "Runtime/serialize/TypeTree.h"

#include <cstring>

#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/strings/CommonStrings.h"

namespace
{
const char kHeaderInvalid[] = "Fatal error while reading file. Header is invalid!";

// Offset of text inside the common-string buffer, or -1. The process's lookup table is used when
// it exists; tools and tests that never ran the runtime initialisers still get the same answer.
int64_t FindCommonStringOffset(const char* text) noexcept
{
    if (IsCommonStringPointer(text))
        return text - kCommonStringBuffer;
    if (const CommonStringTable* table = GetCommonStringTable())
    {
        const char* found = table->Find(text);
        return found != nullptr ? found - kCommonStringBuffer : -1;
    }
    for (size_t offset = 0; offset < kCommonStringBufferSize;)
    {
        const char* candidate = kCommonStringBuffer + offset;
        const size_t length = std::strlen(candidate);
        if (std::strcmp(candidate, text) == 0)
            return int64_t(offset);
        offset += length + 1;
    }
    return -1;
}

inline uint16_t Swap16(uint16_t v) noexcept
{
    return __builtin_bswap16(v);
}
inline uint32_t Swap32(uint32_t v) noexcept
{
    return __builtin_bswap32(v);
}

// Reads one 32-bit value in the file's byte order; false when fewer than 4 bytes remain.
bool Read32(const uint8_t*& cursor, const uint8_t* end, bool swap, uint32_t& out) noexcept
{
    if (end - cursor < 4)
        return false;
    uint32_t value;
    std::memcpy(&value, cursor, 4);
    cursor += 4;
    out = swap ? Swap32(value) : value;
    return true;
}

// A NUL-terminated text; text that runs to the end without a terminator ends there. The text is
// copied out because the stored bytes may not be terminated.
bool ReadText(const uint8_t*& cursor, const uint8_t* end, dynamic_array<char>& out) noexcept
{
    out.clear();
    const uint8_t* terminator =
        cursor < end ? static_cast<const uint8_t*>(std::memchr(cursor, 0, size_t(end - cursor))) : nullptr;
    const uint8_t* stop = terminator != nullptr ? terminator : end;
    out.assign(reinterpret_cast<const char*>(cursor), reinterpret_cast<const char*>(stop));
    out.push_back('\0');
    cursor = terminator != nullptr ? terminator + 1 : end;
    return true;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// TypeTreeIterator

const TypeTreeNode& TypeTreeIterator::GetNode() const noexcept
{
    return m_Tree->GetNode(m_Position);
}

const char* TypeTreeIterator::Name() const noexcept
{
    return m_Tree->GetString(GetNode().m_NameOffset);
}

const char* TypeTreeIterator::Type() const noexcept
{
    return m_Tree->GetString(GetNode().m_TypeOffset);
}

int32_t TypeTreeIterator::ByteOffset() const noexcept
{
    const dynamic_array<int32_t>& offsets = m_Tree->GetByteOffsets();
    return m_Position < offsets.size() ? offsets[m_Position] : -1;
}

TypeTreeIterator TypeTreeIterator::FirstChild() const noexcept
{
    if (m_Tree == nullptr)
        return TypeTreeIterator();
    const size_t next = m_Position + 1;
    if (next < m_Tree->GetNodeCount() && m_Tree->GetNode(next).m_Depth == GetNode().m_Depth + 1)
        return TypeTreeIterator(m_Tree, next);
    return TypeTreeIterator();
}

TypeTreeIterator TypeTreeIterator::NextSibling() const noexcept
{
    if (m_Tree == nullptr)
        return TypeTreeIterator();
    const int depth = GetNode().m_Depth;
    const size_t count = m_Tree->GetNodeCount();
    for (size_t i = m_Position + 1; i < count; ++i)
    {
        const int d = m_Tree->GetNode(i).m_Depth;
        if (d > depth)
            continue;
        if (d == depth)
            return TypeTreeIterator(m_Tree, i);
        break;
    }
    return TypeTreeIterator();
}

TypeTreeIterator TypeTreeIterator::Parent() const noexcept
{
    if (m_Tree == nullptr)
        return TypeTreeIterator();
    const int depth = GetNode().m_Depth;
    for (size_t i = m_Position; i-- > 0;)
    {
        if (m_Tree->GetNode(i).m_Depth == depth - 1)
            return TypeTreeIterator(m_Tree, i);
    }
    return TypeTreeIterator();
}

TypeTreeIterator TypeTreeIterator::LastChild() const noexcept
{
    TypeTreeIterator child = FirstChild();
    if (child.IsNull())
        return child;
    for (TypeTreeIterator next = child.NextSibling(); !next.IsNull(); next = next.NextSibling())
        child = next;
    return child;
}

TypeTreeIterator TypeTreeIterator::FindChildPath(const char* path) const noexcept
{
    TypeTreeIterator current = *this;
    while (!current.IsNull())
    {
        const char* dot = std::strchr(path, '.');
        const size_t length = dot != nullptr ? size_t(dot - path) : std::strlen(path);
        TypeTreeIterator match;
        for (TypeTreeIterator child = current.FirstChild(); !child.IsNull(); child = child.NextSibling())
        {
            const char* name = child.Name();
            if (std::strncmp(name, path, length) == 0 && name[length] == '\0')
            {
                match = child;
                break;
            }
        }
        if (match.IsNull() || dot == nullptr)
            return match;
        current = match;
        path = dot + 1;
    }
    return TypeTreeIterator();
}

// ---------------------------------------------------------------------------------------------
// TypeTree

TypeTreeNode TypeTree::NewNode(int depth) noexcept
{
    TypeTreeNode node;
    node.m_Version = 1;
    node.m_Depth = uint8_t(depth);
    node.m_IsArray = 0;
    node.m_TypeOffset = 0;
    node.m_NameOffset = 0;
    node.m_ByteSize = -1;
    node.m_Index = -1;
    node.m_MetaFlag = 0;
    return node;
}

TypeTree::TypeTree(MemLabelIdentifier label) noexcept
    : m_Nodes(label), m_StringBuffer(label), m_ByteOffsets(label), m_Label(label)
{
    m_Nodes.push_back(NewNode(0));
}

TypeTree::TypeTree(const TypeTree& other) noexcept
    : m_Nodes(other.m_Nodes, other.m_Label), m_StringBuffer(other.m_StringBuffer, other.m_Label),
      m_ByteOffsets(other.m_ByteOffsets, other.m_Label), m_Label(other.m_Label)
{
}

TypeTree& TypeTree::operator=(const TypeTree& other) noexcept
{
    if (this != &other)
    {
        m_Nodes = other.m_Nodes;
        m_StringBuffer = other.m_StringBuffer;
        m_ByteOffsets = other.m_ByteOffsets;
    }
    return *this;
}

TypeTree::~TypeTree() noexcept = default;

void TypeTree::Reset() noexcept
{
    m_Nodes.clear();
    m_StringBuffer.clear();
    m_ByteOffsets.clear();
    m_Nodes.push_back(NewNode(0));
}

TypeTreeIterator TypeTree::AddChildNode(TypeTreeIterator parent) noexcept
{
    m_Nodes.push_back(NewNode(m_Nodes[parent.GetPosition()].m_Depth + 1));
    return TypeTreeIterator(this, m_Nodes.size() - 1);
}

void TypeTree::SetTypeName(TypeTreeIterator it, const char* text) noexcept
{
    const uint32_t offset = InternString(text);
    m_Nodes[it.GetPosition()].m_TypeOffset = offset;
}

void TypeTree::SetName(TypeTreeIterator it, const char* text) noexcept
{
    const uint32_t offset = InternString(text);
    m_Nodes[it.GetPosition()].m_NameOffset = offset;
}

void TypeTree::SetByteOffset(TypeTreeIterator it, int32_t offset) noexcept
{
    const size_t position = it.GetPosition();
    if (position >= m_ByteOffsets.size())
        m_ByteOffsets.resize_initialized(position + 1, -1);
    m_ByteOffsets[position] = offset;
}

uint32_t TypeTree::InternString(const char* text) noexcept
{
    if (text == nullptr)
        text = "";
    const int64_t common = FindCommonStringOffset(text);
    if (common >= 0)
        return uint32_t(common) | kTypeTreeCommonStringBit;

    const size_t size = m_StringBuffer.size();
    if (m_InternIndex != nullptr)
    {
        const auto known = m_InternIndex->emplace(text, uint32_t(size));
        if (!known.second)
            return known.first->second;
        const size_t length = std::strlen(text);
        m_StringBuffer.resize_uninitialized(size + length + 1);
        if (m_StringBuffer.size() == size + length + 1)
            std::memcpy(m_StringBuffer.data() + size, text, length + 1);
        return uint32_t(size);
    }
    for (size_t offset = 0; offset < size;)
    {
        const char* candidate = m_StringBuffer.data() + offset;
        const size_t length = strnlen(candidate, size - offset);
        if (length < size - offset && std::strcmp(candidate, text) == 0)
            return uint32_t(offset);
        offset += length + 1;
    }
    const size_t length = std::strlen(text);
    m_StringBuffer.resize_uninitialized(size + length + 1);
    if (m_StringBuffer.size() != size + length + 1)
        return uint32_t(size);
    std::memcpy(m_StringBuffer.data() + size, text, length + 1);
    return uint32_t(size);
}

const char* TypeTree::GetString(uint32_t offset) const noexcept
{
    if (offset & kTypeTreeCommonStringBit)
    {
        const uint32_t position = offset & ~kTypeTreeCommonStringBit;
        return position < kCommonStringBufferSize ? kCommonStringBuffer + position : GetCommonStringEmpty();
    }
    // The buffer always ends with a terminator (read trees get one added when missing), so any
    // start inside it is a terminated text.
    return offset < m_StringBuffer.size() ? m_StringBuffer.data() + offset : GetCommonStringEmpty();
}

bool TypeTree::ReadBinary(const uint8_t*& cursor, const uint8_t* end, int fileVersion, bool swap) noexcept
{
    if (fileVersion == 10 || fileVersion >= 12)
        return ReadBlob(cursor, end, swap);
    return ReadRecursive(cursor, end, fileVersion, swap);
}

bool TypeTree::ReadBlob(const uint8_t*& cursor, const uint8_t* end, bool swap) noexcept
{
    const uint8_t* p = cursor;
    uint32_t nodeCount = 0, stringSize = 0;
    if (!Read32(p, end, swap, nodeCount) || !Read32(p, end, swap, stringSize))
        return false;
    // All in 64 bits: a node count near 2^32 must not wrap into a small size.
    const uint64_t needed = uint64_t(nodeCount) * sizeof(TypeTreeNode) + uint64_t(stringSize);
    if (needed > uint64_t(end - p))
        return false;
    // A tree always has its root; an empty node array could not be walked.
    if (nodeCount == 0)
        return false;

    m_Nodes.resize_uninitialized(nodeCount);
    if (m_Nodes.size() != nodeCount)
        return false;
    std::memcpy(m_Nodes.data(), p, size_t(nodeCount) * sizeof(TypeTreeNode));
    p += size_t(nodeCount) * sizeof(TypeTreeNode);
    m_StringBuffer.assign(reinterpret_cast<const char*>(p), reinterpret_cast<const char*>(p) + stringSize);
    p += stringSize;
    // Names are read as terminated texts from any offset, so the last one must be terminated.
    if (!m_StringBuffer.empty() && m_StringBuffer.back() != '\0')
        m_StringBuffer.push_back('\0');
    m_ByteOffsets.clear();

    if (swap)
    {
        for (TypeTreeNode& node : m_Nodes)
        {
            node.m_Version = int16_t(Swap16(uint16_t(node.m_Version)));
            node.m_TypeOffset = Swap32(node.m_TypeOffset);
            node.m_NameOffset = Swap32(node.m_NameOffset);
            node.m_ByteSize = int32_t(Swap32(uint32_t(node.m_ByteSize)));
            node.m_Index = int32_t(Swap32(uint32_t(node.m_Index)));
            node.m_MetaFlag = Swap32(node.m_MetaFlag);
        }
    }

    // Walks assume a pre-order array: the root at depth 0 and no node deeper than one below its
    // predecessor. Stored data that breaks this is not a tree.
    if (m_Nodes[0].m_Depth != 0)
        return false;
    for (size_t i = 1; i < m_Nodes.size(); ++i)
        if (m_Nodes[i].m_Depth == 0 || m_Nodes[i].m_Depth > m_Nodes[i - 1].m_Depth + 1)
            return false;

    cursor = p;
    return true;
}

bool TypeTree::ReadRecursive(const uint8_t*& cursor, const uint8_t* end, int fileVersion, bool swap) noexcept
{
    Reset();
    std::unordered_map<std::string, uint32_t> index;
    m_InternIndex = &index;
    const bool ok = ReadRecursiveNode(Root(), cursor, end, fileVersion, swap, 0);
    m_InternIndex = nullptr;
    return ok;
}

bool TypeTree::ReadRecursiveNode(TypeTreeIterator it, const uint8_t*& cursor, const uint8_t* end,
                                 int fileVersion, bool swap, int level) noexcept
{
    dynamic_array<char> typeName(kMemTempAlloc), fieldName(kMemTempAlloc);
    ReadText(cursor, end, typeName);
    ReadText(cursor, end, fieldName);

    uint32_t byteSize = 0, ignored = 0, index = uint32_t(-1), isArray = 0, version = 0, metaFlags = 0,
             childCount = 0;
    bool ok = Read32(cursor, end, swap, byteSize);
    if (ok && fileVersion == 2)
        ok = Read32(cursor, end, swap, ignored);
    if (ok && fileVersion != 3)
        ok = Read32(cursor, end, swap, index);
    ok = ok && Read32(cursor, end, swap, isArray) && Read32(cursor, end, swap, version);
    if (ok && fileVersion != 3)
        ok = Read32(cursor, end, swap, metaFlags);
    ok = ok && Read32(cursor, end, swap, childCount);
    if (!ok || childCount > uint32_t(kTypeTreeMaxChildCount) || level >= kTypeTreeMaxDepth)
    {
        ErrorString(kHeaderInvalid);
        return false;
    }

    // Stored trees of old files name 32-bit integers by their sized names; current classes say
    // "int" and "unsigned int", and the comparison is by text.
    const char* type = typeName.data();
    if (std::strcmp(type, "SInt32") == 0)
        type = "int";
    else if (std::strcmp(type, "UInt32") == 0)
        type = "unsigned int";

    const size_t position = it.GetPosition();
    SetTypeName(it, type);
    SetName(it, fieldName.data());
    TypeTreeNode& node = m_Nodes[position];
    node.m_ByteSize = int32_t(byteSize);
    node.m_Index = int32_t(index);
    node.m_IsArray = uint8_t(isArray & 0xff);
    node.m_Version = int16_t(version);
    node.m_MetaFlag = metaFlags;

    for (uint32_t i = 0; i < childCount; ++i)
    {
        TypeTreeIterator child = AddChildNode(it);
        if (!ReadRecursiveNode(child, cursor, end, fileVersion, swap, level + 1))
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------

bool CompareTypeTrees(TypeTreeIterator a, TypeTreeIterator b) noexcept
{
    if (a.IsNull() || b.IsNull())
        return a.IsNull() == b.IsNull();
    const TypeTreeNode& na = a.GetNode();
    const TypeTreeNode& nb = b.GetNode();
    if (na.m_ByteSize != nb.m_ByteSize || na.m_Version != nb.m_Version ||
        ((na.m_MetaFlag ^ nb.m_MetaFlag) & 0x4000u) != 0 || std::strcmp(a.Name(), b.Name()) != 0 ||
        std::strcmp(a.Type(), b.Type()) != 0)
        return false;
    TypeTreeIterator ca = a.FirstChild();
    TypeTreeIterator cb = b.FirstChild();
    while (!ca.IsNull() && !cb.IsNull())
    {
        if (!CompareTypeTrees(ca, cb))
            return false;
        ca = ca.NextSibling();
        cb = cb.NextSibling();
    }
    return ca.IsNull() && cb.IsNull();
}
