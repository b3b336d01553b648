// Reads untrusted bytes as a stored shader object through the plain, the byte-swapping or the
// converting reader (against the class's own type tree), including the choice and decompression
// of a platform program entry, the lookup of entries in the decompressed blob and the read of each
// entry into a sub-program record. Corrupt counts,
// names, lengths and blocks must end in a refused entry or kept defaults, never in a crash, a hang
// or an unbounded allocation.
//
// Input: [flags] [object data]; flags bit 0 = other byte order, bit 1 = converting reader.
#include <cstddef>
#include <cstdint>

#include "Runtime/objects/TypeManager.h"
#include "Runtime/serialize/MemoryCacheReader.h"
#include "Runtime/serialize/TypeTreeGenerator.h"
#include "Runtime/shaders/RuntimeShaderBuild.h"
#include "Runtime/shaders/SerializedShader.h"
#include "Runtime/shaders/Shader.h"
#include "TestSupport/StoredObjectModel.h"
#include "fuzz/support/StoredObjectRead.h"

namespace
{
TypeTree* gShaderTree = nullptr;

bool Initialize()
{
    StartStoredObjectModel(&RegisterShaderClass);
    Shader shader(kMemShader);
    shader.GetOrCreateParsedForm();
    gShaderTree = new TypeTree;
    GenerateTypeTree(shader, *gShaderTree, 0);
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool initialized = Initialize();
    (void)initialized;
    if (size < 1)
        return 0;
    const uint8_t flags = data[0];
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(data + 1, data + size);
    MemoryCacheReader source(bytes);
    Shader shader(kMemShader);
    ReadStoredObjectForFuzzing(shader, flags, source, bytes.size(), *gShaderTree, kMemShader);
    // Walk the decompressed entry table as the sub-programs will; every entry must lie inside.
    const dynamic_array<uint8_t>& blob = shader.GetDecompressedBlob();
    for (uint32_t index = 0; index < 64; ++index)
    {
        const uint8_t* begin = nullptr;
        const uint8_t* end = nullptr;
        if (GetShaderBlobEntry(blob, index, begin, end) &&
            (begin < blob.data() || end > blob.data() + blob.size() || end < begin))
            __builtin_trap();
        if (begin != nullptr)
        {
            SerializedSubProgram* record = ReadBlobEntry(begin, end);
            // The code is copied out of the entry; it can never be longer than the entry.
            if (record != nullptr && record->m_Code.size() > size_t(end - begin))
                __builtin_trap();
            DestroyBlobEntry(record);
        }
    }
    return 0;
}
