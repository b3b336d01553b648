// vemro-renderercorpus DIR: writes the seed corpus of the renderer stream fuzz target into DIR: a
// renderer with three material slots, a static batch range and root, lightmap settings and a
// sorting order, written by the engine's own writer. Each seed starts with the target's flags byte.
// Regenerate with: vemro-renderercorpus fuzz/corpus/renderer_stream_read
#include <cstdio>
#include <string>

#include "Runtime/graphics/Renderer.h"
#include "Runtime/serialize/BinaryStreamWriter.h"
#include "Runtime/serialize/MemoryCacheWriter.h"
#include "Runtime/shaders/Material.h"
#include "Runtime/shaders/Shader.h"
#include "tools/corpus/SeedFile.h"

namespace
{
void RegisterCorpusRendererClasses() noexcept
{
    RegisterShaderClass();
    RegisterMaterialClass();
    RegisterRendererClass();
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: vemro-renderercorpus DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    StartStoredObjectModel(&RegisterCorpusRendererClasses);

    Renderer renderer(kMemRenderer, kRendererMeshType);
    renderer.SetShadowCastingMode(2);
    renderer.SetMaterialCount(3);
    renderer.SetMaterial(11, 0);
    renderer.SetMaterial(12, 2);
    renderer.SetStaticBatchInfo(1, 2);
    renderer.SetStaticBatchRoot(13);
    renderer.SetSortingOrder(-5);

    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    MemoryCacheWriter sink(bytes);
    BinaryStreamWriter writer(0, sink);
    static_cast<Object&>(renderer).TransferVirtual(writer);
    const bool ok = writer.CompleteWriting() && WriteFlaggedSeed(dir + "/engine_plain.bin", 0, bytes) &&
                    WriteFlaggedSeed(dir + "/engine_converting.bin", 2, bytes);
    return ok ? 0 : 1;
}
