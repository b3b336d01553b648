// Reads untrusted bytes as a stored material through the plain, the byte-swapping or the
// converting reader (against the class's own type tree). Corrupt counts, names and keys must end
// in kept defaults or dropped entries, never in a crash, a hang or an unbounded allocation.
//
// Input: [flags] [object data]; flags bit 0 = other byte order, bit 1 = converting reader.
#include <cstddef>
#include <cstdint>

#include "Runtime/objects/TypeManager.h"
#include "Runtime/serialize/MemoryCacheReader.h"
#include "Runtime/serialize/TypeTreeGenerator.h"
#include "Runtime/shaders/Material.h"
#include "Runtime/shaders/Shader.h"
#include "TestSupport/StoredObjectModel.h"
#include "fuzz/support/StoredObjectRead.h"

namespace
{
TypeTree* gMaterialTree = nullptr;

void RegisterFuzzMaterialClasses() noexcept
{
    RegisterShaderClass();
    RegisterMaterialClass();
}

bool Initialize()
{
    StartStoredObjectModel(&RegisterFuzzMaterialClasses);
    Material material(kMemMaterial);
    gMaterialTree = new TypeTree;
    GenerateTypeTree(material, *gMaterialTree, 0);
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
    Material material(kMemMaterial);
    ReadStoredObjectForFuzzing(material, flags, source, bytes.size(), *gMaterialTree, kMemMaterial);
    // What a load does next: the keywords are parsed and the sheet built from whatever the
    // shader pointer names.
    material.AfterLoad(0);
    return 0;
}
