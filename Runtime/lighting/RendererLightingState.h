#pragma once
// The lighting state a render loop sets up for each renderer it draws, beside each light: light
// probe use, lightmap textures and keywords, a light's shadow-mask texture and keywords, and its
// occlusion-mask selector. Small decisions, written into the draw's built-in values and keywords.
//
// The thread that draws.
#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/core/math/Vector4.h"

struct BuiltinShaderParamValues;
struct RendererData;
struct ShaderKeywordSet;
class ShaderPropertySheet;
class SharedLightData;

// Where a draw's lighting state goes: the device's built-in values and the keywords of the pass.
struct LightingDrawState
{
    BuiltinShaderParamValues& builtins;
    ShaderKeywordSet& keywords;
};

struct LightmapEntry
{
    TextureID lightmap;
    TextureID directional;
    TextureID shadowMask;
};

struct DynamicLightmapEntry
{
    TextureID lightmap;
    TextureID directionality;
};

// The scene's lightmaps as the draw reads them; an index outside a table reads an empty entry.
struct LightmapTables
{
    const LightmapEntry* staticEntries = nullptr;
    int32_t staticCount = 0;
    const DynamicLightmapEntry* dynamicEntries = nullptr;
    int32_t dynamicCount = 0;
    int32_t lightmapsMode = 0;
    int32_t directional = 0;
};

// Lightmap indices above this mean "no lightmap".
constexpr uint16_t kLastLightmapIndex = 0xFFFD;

// Stores the texture and its dimension and then the value. A texture whose dimension the slot
// does not take is reported ("Dimensions must match") and stays assigned.
void AssignTextureProperty(TexEnvValue& slot, TextureID texture, int32_t dimension, int32_t value,
                           const char* propertyName) noexcept;

bool RendererUsesLightProbes(const RendererData& renderer, bool probes, bool volumes) noexcept;

// `shadowMaskMode`: the scene's mixed lighting uses the shadow mask.
void SetupOcclusionMaskState(bool shadowMaskMode, const SharedLightData& light,
                             LightingDrawState& draw) noexcept;
void SetupShadowMaskTexture(bool lightUsesShadowMask, const LightmapTables& tables, uint16_t staticIndex,
                            LightingDrawState& draw) noexcept;
void SetupLightShadowMaskForDraw(bool shadowMaskMode, const SharedLightData& light,
                                 const LightmapTables& tables, uint16_t staticIndex,
                                 LightingDrawState& draw) noexcept;
void SetupLightmapState(const LightmapTables& tables, uint16_t staticIndex, uint16_t dynamicIndex,
                        LightingDrawState& draw) noexcept;
void SetLightmapDecodeValues(const Vector4f& staticDecode, const Vector4f& dynamicDecode,
                             ShaderPropertySheet& sheet) noexcept;
