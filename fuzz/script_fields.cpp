// Reads arbitrary bytes as the stored fields of a managed script object: leaves, strings, arrays
// and lists, structs, nested classes, arrays of nested classes and object references, through the
// command queues of the script's class. Corrupt trees, counts and sizes must end in kept values or
// empty arrays, never in a crash, a hang or an unbounded allocation.
//
// Input: [flags] [tree blob] [object data]; flags bit 0 = other byte order, bit 1 = read against
// the class's own generated tree instead of a tree from the input, bit 2 = read the data with the
// binary reader (no tree).
//
// Seeds come from our writer: VEMRO_SCRIPT_FIELD_SEEDS=<folder> fuzz_script_fields writes them
// into the folder and exits.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Platform/morlat/Array.h"
#include "Platform/morlat/Metadata.h"
#include "Platform/morlat/MorlatApi.h"
#include "Platform/morlat/String.h"
#include "Platform/morlat/corlib/List.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptFieldCommands.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/strings/CommonStrings.h"
#include "Runtime/objects/TypeManager.h"
#include "Runtime/serialize/BinaryStreamReader.h"
#include "Runtime/serialize/BinaryStreamWriter.h"
#include "Runtime/serialize/MemoryCacheReader.h"
#include "Runtime/serialize/MemoryCacheWriter.h"
#include "Runtime/serialize/TransferConversions.h"
#include "Runtime/serialize/TypeCheckedReader.h"
#include "Runtime/serialize/TypeTreeGenerator.h"
#include "ScriptApi/ValueTypes.h"
#include "fuzz/support/FuzzScriptClasses.h"
#include "tools/sfbuild/SerializedFileBuilder.h"

using namespace FuzzScripts;

namespace
{
void Describe(MorlatObject* instance, TypeTree& tree)
{
    TypeTreeGenerator generator(0, tree, nullptr, 0);
    generator.BeginTransfer("Base", "Stored", nullptr, 0);
    TransferScriptInstance(generator, instance, Stored::StaticClass(), nullptr);
    generator.EndTransfer();
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    if (FILE* file = std::fopen(path.c_str(), "wb"))
    {
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
}

void WriteSeeds(const char* folder)
{
    Ref<Stored> stored = fuzz_scripts::MakeSeedObject();

    dynamic_array<uint8_t> data(kMemTempAlloc);
    MemoryCacheWriter sink(data);
    BinaryStreamWriter writer(0, sink);
    TransferScriptInstance(writer, stored.Get(), Stored::StaticClass(), nullptr);
    writer.CompleteWriting();
    TypeTree tree;
    Describe(stored.Get(), tree);

    sfbuild::TreeNodes nodes;
    for (size_t i = 0; i < tree.GetNodeCount(); ++i)
    {
        const TypeTreeNode& node = tree.GetNode(i);
        sfbuild::TreeNode out;
        out.type = tree.GetString(node.m_TypeOffset);
        out.name = tree.GetString(node.m_NameOffset);
        out.byteSize = node.m_ByteSize;
        out.index = node.m_Index;
        out.isArray = node.m_IsArray;
        out.version = node.m_Version;
        out.metaFlags = node.m_MetaFlag;
        out.depth = node.m_Depth;
        nodes.push_back(out);
    }
    const std::vector<uint8_t> blob = sfbuild::WriteTypeTreeBlob(nodes, false);
    std::vector<uint8_t> withTree{0};
    withTree.insert(withTree.end(), blob.begin(), blob.end());
    withTree.insert(withTree.end(), data.begin(), data.end());
    WriteFile(std::string(folder) + "/stored_tree", withTree);
    std::vector<uint8_t> generated{2};
    generated.insert(generated.end(), data.begin(), data.end());
    WriteFile(std::string(folder) + "/generated_tree", generated);
    std::vector<uint8_t> binary{4};
    binary.insert(binary.end(), data.begin(), data.end());
    WriteFile(std::string(folder) + "/binary", binary);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static const bool initialized = fuzz_scripts::StartFuzzScriptManager(
        []
        {
            InitializeTransferConversionRegistries();
            RegisterAllConversions();
        });
    (void)initialized;
    if (const char* folder = std::getenv("VEMRO_SCRIPT_FIELD_SEEDS"))
    {
        WriteSeeds(folder);
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t flags = data[0];
    const bool swap = (flags & 1) != 0;
    const uint8_t* cursor = data + 1;
    const uint8_t* end = data + size;
    Ref<Stored> stored = morlat::New<Stored>();

    if ((flags & 4) != 0)
    {
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        bytes.assign(cursor, end);
        MemoryCacheReader source(bytes);
        if (swap)
        {
            SwappedBinaryStreamReader reader(0, source, 0, bytes.size());
            TransferScriptInstance(reader, stored.Get(), Stored::StaticClass(), nullptr);
        }
        else
        {
            BinaryStreamReader reader(0, source, 0, bytes.size());
            TransferScriptInstance(reader, stored.Get(), Stored::StaticClass(), nullptr);
        }
        return 0;
    }

    TypeTree tree;
    if ((flags & 2) != 0)
        Describe(stored.Get(), tree);
    else if (!tree.ReadBinary(cursor, end, 17, swap))
        return 0;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(cursor, end);
    MemoryCacheReader source(bytes);
    TypeCheckedReader reader(source);
    reader.SetStoredType(tree.Root(), 0, bytes.size(), swap ? uint32_t(kOtherByteOrder) : 0u, kMemTempAlloc);
    if (reader.BeginTransfer("Base", "Stored", nullptr, TypeCheckedReader::kIgnoreStoredTypeName) !=
        TypeCheckedReader::kNotStored)
    {
        TransferScriptInstance(reader, stored.Get(), Stored::StaticClass(), nullptr);
        reader.EndTransfer();
    }
    return 0;
}
