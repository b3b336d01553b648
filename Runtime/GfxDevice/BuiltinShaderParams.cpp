#include "Runtime/GfxDevice/BuiltinShaderParams.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/core/memory/MemoryMacros.h"

namespace
{
const char kBuiltinNonInitName[] = "<noninit>";

const char* const kProgramMatrixNames[kShaderProgramMatrixCount] = {
    "vemro_ObjectToWorld", "vemro_WorldToObject",       "vemro_MatrixV",
    "vemro_MatrixInvV",    "glstate_matrix_projection", "vemro_MatrixVP",
};

const char* const kVectorNames[kShaderVecCount] = {
    "vemro_LightColor0",
    "vemro_LightColor1",
    "vemro_LightColor2",
    "vemro_LightColor3",
    "vemro_LightColor4",
    "vemro_LightColor5",
    "vemro_LightColor6",
    "vemro_LightColor7",
    "vemro_LightPosition0",
    "vemro_LightPosition1",
    "vemro_LightPosition2",
    "vemro_LightPosition3",
    "vemro_LightPosition4",
    "vemro_LightPosition5",
    "vemro_LightPosition6",
    "vemro_LightPosition7",
    "vemro_SpotDirection0",
    "vemro_SpotDirection1",
    "vemro_SpotDirection2",
    "vemro_SpotDirection3",
    "vemro_SpotDirection4",
    "vemro_SpotDirection5",
    "vemro_SpotDirection6",
    "vemro_SpotDirection7",
    "vemro_LightAtten0",
    "vemro_LightAtten1",
    "vemro_LightAtten2",
    "vemro_LightAtten3",
    "vemro_LightAtten4",
    "vemro_LightAtten5",
    "vemro_LightAtten6",
    "vemro_LightAtten7",
    "vemro_VertexLightParams",
    "glstate_lightmodel_ambient",
    "_WorldSpaceLightPos0",
    "_LightColor0",
    "_WorldSpaceCameraPos",
    "vemro_WorldTransformParams",
    "_ProjectionParams",
    "_ScreenParams",
    "_ZBufferParams",
    "vemro_OrthoParams",
    "_LightPositionRange",
    "vemro_Ambient",
    "vemro_LightmapFade",
    "vemro_OcclusionMaskSelector",
    "vemro_ProbesOcclusion",
    "_ShadowOffsets0",
    "_ShadowOffsets1",
    "_ShadowOffsets2",
    "_ShadowOffsets3",
    "_LightShadowData",
    "vemro_LightShadowBias",
    "_LightSplitsNear",
    "_LightSplitsFar",
    "vemro_ShadowSplitSpheres0",
    "vemro_ShadowSplitSpheres1",
    "vemro_ShadowSplitSpheres2",
    "vemro_ShadowSplitSpheres3",
    "vemro_ShadowSplitSqRadii",
    "vemro_ShadowCascadeScales",
    "vemro_ShadowFadeCenterAndType",
    "vemro_ShadowColor",
    "vemro_LODFade",
    "vemro_LightmapST",
    "vemro_DynamicLightmapST",
    "vemro_SHAr",
    "vemro_SHAg",
    "vemro_SHAb",
    "vemro_SHBr",
    "vemro_SHBg",
    "vemro_SHBb",
    "vemro_SHC",
    "_Time",
    "_SinTime",
    "_CosTime",
    "_PiTime",
    "vemro_DeltaTime",
    "vemro_4LightPosX0",
    "vemro_4LightPosY0",
    "vemro_4LightPosZ0",
    "vemro_4LightAtten0",
    "vemro_FogStart",
    "vemro_FogEnd",
    "vemro_FogDensity",
    "vemro_FogColor",
    "vemro_FogParams",
    "vemro_CameraWorldClipPlanes0",
    "vemro_CameraWorldClipPlanes1",
    "vemro_CameraWorldClipPlanes2",
    "vemro_CameraWorldClipPlanes3",
    "vemro_CameraWorldClipPlanes4",
    "vemro_CameraWorldClipPlanes5",
    "vemro_AmbientSky",
    "vemro_AmbientEquator",
    "vemro_AmbientGround",
    "vemro_IndirectSpecColor",
    "vemro_SpecCube0_HDR",
    "vemro_SpecCube0_BoxMax",
    "vemro_SpecCube0_BoxMin",
    "vemro_SpecCube0_ProbePosition",
    "vemro_SpecCube1_HDR",
    "vemro_SpecCube1_BoxMax",
    "vemro_SpecCube1_BoxMin",
    "vemro_SpecCube1_ProbePosition",
    "vemro_BillboardNormal",
    "vemro_BillboardTangent",
    "vemro_BillboardCameraParams",
    "vemro_ProbeVolumeMin",
    "vemro_ProbeVolumeSizeInv",
    "vemro_ProbeVolumeParams",
    "vemro_StereoEyeIndex",
    "vemro_StereoScaleOffset",
    "vemro LightIndicesOffsetAndCount", // a blank after the prefix: shaders use it spelled so
};

const char* const kMatrixNames[kShaderMatCount] = {
    "glstate_matrix_projection",
    "vemro_MatrixV",
    "vemro_MatrixInvV",
    "vemro_MatrixVP",
    "vemro_WorldToCamera",
    "vemro_CameraToWorld",
    "vemro_WorldToShadow0",
    "vemro_WorldToShadow1",
    "vemro_WorldToShadow2",
    "vemro_WorldToShadow3",
    "vemro_LightmapMatrix",
    "vemro_Projector",
    "vemro_ProjectorDistance",
    "vemro_ProjectorClip",
    "vemro_GUIClipTextureMatrix",
    "vemro_WorldToLight",
    "vemro_CameraProjection",
    "vemro_CameraInvProjection",
    "vemro_ProbeVolumeWorldToObject",
};

const char* const kTexEnvNames[kShaderTexEnvCount] = {
    "white",
    "black",
    "red",
    "gray",
    "grey",
    "grayscaleRamp",
    "greyscaleRamp",
    "bump",
    "blackCube",
    "lightmap",
    "vemro_Lightmap",
    "vemro_LightmapInd",
    "vemro_ShadowMask",
    "vemro_DynamicLightmap",
    "vemro_DynamicDirectionality",
    "vemro_DynamicNormal",
    "_DitherMaskLOD",
    "_DitherMaskLOD2D",
    "vemro_RandomRotation16",
    "vemro_NHxRoughness",
    "vemro_SpecCube0",
    "vemro_SpecCube1",
    "vemro_ProbeVolumeSH",
};

struct BuiltinNameAlias
{
    const char* name;
    int index;
};

struct BuiltinNameArray
{
    const char* name;
    int first;
    uint16_t count;
};

const BuiltinNameAlias kProgramMatrixAliases[] = {{"_Object2World", 0}, {"_World2Object", 1}};

const BuiltinNameAlias kVectorAliases[] = {
    {"glstate_light0_diffuse", 0},        {"glstate_light1_diffuse", 1},
    {"glstate_light2_diffuse", 2},        {"glstate_light3_diffuse", 3},
    {"glstate_light0_position", 8},       {"glstate_light1_position", 9},
    {"glstate_light2_position", 10},      {"glstate_light3_position", 11},
    {"glstate_light0_attenuation", 24},   {"glstate_light1_attenuation", 25},
    {"glstate_light2_attenuation", 26},   {"glstate_light3_attenuation", 27},
    {"glstate_light0_spotDirection", 16}, {"glstate_light1_spotDirection", 17},
    {"glstate_light2_spotDirection", 18}, {"glstate_light3_spotDirection", 19},
};

const BuiltinNameArray kVectorArrays[] = {
    {"vemro_LightColor", 0, 8},
    {"vemro_LightPosition", 8, 8},
    {"vemro_SpotDirection", 16, 8},
    {"vemro_LightAtten", 24, 8},
    {"_ShadowOffsets", 47, 4},
    {"vemro_ShadowSplitSpheres", 55, 4},
    {"vemro_CameraWorldClipPlanes", 87, 6},
};

const BuiltinNameAlias kMatrixAliases[] = {
    {"_World2Shadow", 6},          {"_World2Shadow0", 6},      {"_World2Shadow1", 7},
    {"_World2Shadow2", 8},         {"_World2Shadow3", 9},      {"vemro_World2Shadow", 6},
    {"vemro_World2Shadow0", 6},    {"vemro_World2Shadow1", 7}, {"vemro_World2Shadow2", 8},
    {"vemro_World2Shadow3", 9},    {"_WorldToCamera", 4},      {"_CameraToWorld", 5},
    {"_GUIClipTextureMatrix", 14}, {"_LightMatrix0", 15},      {"_Projector", 11},
    {"_ProjectorDistance", 12},    {"_ProjectorClip", 13},
};

const BuiltinNameArray kMatrixArrays[] = {{"vemro_WorldToShadow", 6, 4}};

// One table: (name, index) pairs sorted by name, and the array sizes by index where they apply.
struct BuiltinNameTable
{
    struct Entry
    {
        const char* name;
        int index;
    };

