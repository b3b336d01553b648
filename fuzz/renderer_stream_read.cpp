// Reads untrusted bytes as a stored renderer through the plain, the byte-swapping or the
// converting reader (against the class's own type tree), then finishes the load. Corrupt counts
// and values must end in kept defaults or a short material list, never in a crash, a hang or an
// unbounded allocation.
//
// Input: [flags] [object data]; flags bit 0 = other byte order, bit 1 = converting reader.
#include <cstddef>
#include <cstdint>

#include "Runtime/graphics/Renderer.h"
#include "Runtime/serialize/MemoryCacheReader.h"
#include "Runtime/serialize/TypeTreeGenerator.h"
#include "Runtime/shaders/Material.h"
#include "Runtime/shaders/Shader.h"
#include "TestSupport/StoredObjectModel.h"
#include "fuzz/support/StoredObjectRead.h"

namespace
{
// The renderer class has no factory of its own; a mesh-type renderer stands for its subclasses.
class FuzzRenderer : public Renderer
{
public:
    explicit FuzzRenderer(MemLabelIdentifier label) noexcept : Renderer(label, kRendererMeshType) {}
};

TypeTree* gRendererTree = nullptr;

void RegisterFuzzRendererClasses() noexcept
{
    RegisterShaderClass();
    RegisterMaterialClass();
    RegisterRendererClass();
}

bool Initialize()
{
    StartStoredObjectModel(&RegisterFuzzRendererClasses);
    FuzzRenderer renderer(kMemRenderer);
    gRendererTree = new TypeTree;
    GenerateTypeTree(renderer, *gRendererTree, 0);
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
    FuzzRenderer renderer(kMemRenderer);
    ReadStoredObjectForFuzzing(renderer, flags, source, bytes.size(), *gRendererTree, kMemRenderer);
    renderer.CheckConsistency();
    renderer.AfterLoad(0);
    for (int32_t slot = 0; slot < renderer.GetMaterialCount() + 2; ++slot)
        (void)renderer.GetSubsetIndex(slot);
    return 0;
}
