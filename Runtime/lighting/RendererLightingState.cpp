#include "Runtime/lighting/RendererLightingState.h"

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/camera/BaseRenderer.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/strings/StringUtility.h"
#include "Runtime/lighting/LightingShaderProperties.h"
#include "Runtime/lighting/SharedLightData.h"
#include "Runtime/shaders/ShaderKeywordSet.h"
#include "Runtime/shaders/ShaderKeywords.h"
#include "Runtime/shaders/ShaderPropertySheet.h"

namespace
{
const char* DimensionName(int32_t dimension) noexcept
{
    static const char* const kNames[] = {"NONE", "any", "2D", "3D", "cubemap", "texarray", "cubearray"};
    return dimension >= 0 && dimension < 7 ? kNames[dimension] : "NONE";
}

void SetKeyword(LightingDrawState& draw, const char* name, bool on) noexcept
{
    const int32_t index = ShaderKeyword::Create(name);
    if (on)
        draw.keywords.Enable(index);
    else
        draw.keywords.Disable(index);
}

void SetBuiltinVector(LightingDrawState& draw, const char* name, const Vector4f& value) noexcept
{
    int index = -1;
    if (FindBuiltinVectorParam(name, &index))
        draw.builtins.SetVector(index, value);
}

void AssignBuiltinTexture(LightingDrawState& draw, const char* name, TextureID texture) noexcept
{
    int index = -1;
    if (!FindBuiltinTexEnvParam(name, &index))
        return;
    TexEnvValue slot = draw.builtins.GetTexEnv(index);
    AssignTextureProperty(slot, texture, kTexDim2D, slot.valueB, name);
    draw.builtins.SetTexEnv(index, slot);
}

LightmapEntry StaticEntry(const LightmapTables& tables, uint16_t index) noexcept
{
    if (tables.staticEntries == nullptr || index >= tables.staticCount)
        return LightmapEntry{};
    return tables.staticEntries[index];
}

DynamicLightmapEntry DynamicEntry(const LightmapTables& tables, uint16_t index) noexcept
{
    if (tables.dynamicEntries == nullptr || index >= tables.dynamicCount)
        return DynamicLightmapEntry{};
    return tables.dynamicEntries[index];
}

// The built-in white texture is not made in this build; its slot binds texture 0.
const TextureID kWhiteTexture;
} // namespace

void AssignTextureProperty(TexEnvValue& slot, TextureID texture, int32_t dimension, int32_t value,
                           const char* propertyName) noexcept
{
    slot.textureID = texture;
    slot.dimension = dimension;
    const int32_t expected = slot.valueA;
    if ((texture.m_ID != 0 || dimension != 0) && expected != kTexDimAny && expected != dimension)
    {
        const core::string message =
            FormatString("Error assigning %s texture to %s texture property '%s': Dimensions must match",
                         DimensionName(dimension), DimensionName(expected), propertyName);
        LogMessage(message.c_str(), 0, "", __LINE__, kError, 0, 0, nullptr);
    }
    slot.valueB = value;
}

bool RendererUsesLightProbes(const RendererData& renderer, bool probes, bool volumes) noexcept
{
    if (renderer.lightmapIndex <= kLastLightmapIndex || renderer.lightmapIndexDynamic <= kLastLightmapIndex)
        return false;
    return (renderer.GetLightProbeUsage() != 0 && probes) ||
           ((renderer.flags & kRendererFlagNoLightProbeInterpolation) != 0 && volumes);
}