    dynamic_array<Entry> entries = dynamic_array<Entry>(kMemShader);
    dynamic_array<uint16_t> arraySizes = dynamic_array<uint16_t>(kMemShader);

    // Replaces the content with the given names, each at its position.
    void Set(const char* const* names, int count, bool withArraySizes)
    {
        entries.clear();
        for (int i = 0; i < count; ++i)
            entries.push_back(Entry{names[i], i});
        if (withArraySizes)
            arraySizes.resize_initialized(size_t(count), uint16_t(1));
    }
    void Add(const char* name, int index) { entries.push_back(Entry{name, index}); }
    void Sort()
    {
        std::stable_sort(entries.begin(), entries.end(),
                         [](const Entry& a, const Entry& b) { return std::strcmp(a.name, b.name) < 0; });
    }
    bool Find(const char* name, int* outIndex) const
    {
        if (name == nullptr || entries.empty())
            return false;
        const Entry* found = std::lower_bound(entries.begin(), entries.end(), name,
                                              [](const Entry& entry, const char* key)
                                              { return std::strcmp(entry.name, key) < 0; });
        if (found == entries.end() || std::strcmp(found->name, name) != 0)
            return false;
        if (outIndex != nullptr)
            *outIndex = found->index;
        return true;
    }
};

struct BuiltinShaderParamNames
{
    BuiltinNameTable programMatrices;
    BuiltinNameTable vectors;
    BuiltinNameTable matrices;
    BuiltinNameTable texEnvs;
};

BuiltinShaderParamNames* gBuiltinParamNames = nullptr;

template <size_t N>
void AddAliases(BuiltinNameTable& table, const BuiltinNameAlias (&aliases)[N])
{
    for (const BuiltinNameAlias& alias : aliases)
        table.Add(alias.name, alias.index);
}

template <size_t N>
void AddArrays(BuiltinNameTable& table, const BuiltinNameArray (&arrays)[N])
{
    for (const BuiltinNameArray& array : arrays)
    {
        table.Add(array.name, array.first);
        table.arraySizes[size_t(array.first)] = array.count;
    }
}

const char* NameAt(const char* const* names, int count, int index)
{
    return unsigned(index) < unsigned(count) ? names[index] : kBuiltinNonInitName;
}

uint16_t ArraySizeAt(const BuiltinNameTable* table, int index)
{
    if (table == nullptr || unsigned(index) >= table->arraySizes.size())
        return 1;
    return table->arraySizes[size_t(index)];
}
} // namespace

