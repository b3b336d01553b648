// vemro-variantcollectioncorpus DIR: writes the seed corpus of the shader variant collection fuzz
// target into DIR: an empty collection, one shader with keyword variants of several pass types, and
// three shaders, each written by the engine's own writer.
// Regenerate with: vemro-variantcollectioncorpus fuzz/corpus/shader_variant_collection_read
#include <cstdio>
#include <string>

#include "Runtime/serialize/BinaryStreamWriter.h"
#include "Runtime/serialize/MemoryCacheWriter.h"
#include "Runtime/shaders/ShaderKeywords.h"
#include "Runtime/shaders/ShaderVariantCollection.h"
#include "TestSupport/StoredObjectModel.h"

namespace
{
bool WriteSeed(const std::string& path, ShaderVariantCollection& collection)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    MemoryCacheWriter sink(bytes);
    BinaryStreamWriter writer(0, sink);
    static_cast<Object&>(collection).TransferVirtual(writer);
    if (!writer.CompleteWriting())
        return false;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

ShaderVariantCollection::VariantInfo Variant(const char* keywords, int32_t passType)
{
    ShaderVariantCollection::VariantInfo variant;
    KeywordSetFromText(keywords, variant.keywords);
    variant.passType = passType;
    return variant;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: vemro-variantcollectioncorpus DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    StartStoredObjectModel(&RegisterShaderVariantCollectionClass);
    ShaderKeyword::InitializeTable();

    ShaderVariantCollection empty(kMemBaseObject);
    empty.SetName("Empty");
    ShaderVariantCollection one(kMemBaseObject);
    one.SetName("Lit");
    one.AddVariant(11, Variant("", 4));
    one.AddVariant(11, Variant("DIRECTIONAL SHADOWS_SCREEN", 4));
    one.AddVariant(11, Variant("_NORMALMAP", 8));
    ShaderVariantCollection three(kMemBaseObject);
    three.SetName("Field");
    three.AddVariant(5, Variant("FOG_LINEAR", 0));
    three.AddVariant(6, Variant("LIGHTMAP_ON DIRLIGHTMAP_COMBINED", 4));
    three.AddVariant(7, Variant("", 13));
    const bool ok = WriteSeed(dir + "/empty.bin", empty) && WriteSeed(dir + "/one_shader.bin", one) &&
                    WriteSeed(dir + "/three_shaders.bin", three);
    return ok ? 0 : 1;
}