void SetupOcclusionMaskState(bool shadowMaskMode, const SharedLightData& light,
                             LightingDrawState& draw) noexcept
{
    // The channel comes from files: one outside the four lanes selects nothing rather than writing
    // past the selector.
    const int32_t channel = light.m_OcclusionMaskChannel;
    if (channel >= 0 && channel <= 3)
    {
        SetBuiltinVector(draw, "vemro_OcclusionMaskSelector",
                         Vector4f(channel == 0 ? 1.0f : 0.0f, channel == 1 ? 1.0f : 0.0f,
                                  channel == 2 ? 1.0f : 0.0f, channel == 3 ? 1.0f : 0.0f));
    }
    if ((GetEffectiveLightmappingMask(light) & kLightmappingMaskShadowMaskBit) != 0)
    {
        SetKeyword(draw, "SHADOWS_SHADOWMASK", true);
        SetKeyword(draw, "LIGHTMAP_SHADOW_MIXING", shadowMaskMode);
    }
    else
    {
        SetBuiltinVector(draw, "vemro_OcclusionMaskSelector", Vector4f(1.0f, 0.0f, 0.0f, 0.0f));
        SetKeyword(draw, "SHADOWS_SHADOWMASK", false);
        SetKeyword(draw, "LIGHTMAP_SHADOW_MIXING", GetLightmapBakeType(light) != kLightRealtime);
    }
}

void SetupShadowMaskTexture(bool lightUsesShadowMask, const LightmapTables& tables, uint16_t staticIndex,
                            LightingDrawState& draw) noexcept
{
    SetKeyword(draw, "SHADOWS_SHADOWMASK", lightUsesShadowMask);
    TextureID texture = kWhiteTexture;
    if (lightUsesShadowMask)
    {
        const TextureID shadowMask = StaticEntry(tables, staticIndex).shadowMask;
        if (shadowMask.m_ID != 0)
            texture = shadowMask;
    }
    int index = -1;
    if (!FindBuiltinTexEnvParam("vemro_ShadowMask", &index))
        return;
    TexEnvValue slot = draw.builtins.GetTexEnv(index);
    AssignTextureProperty(slot, texture, kTexDim2D, slot.valueB, "vemro_ShadowMask");
    draw.builtins.SetTexEnv(index, slot);
}

void SetupLightShadowMaskForDraw(bool shadowMaskMode, const SharedLightData& light,
                                 const LightmapTables& tables, uint16_t staticIndex,
                                 LightingDrawState& draw) noexcept
{
    SetupOcclusionMaskState(shadowMaskMode, light, draw);
    SetupShadowMaskTexture((GetEffectiveLightmappingMask(light) & kLightmappingMaskShadowMaskBit) != 0,
                           tables, staticIndex, draw);
}

void SetupLightmapState(const LightmapTables& tables, uint16_t staticIndex, uint16_t dynamicIndex,
                        LightingDrawState& draw) noexcept
{
    const bool hasStatic = staticIndex <= kLastLightmapIndex;
    const bool hasDynamic = dynamicIndex <= kLastLightmapIndex;
    SetKeyword(draw, "DIRLIGHTMAP_COMBINED",
               (hasStatic || hasDynamic) && tables.lightmapsMode != 2 && tables.directional == 1);
    SetKeyword(draw, "LIGHTMAP_ON", hasStatic);
    if (hasStatic)
    {
        const LightmapEntry entry = StaticEntry(tables, staticIndex);
        AssignBuiltinTexture(draw, "vemro_Lightmap", entry.lightmap);
        AssignBuiltinTexture(draw, "vemro_LightmapInd", entry.directional);
    }
    SetKeyword(draw, "DYNAMICLIGHTMAP_ON", hasDynamic);
    if (hasDynamic)
    {
        const DynamicLightmapEntry entry = DynamicEntry(tables, dynamicIndex);
        AssignBuiltinTexture(draw, "vemro_DynamicLightmap", entry.lightmap);
        if (tables.directional != 0)
            AssignBuiltinTexture(draw, "vemro_DynamicDirectionality", entry.directionality);
    }
}

void SetLightmapDecodeValues(const Vector4f& staticDecode, const Vector4f& dynamicDecode,
                             ShaderPropertySheet& sheet) noexcept
{
    sheet.SetVector(LightingShaderProperties::kLightmapHDR.index, staticDecode);
    sheet.SetVector(LightingShaderProperties::kDynamicLightmapHDR.index, dynamicDecode);
}
