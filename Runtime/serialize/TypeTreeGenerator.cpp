#include "Runtime/serialize/TypeTreeGenerator.h"

#include "Runtime/objects/Object.h"

TypeTreeGenerator::TypeTreeGenerator(uint32_t options, TypeTree& tree, const void* objectAddress,
                                     size_t instanceSize) noexcept
    : m_Options(options), m_Tree(tree), m_ObjectAddress(static_cast<const uint8_t*>(objectAddress)),
      m_InstanceSize(instanceSize)
{
}

void TypeTreeGenerator::BeginTransfer(const char* name, const char* typeName, const void* fieldAddress,
                                      uint32_t metaFlags) noexcept
{
    TypeTreeIterator node;
    if (m_Current.IsNull())
    {
        node = m_Tree.Root();
        m_Tree.GetNode(node).m_MetaFlag = metaFlags;
    }
    else
    {
        const uint32_t parentFlags = m_Current.MetaFlags();
        node = m_Tree.AddChildNode(m_Current);
        m_Tree.GetNode(node).m_MetaFlag = (metaFlags | parentFlags) & ~uint32_t(kDescendantAligns);
    }
    m_Tree.SetTypeName(node, typeName);
    m_Tree.SetName(node, name);
    TypeTreeNode& fields = m_Tree.GetNode(node);
    fields.m_ByteSize = 0;

    if ((fields.m_MetaFlag & kUnnumberedField) != 0 && (m_Options & kNoIndexForUnnumberedFields) != 0)
        fields.m_Index = -1;
    else
        fields.m_Index = m_NextIndex++;

    if (fieldAddress != nullptr && m_ObjectAddress != nullptr)
    {
        const uint8_t* address = static_cast<const uint8_t*>(fieldAddress);
        // Offsets are 32-bit: differences are cut to that width before the range tests.
        const int32_t offset = int32_t(uint32_t(uintptr_t(address) - uintptr_t(m_ObjectAddress)));
        if (offset >= 0 && size_t(offset) < m_InstanceSize)
            m_Tree.SetByteOffset(node, offset);
        else if (m_SecondRangeAddress != nullptr)
        {
            const int32_t offset2 = int32_t(uint32_t(uintptr_t(address) - uintptr_t(m_SecondRangeAddress)));
            if (offset2 >= 0 && size_t(offset2) < m_SecondRangeSize)
                m_Tree.SetByteOffset(node, int32_t(uint32_t(offset2) | kTypeTreeSecondRangeBit));
        }
    }
    m_Current = node;
}

void TypeTreeGenerator::EndTransfer() noexcept
{
    if (m_Current.IsNull())
        return;
    const TypeTreeIterator child = m_Current;
    m_Current = child.Parent();
    if (m_Current.IsNull())
        return;
    TypeTreeNode& parent = m_Tree.GetNode(m_Current);
    const int32_t childSize = child.ByteSize();
    if (parent.m_ByteSize != -1 && childSize != -1)
        parent.m_ByteSize += childSize;
    else
        parent.m_ByteSize = -1;
    if ((child.MetaFlags() & kDescendantAligns) != 0)
        parent.m_MetaFlag |= kDescendantAligns;
}

void TypeTreeGenerator::BeginArrayTransfer(const char* name, const char* typeName, int32_t& count,
                                           uint32_t metaFlags) noexcept
{
    BeginTransfer(name, typeName, nullptr, metaFlags);
    m_Tree.GetNode(m_Current).m_IsArray = 1;
    AddPrimitive("size", "int", 4, &count, 0);
}

void TypeTreeGenerator::EndArrayTransfer() noexcept
{
    if (m_Current.IsNull())
        return;
    m_Tree.GetNode(m_Current).m_ByteSize = -1;
    EndTransfer();
}

void TypeTreeGenerator::Align() noexcept
{
    if (m_Current.IsNull())
        return;
    const TypeTreeIterator last = m_Current.LastChild();
    if (last.IsNull())
        return;
    m_Tree.GetNode(last).m_MetaFlag |= kAlignAfterField;
    m_Tree.GetNode(m_Current).m_MetaFlag |= kDescendantAligns;
}

void TypeTreeGenerator::SetVersion(int16_t version) noexcept
{
    if (!m_Current.IsNull())
        m_Tree.GetNode(m_Current).m_Version = version;
}

void TypeTreeGenerator::AddPrimitive(const char* name, const char* typeName, int32_t byteSize,
                                     const void* address, uint32_t metaFlags) noexcept
{
    BeginTransfer(name, typeName, address, metaFlags);
    m_Tree.GetNode(m_Current).m_ByteSize = byteSize;
    EndTransfer();
}

void TypeTreeGenerator::TransferString(const char* name, const void* address, uint32_t metaFlags) noexcept
{
    BeginTransfer(name, "string", address, metaFlags);
    int32_t length = 0;
    BeginArrayTransfer("Array", "Array", length, kInternalField);
    AddPrimitive("data", "char", 1, nullptr, 0);
    EndArrayTransfer();
    Align();
    EndTransfer();
}

void TypeTreeGenerator::TransferPPtrFields() noexcept
{
    AddPrimitive("m_FileID", "int", 4, nullptr, kInternalField);
    AddPrimitive("m_PathID", "SInt64", 8, nullptr, kInternalField);
}

void TypeTreeGenerator::TransferTypelessData(uint32_t& byteCount, const char* name,
                                             uint32_t metaFlags) noexcept
{
    int32_t count = int32_t(byteCount);
    BeginArrayTransfer(name, "TypelessData", count, metaFlags);
    AddPrimitive("data", "UInt8", 1, nullptr, 0);
    EndArrayTransfer();
    Align();
}

void TypeTreeGenerator::TransferStreamingInfo(StreamingInfo& info, const char* name) noexcept
{
    BeginTransfer(name, "StreamingInfo", &info, 0);
    Transfer(info.offset, "offset");
    Transfer(info.size, "size");
    Transfer(info.path, "path");
    EndTransfer();
}

void GenerateTypeTree(Object& object, TypeTree& tree, uint32_t options) noexcept
{
    tree.Reset();
    const TypeRTTI* type = object.GetType();
    TypeTreeGenerator generator(options, tree, &object,
                                type != nullptr && type->size > 0 ? size_t(type->size) : 0);
    // A script behaviour's managed instance would be the second range; no engine class has one yet.
    object.TransferVirtual(generator);
}
