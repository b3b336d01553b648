#pragma once
// Stored forms in tests: object bytes laid out by the serialized-file builder along a type tree are
// read back through the engine's serialized-file reader, as a load does, and the engine's own type
// trees are compared with the builder's in one readable text.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/objects/Object.h"
#include "Runtime/serialize/MemoryCacheReader.h"
#include "Runtime/serialize/SerializedFile.h"
#include "Runtime/serialize/TypeTree.h"
#include "Runtime/serialize/TypeTreeGenerator.h"
#include "tools/sfbuild/SerializedFileBuilder.h"
#include "tools/sfbuild/ValueWriter.h"

// Reads the bytes of `value` laid out along `tree` into `object` (plain when the tree is the class's
// own, converting otherwise).
inline void ReadStoredObject(Object& object, int32_t classID, const sfbuild::TreeNodes& tree,
                             const sfbuild::Value& value, bool bigEndian = false)
{
    sfbuild::SerializedFileBuilder builder;
    builder.bigEndian = bigEndian;
    sfbuild::TypeRecord type;
    type.classID = classID;
    type.tree = tree;
    builder.types = {type};
    sfbuild::ObjectRecord record;
    record.pathID = 1;
    record.type = 0;
    record.data = sfbuild::WriteValue(tree, value, bigEndian);
    builder.objects = {record};
    const std::vector<uint8_t> file = builder.Build();

    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.resize_uninitialized(file.size());
    std::memcpy(bytes.data(), file.data(), file.size());
    SerializedFile* serialized = VEMRO_NEW(SerializedFile, kMemSerialization)(kMemSerialization);
    CacheReaderBase* reader = VEMRO_NEW(MemoryCacheReader, kMemFile)(bytes);
    ASSERT_EQ(serialized->InitializeRead(reader, nullptr, 0, 0, -1), kSerializedFileOK);
    serialized->ReadObject(1, 1, true, nullptr, nullptr, object);
    serialized->Release();
}

// As a load does: the read, then the consistency check.
inline void LoadStored(Object& object, int32_t classID, const sfbuild::TreeNodes& tree,
                       const sfbuild::Value& value, bool bigEndian = false)
{
    ReadStoredObject(object, classID, tree, value, bigEndian);
    object.CheckConsistency();
}

// The class's own type tree in the builder's form.
inline sfbuild::TreeNodes GeneratedTree(Object& object)
{
    TypeTree tree;
    GenerateTypeTree(object, tree, 0);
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

inline std::string DescribeTree(const sfbuild::TreeNodes& nodes)
{
    std::string text;
    for (const sfbuild::TreeNode& node : nodes)
        text += std::string(node.depth * 2u, ' ') + node.type + " " + node.name + " size " +
                std::to_string(node.byteSize) + " index " + std::to_string(node.index) + " array " +
                std::to_string(node.isArray) + " version " + std::to_string(node.version) + " flags " +
                std::to_string(node.metaFlags) + "\n";
    return text;
}
