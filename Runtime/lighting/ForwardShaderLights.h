#pragma once
// Shader constants of forward-lit draws: a forward base pass gets the main directional light, up
// to four vertex lights and the SH lighting of its ForwardLightsBlock; each additional pass gets
// one pixel light; the vertex-lit pass gets up to eight vertex lights. The values go into the
// device's built-in parameter values, the light keyword bits into the draw's keyword set and the
// light texture into the draw's property sheet.
//
// Runs on the thread that issues the draws; nothing here is shared.
#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/core/math/Rect.h"
#include "Runtime/core/math/Vector4.h"
#include "Runtime/graphics/TextureSnapshot.h"

class BuiltinShaderParamValues;
class GfxDevice;
class ShaderPropertySheet;
class SharedLightData;
struct ActiveLight;
struct ForwardLightsBlock;
struct LightConstants;
struct ShaderKeywordSet;

struct ForwardLightDrawState
{
    BuiltinShaderParamValues& builtins;
    ShaderKeywordSet& keywords;
    ShaderPropertySheet& sheet;
};

void SetupForwardBaseLights(const ForwardLightsBlock& block, ForwardLightDrawState& draw,
                            const TextureSnapshot& defaultSpotTexture,
                            const TextureSnapshot& defaultPointTexture) noexcept;
void SetupForwardPixelLight(const SharedLightData& light, ForwardLightDrawState& draw,
                            const TextureSnapshot& cookie, const TextureSnapshot& defaultSpotTexture,
                            const TextureSnapshot& defaultPointTexture, float factor) noexcept;
// False, and `out` untouched, for a directional light without a cookie and for area lights.
bool CalculateWorldToLightMatrix(const SharedLightData& light, Matrix4x4f& out) noexcept;
void SetLightColorAndTexture(const SharedLightData& light, ForwardLightDrawState& draw,
                             const TextureSnapshot& cookie, const TextureSnapshot& defaultSpotTexture,
                             const TextureSnapshot& defaultPointTexture, float factor) noexcept;
void SetLightKeywords(const SharedLightData& light, ShaderKeywordSet& keywords) noexcept;

void SetupVertexLitLights(const ForwardLightsBlock& block, ForwardLightDrawState& draw) noexcept;
void SetVertexLightConstants(int count, const LightConstants* lights, ForwardLightDrawState& draw) noexcept;

// Eye rectangles are fractions of the viewport.
void SetLightScissorRect(const Rectf eyeRects[2], bool stereo, const RectInt& viewport,
                         bool addViewportOffset, GfxDevice& device) noexcept;
void SetOrDisableScissorRect(bool enable, const RectInt& rect, GfxDevice& device) noexcept;

// 0 for automatic lights, 1000 for important ones, -1000 for unimportant ones.
float GetLightRenderModeBias(int32_t renderMode) noexcept;
// x: squared distance over squared range. Falls off as 1 / (25x + 1) and fades linearly to zero
// over the last fifth of the range, so that lights end exactly at their range.
float LightAttenuationCurve(float x) noexcept;
// Per lane 1 / ((25 / r^2) d^2 + 1).
Vector4f LightAttenuationAtDistance(const Vector4f& squaredDistances, const Vector4f& squaredRanges) noexcept;
