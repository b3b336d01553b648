#include "tools/sfbuild/LightingTrees.h"

#include <cstdio>
#include <initializer_list>
#include <string>

namespace sfbuild
{
// Names differ from the other hand-written trees', which share a jumbo translation unit.
namespace
{
constexpr uint32_t kOwnerPointerFlags = 0x41;
constexpr uint32_t kSwitchValue = 0x100;
constexpr uint32_t kStoredBits = 0x400001;
constexpr uint32_t kVectorLayout = 0x200000;

void AppendStoredPointer(TreeNodes& nodes, const char* type, const char* name, uint32_t flags,
                         uint32_t childFlags)
{
    nodes.push_back(FieldNode(type, name, 12, 1, flags));
    nodes.push_back(FieldNode("int", "m_FileID", 4, 2, childFlags));
    nodes.push_back(FieldNode("SInt64", "m_PathID", 8, 2, childFlags));
}

// Flags of a record reach its fields as well.
void AppendFloatRecord(TreeNodes& nodes, const char* type, const char* name, const char* childType,
                       std::initializer_list<const char*> fields, uint32_t flags = 0)
{
    nodes.push_back(FieldNode(type, name, int32_t(4 * fields.size()), 1, flags));
    for (const char* field : fields)
        nodes.push_back(FieldNode(childType, field, 4, 2, flags));
}

void AppendColor(TreeNodes& nodes, const char* name)
{
    AppendFloatRecord(nodes, "ColorRGBA", name, "float", {"r", "g", "b", "a"});
}

// Numbers the nodes; the root's size is the sum of its fields' sizes, padding not counted.
TreeNodes NumberedLightingTree(TreeNodes nodes)
{
    int32_t size = 0;
    for (size_t i = 0; i < nodes.size(); ++i)
    {
        nodes[i].index = int32_t(i);
        if (nodes[i].depth == 1)
            size += nodes[i].byteSize;
    }
    nodes[0].byteSize = size;
    return nodes;
}
} // namespace

TreeNodes LightTree(int16_t version)
{
    TreeNodes nodes;
    nodes.push_back(FieldNode("Light", "Base", -1, 0, kDescendantAligns, version));
    AppendStoredPointer(nodes, "PPtr<GameObject>", "m_GameObject", kOwnerPointerFlags, kOwnerPointerFlags);
    nodes.push_back(FieldNode("UInt8", "m_Enabled", 1, 1, kAlignAfter | kSwitchValue | kInternal));
    nodes.push_back(FieldNode("int", "m_Type", 4, 1));
    AppendColor(nodes, "m_Color");
    for (const char* name : {"m_Intensity", "m_Range", "m_SpotAngle"})
        nodes.push_back(FieldNode("float", name, 4, 1));
    if (version >= 3)
        nodes.push_back(FieldNode("float", "m_CookieSize", 4, 1));
    nodes.push_back(FieldNode("ShadowSettings", "m_Shadows", 28, 1));
    for (const char* name : {"m_Type", "m_Resolution", "m_CustomResolution"})
        nodes.push_back(FieldNode("int", name, 4, 2));
    for (const char* name : {"m_Strength", "m_Bias", "m_NormalBias", "m_NearPlane"})
        nodes.push_back(FieldNode("float", name, 4, 2));
    AppendStoredPointer(nodes, "PPtr<Texture>", "m_Cookie", 0, kInternal);
    nodes.push_back(FieldNode("bool", "m_DrawHalo", 1, 1, kAlignAfter));
    if (version >= 7)
        AppendFloatRecord(nodes, "LightBakingOutput", "m_BakingOutput", "int",
                          {"probeOcclusionLightIndex", "occlusionMaskChannel", "lightmappingMask"});
    else
        nodes.push_back(FieldNode("bool", "m_ActuallyLightmapped", 1, 1, kAlignAfter));
    AppendStoredPointer(nodes, "PPtr<Flare>", "m_Flare", 0, kInternal);
    nodes.push_back(FieldNode("int", "m_RenderMode", 4, 1));
    nodes.push_back(FieldNode("BitField", "m_CullingMask", 4, 1, 0, 2));
    nodes.push_back(FieldNode("unsigned int", "m_Bits", 4, 2, kStoredBits));
    nodes.push_back(FieldNode("int", "m_Lightmapping", 4, 1));
    AppendFloatRecord(nodes, "Vector2f", "m_AreaSize", "float", {"x", "y"}, kVectorLayout);
    nodes.push_back(FieldNode("float", "m_BounceIntensity", 4, 1));
    if (version >= 8)
    {
        nodes.push_back(FieldNode("float", "m_ColorTemperature", 4, 1));
        nodes.push_back(FieldNode("bool", "m_UseColorTemperature", 1, 1, kAlignAfter));
    }
    return NumberedLightingTree(nodes);
}

TreeNodes RenderSettingsTree(int16_t version)
{
    TreeNodes nodes;
    nodes.push_back(FieldNode("RenderSettings", "Base", -1, 0, kDescendantAligns, version));
    nodes.push_back(FieldNode("bool", "m_Fog", 1, 1, kAlignAfter));
    AppendColor(nodes, "m_FogColor");
    nodes.push_back(FieldNode("int", "m_FogMode", 4, 1));
    for (const char* name : {"m_FogDensity", "m_LinearFogStart", "m_LinearFogEnd"})
        nodes.push_back(FieldNode("float", name, 4, 1));
    if (version <= 1)
        AppendColor(nodes, "m_AmbientLight");
    else
        for (const char* name : {"m_AmbientSkyColor", "m_AmbientEquatorColor", "m_AmbientGroundColor"})
            AppendColor(nodes, name);
    nodes.push_back(FieldNode("float", "m_AmbientIntensity", 4, 1));
    nodes.push_back(FieldNode("int", "m_AmbientMode", 4, 1, kAlignAfter));
    AppendColor(nodes, version <= 7 ? "m_MixedShadowColor" : "m_SubtractiveShadowColor");
    AppendStoredPointer(nodes, "PPtr<Material>", "m_SkyboxMaterial", 0, kInternal);
    for (const char* name : {"m_HaloStrength", "m_FlareStrength", "m_FlareFadeSpeed"})
        nodes.push_back(FieldNode("float", name, 4, 1));
    AppendStoredPointer(nodes, "PPtr<Texture2D>", "m_HaloTexture", 0, kInternal);
    AppendStoredPointer(nodes, "PPtr<Texture2D>", "m_SpotCookie", 0, kInternal);
    for (const char* name :
         {"m_DefaultReflectionMode", "m_DefaultReflectionResolution", "m_ReflectionBounces"})
        nodes.push_back(FieldNode("int", name, 4, 1));
    nodes.push_back(FieldNode("float", "m_ReflectionIntensity", 4, 1));
    AppendStoredPointer(nodes, "PPtr<Cubemap>", "m_CustomReflection", 0, kInternal);
    nodes.push_back(FieldNode("SphericalHarmonicsL2", "m_AmbientProbe", 108, 1));
    for (int i = 0; i < 27; ++i)
    {
        char name[8];
        std::snprintf(name, sizeof(name), "sh[%2d]", i);
        nodes.push_back(FieldNode("float", "", 4, 2));
        nodes.back().name = name;
    }
    AppendStoredPointer(nodes, "PPtr<Cubemap>", "m_GeneratedSkyboxReflection", 0, kInternal);
    AppendStoredPointer(nodes, "PPtr<Light>", "m_Sun", 0, kInternal);
    AppendColor(nodes, "m_IndirectSpecularColor");
    return NumberedLightingTree(nodes);
}
Value DefaultRenderSettingsValue()
{
    auto color = [](double r, double g, double b, double a)
    {
        return Value::Fields(
            {{"r", Value::Real(r)}, {"g", Value::Real(g)}, {"b", Value::Real(b)}, {"a", Value::Real(a)}});
    };
    return Value::Fields({
        {"m_FogColor", color(0.5, 0.5, 0.5, 1)},
        {"m_FogMode", Value::Int(3)},
        {"m_FogDensity", Value::Real(0.01)},
        {"m_LinearFogEnd", Value::Real(300)},
        {"m_AmbientSkyColor", color(0.212, 0.227, 0.259, 1)},
        {"m_AmbientEquatorColor", color(0.114, 0.125, 0.133, 1)},
        {"m_AmbientGroundColor", color(0.047, 0.043, 0.035, 1)},
        {"m_AmbientIntensity", Value::Real(1)},
        {"m_SubtractiveShadowColor", color(0.42, 0.478, 0.627, 1)},
        {"m_HaloStrength", Value::Real(0.5)},
        {"m_FlareStrength", Value::Real(1)},
        {"m_FlareFadeSpeed", Value::Real(3)},
        {"m_DefaultReflectionResolution", Value::Int(128)},
        {"m_ReflectionBounces", Value::Int(1)},
        {"m_ReflectionIntensity", Value::Real(1)},
        {"m_IndirectSpecularColor", color(0, 0, 0, 1)},
    });
}
} // namespace sfbuild
