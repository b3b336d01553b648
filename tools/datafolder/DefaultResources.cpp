#include "tools/datafolder/DefaultResources.h"

#include <cstdio>

#include "Runtime/core/strings/CommonStrings.h"
#include "Runtime/core/utilities/RuntimeInitializeAndCleanup.h"
#include "Runtime/objects/TypeManager.h"
#include "Runtime/serialize/BinaryStreamWriter.h"
#include "Runtime/serialize/MemoryCacheWriter.h"
#include "Runtime/serialize/TransferOptions.h"
#include "Runtime/shaders/Material.h"
#include "Runtime/shaders/Shader.h"
#include "Runtime/shaders/ShaderPropertyName.h"
#include "tools/datafolder/DataFolderBuilder.h"
#include "tools/sfbuild/FileWriter.h"
#include "tools/shaderbuild/BuiltinShaders.h"

namespace datafolder
{
namespace
{
void RegisterDefaultResourceClasses() noexcept
{
    RegisterShaderClass();
    RegisterMaterialClass();
}

// The material names its shader by an identifier no object has; in the file it becomes the
// sample shader's place in the same file.
constexpr int32_t kSampleShaderStandInID = 0x7ffffff0;

bool SampleShaderLocal(void*, int32_t instanceID, int32_t& fileID, int64_t& pathID)
{
    if (instanceID != kSampleShaderStandInID)
        return false;
    fileID = 0;
    pathID = kSampleShaderFileID;
    return true;
}

// Written by the engine's own material writer, so that its layout is the one the player reads.
bool WriteSampleMaterialObject(dynamic_array<uint8_t>& out)
{
    Material material(kMemMaterial);
    material.SetName(kSampleShaderName);
    material.SetShaderInstanceID(kSampleShaderStandInID);
    material.GetSavedPropertiesForEdit().m_Colors[ShaderPropertyName::GetID("_Color")] = ColorRGBAf(
        kSampleMaterialColor[0], kSampleMaterialColor[1], kSampleMaterialColor[2], kSampleMaterialColor[3]);
    out.clear();
    MemoryCacheWriter sink(out);
    const PPtrConversion conversion{&SampleShaderLocal, nullptr, nullptr};
    BinaryStreamWriter writer(kFileForm, sink, conversion);
    static_cast<Object&>(material).TransferVirtual(writer);
    return writer.CompleteWriting();
}
} // namespace

void InitializeShaderBuilderRuntime()
{
    ExecuteRuntimeInitializers();
    InitializeCommonStringTable();
    ObjectModelRuntimeInitialize();
    SetRegisterModuleClasses(&RegisterDefaultResourceClasses);
    RegisterAllClasses();
    GetTypeManager().BuildRuntimeTypeIndices();
}

bool MakeDefaultResources(sfbuild::SerializedFileBuilder& out)
{
    out = sfbuild::SerializedFileBuilder();
    out.hasTypeTrees = false;
    sfbuild::TypeRecord shaderType;
    shaderType.classID = Shader::kClassID;
    out.types.push_back(shaderType);
    // By path identifier: the object table is kept in that order.
    const std::pair<int64_t, ShaderDescription (*)()> shaders[] = {
        {kErrorShaderFileID, &MakeErrorShaderDescription},
        {kClearShaderFileID, &MakeClearShaderDescription},
        {kSampleShaderFileID, &MakeSampleShaderDescription},
    };
    for (const auto& [pathID, describe] : shaders)
    {
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        if (!WriteBuiltShaderObject(describe(), bytes))
            return false;
        sfbuild::ObjectRecord object;
        object.pathID = pathID;
        object.type = 0;
        object.data.assign(bytes.begin(), bytes.end());
        out.objects.push_back(object);
    }
    sfbuild::TypeRecord materialType;
    materialType.classID = Material::kClassID;
    out.types.push_back(materialType);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    if (!WriteSampleMaterialObject(bytes))
        return false;
    sfbuild::ObjectRecord material;
    material.pathID = kSampleMaterialFileID;
    material.type = uint32_t(out.types.size() - 1);
    material.data.assign(bytes.begin(), bytes.end());
    out.objects.push_back(material);
    return true;
}

bool WriteDefaultResources(const std::string& folder)
{
    sfbuild::SerializedFileBuilder file;
    if (!MakeDefaultResources(file))
    {
        std::fprintf(stderr, "cannot lay out the built-in shaders' program blobs\n");
        return false;
    }
    return sfbuild::WriteFileBytes(folder + "/" + kDefaultResourcesFileName, file.Build());
}
} // namespace datafolder
