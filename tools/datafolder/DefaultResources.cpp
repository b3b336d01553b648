#include "tools/datafolder/DefaultResources.h"

#include <cstdio>

#include "Runtime/core/strings/CommonStrings.h"
#include "Runtime/core/utilities/RuntimeInitializeAndCleanup.h"
#include "Runtime/objects/TypeManager.h"
#include "Runtime/shaders/Shader.h"
#include "tools/datafolder/DataFolderBuilder.h"
#include "tools/sfbuild/FileWriter.h"
#include "tools/shaderbuild/BuiltinShaders.h"

namespace datafolder
{
void InitializeShaderBuilderRuntime()
{
    ExecuteRuntimeInitializers();
    InitializeCommonStringTable();
    ObjectModelRuntimeInitialize();
    SetRegisterModuleClasses(&RegisterShaderClass);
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
