#include "tools/datafolder/SceneAssets.h"

#include <algorithm>
#include <cstdio>

#include "Runtime/serialize/BinaryStreamWriter.h"
#include "Runtime/serialize/MemoryCacheWriter.h"
#include "Runtime/serialize/TransferOptions.h"
#include "Runtime/shaders/Material.h"
#include "Runtime/shaders/Shader.h"
#include "Runtime/shaders/ShaderPropertyName.h"
#include "tools/sfbuild/FileWriter.h"
#include "tools/shaderbuild/BuiltinShaders.h"

namespace datafolder
{
namespace
{
// Materials name their shader and texture by identifiers no object has; the writer turns them into
// places in the same file.
constexpr int32_t kUnlitColourStandInID = 0x7ffff000;
constexpr int32_t kUnlitTextureStandInID = 0x7ffff002;
constexpr int32_t kFirstTextureStandInID = 0x7fe00000;

bool SceneAssetLocal(void*, int32_t instanceID, int32_t& fileID, int64_t& pathID)
{
    fileID = 0;
    if (instanceID == kUnlitColourStandInID)
        pathID = kSceneUnlitColourShaderPathID;
    else if (instanceID == kUnlitTextureStandInID)
        pathID = kSceneUnlitTextureShaderPathID;
    else if (instanceID >= kFirstTextureStandInID && instanceID < kUnlitColourStandInID)
        pathID = kSceneFirstTexturePathID + (instanceID - kFirstTextureStandInID) / 2;
    else
        return false;
    return true;
}

bool WriteSceneMaterial(const SceneDescription& description, const SceneMaterial& source,
                        dynamic_array<uint8_t>& out)
{
    Material material(kMemMaterial);
    material.SetName(source.name.c_str());
    VemroPropertySheet& saved = material.GetSavedPropertiesForEdit();
    if (source.textured)
    {
        const auto found =
            std::find_if(description.textures.begin(), description.textures.end(),
                         [&](const SceneTexture& texture) { return texture.name == source.texture; });
        const int32_t index = int32_t(found - description.textures.begin());
        material.SetShaderInstanceID(kUnlitTextureStandInID);
        saved.m_TexEnvs[ShaderPropertyName::GetID("_MainTex")].m_Texture =
            PPtr<Texture>(kFirstTextureStandInID + 2 * index);
    }
    else
    {
        material.SetShaderInstanceID(kUnlitColourStandInID);
        saved.m_Colors[ShaderPropertyName::GetID("_Color")] =
            ColorRGBAf(source.color[0], source.color[1], source.color[2], source.color[3]);
    }
    out.clear();
    MemoryCacheWriter sink(out);
    const PPtrConversion conversion{&SceneAssetLocal, nullptr, nullptr};
    BinaryStreamWriter writer(kFileForm, sink, conversion);
    static_cast<Object&>(material).TransferVirtual(writer);
    return writer.CompleteWriting();
}
} // namespace

bool AddSceneShadersAndMaterials(sfbuild::SerializedFileBuilder& shared, const SceneDescription& description)
{
    if (!description.HasRenderAssets())
        return true;
    sfbuild::TypeRecord shaderType;
    shaderType.classID = Shader::kClassID;
    shared.types.push_back(shaderType);
    const std::pair<int64_t, ShaderDescription (*)()> shaders[] = {
        {kSceneUnlitColourShaderPathID, &MakeUnlitColourShaderDescription},
        {kSceneUnlitTextureShaderPathID, &MakeUnlitTextureShaderDescription},
    };
    for (const auto& shader : shaders)
    {
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        if (!WriteBuiltShaderObject(shader.second(), bytes))
            return false;
        sfbuild::ObjectRecord object;
        object.pathID = shader.first;
        object.type = uint32_t(shared.types.size() - 1);
        object.data.assign(bytes.begin(), bytes.end());
        shared.objects.push_back(object);
    }
    sfbuild::TypeRecord materialType;
    materialType.classID = Material::kClassID;
    shared.types.push_back(materialType);
    for (size_t k = 0; k < description.materials.size(); ++k)
    {
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        if (!WriteSceneMaterial(description, description.materials[k], bytes))
            return false;
        sfbuild::ObjectRecord object;
        object.pathID = kSceneFirstMaterialPathID + int64_t(k);
        object.type = uint32_t(shared.types.size() - 1);
        object.data.assign(bytes.begin(), bytes.end());
        shared.objects.push_back(object);
    }
    // The object table is kept in path-identifier order.
    std::sort(shared.objects.begin(), shared.objects.end(),
              [](const sfbuild::ObjectRecord& a, const sfbuild::ObjectRecord& b)
              { return a.pathID < b.pathID; });
    return true;
}

bool WriteSceneWithAssets(const std::string& folder, int index, const SceneDescription& description)
{
    sfbuild::SerializedFileBuilder shared = MakeSceneSharedAssets(description);
    if (!AddSceneShadersAndMaterials(shared, description))
    {
        std::fprintf(stderr, "cannot lay out the scene's shaders and materials\n");
        return false;
    }
    return sfbuild::WriteFileBytes(folder + "/level" + std::to_string(index),
                                   MakeSceneFile(description, index).Build()) &&
           sfbuild::WriteFileBytes(folder + "/sharedassets" + std::to_string(index) + ".assets",
                                   shared.Build());
}
} // namespace datafolder
