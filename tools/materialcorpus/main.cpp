// vemro-materialcorpus DIR: writes the seed corpus of the material stream fuzz target into DIR: a
// material with override tags, disabled passes and one saved property of each kind, written by the
// engine's own writer. Each seed starts with the target's flags byte.
// Regenerate with: vemro-materialcorpus fuzz/corpus/material_stream_read
#include <cstdio>
#include <string>

#include "Runtime/serialize/BinaryStreamWriter.h"
#include "Runtime/serialize/MemoryCacheWriter.h"
#include "Runtime/shaders/Material.h"
#include "Runtime/shaders/Shader.h"
#include "Runtime/shaders/ShaderPropertyName.h"
#include "tools/corpus/SeedFile.h"

namespace
{
void RegisterCorpusMaterialClasses() noexcept
{
    RegisterShaderClass();
    RegisterMaterialClass();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: vemro-materialcorpus DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    StartStoredObjectModel(&RegisterCorpusMaterialClasses);

    Material material(kMemMaterial);
    material.SetName("Vemro/Corpus");
    material.SetShaderInstanceID(3);
    material.SetShaderKeywords("FOG_EXP _NORMALMAP");
    material.SetTagOverride(GetShaderTagID("RenderType"), GetShaderTagID("Opaque"));
    material.GetWritableSharedMaterialData().disabledPasses.push_back(GetShaderTagID("SHADOWCASTER"));
    VemroPropertySheet& saved = material.GetSavedPropertiesForEdit();
    saved.m_Floats[ShaderPropertyName::GetID("_Cutoff")] = 0.5f;
    saved.m_Colors[ShaderPropertyName::GetID("_Color")] = ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f);
    saved.m_TexEnvs[ShaderPropertyName::GetID("_MainTex")].m_Texture = PPtr<Texture>(5);

    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    MemoryCacheWriter sink(bytes);
    BinaryStreamWriter writer(0, sink);
    static_cast<Object&>(material).TransferVirtual(writer);
    const bool ok = writer.CompleteWriting() && WriteFlaggedSeed(dir + "/engine_plain.bin", 0, bytes) &&
                    WriteFlaggedSeed(dir + "/engine_converting.bin", 2, bytes);
    return ok ? 0 : 1;
}