void InitializeBuiltinShaderParamNames() noexcept
{
    if (gBuiltinParamNames != nullptr)
        return;
    BuiltinShaderParamNames* names = VEMRO_NEW(BuiltinShaderParamNames, kMemShader)();

    names->programMatrices.Set(kProgramMatrixNames, kShaderProgramMatrixCount, false);
    AddAliases(names->programMatrices, kProgramMatrixAliases);
    names->programMatrices.Sort();

    names->vectors.Set(kVectorNames, kShaderVecCount, true);
    AddAliases(names->vectors, kVectorAliases);
    AddArrays(names->vectors, kVectorArrays);
    names->vectors.Sort();

    names->matrices.Set(kMatrixNames, kShaderMatCount, true);
    AddAliases(names->matrices, kMatrixAliases);
    AddArrays(names->matrices, kMatrixArrays);
    names->matrices.Sort();

    names->texEnvs.Set(kTexEnvNames, kShaderTexEnvCount, false);
    names->texEnvs.Sort();

    gBuiltinParamNames = names;
}

void CleanupBuiltinShaderParamNames() noexcept
{
    VEMRO_DELETE(gBuiltinParamNames, kMemShader);
}

bool FindBuiltinVectorParam(const char* name, int* outIndex) noexcept
{
    return gBuiltinParamNames != nullptr && gBuiltinParamNames->vectors.Find(name, outIndex);
}

bool FindBuiltinMatrixParam(const char* name, int* outIndex) noexcept
{
    return gBuiltinParamNames != nullptr && gBuiltinParamNames->matrices.Find(name, outIndex);
}

bool FindBuiltinTexEnvParam(const char* name, int* outIndex) noexcept
{
    return gBuiltinParamNames != nullptr && gBuiltinParamNames->texEnvs.Find(name, outIndex);
}

bool FindBuiltinProgramMatrixParam(const char* name, int* outIndex) noexcept
{
    return gBuiltinParamNames != nullptr && gBuiltinParamNames->programMatrices.Find(name, outIndex);
}

const char* GetBuiltinVectorParamName(int index) noexcept
{
    return NameAt(kVectorNames, kShaderVecCount, index);
}

const char* GetBuiltinMatrixParamName(int index) noexcept
{
    return NameAt(kMatrixNames, kShaderMatCount, index);
}

const char* GetBuiltinTexEnvParamName(int index) noexcept
{
    return NameAt(kTexEnvNames, kShaderTexEnvCount, index);
}

const char* GetBuiltinProgramMatrixParamName(int index) noexcept
{
    return NameAt(kProgramMatrixNames, kShaderProgramMatrixCount, index);
}

uint16_t GetBuiltinVectorParamArraySize(int index) noexcept
{
    return ArraySizeAt(gBuiltinParamNames != nullptr ? &gBuiltinParamNames->vectors : nullptr, index);
}

uint16_t GetBuiltinMatrixParamArraySize(int index) noexcept
{
    return ArraySizeAt(gBuiltinParamNames != nullptr ? &gBuiltinParamNames->matrices : nullptr, index);
}

BuiltinShaderParamValues::BuiltinShaderParamValues() noexcept
{
    for (Vector4f& vector : vectors)
        vector = Vector4f(0.f, 0.f, 0.f, 0.f);
    for (int i = 0; i < 8; ++i)
        vectors[kShaderVecLightPosition0 + i].x = 1.f;
    vectors[kShaderVecStereoScaleOffset] = Vector4f(1.f, 1.f, 0.f, 0.f);
    for (Matrix4x4f& matrix : matrices)
        matrix.SetZero();
    for (TexEnvValue& texEnv : texEnvs)
        texEnv = TexEnvValue();
}
