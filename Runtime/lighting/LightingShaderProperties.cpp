#include "Runtime/lighting/LightingShaderProperties.h"

namespace LightingShaderProperties
{
ShaderPropertyName kLightTextureB0;
ShaderPropertyName kLightTexture0;
ShaderPropertyName kShadowMapTexture;
ShaderPropertyName kHaloFalloff;
ShaderPropertyName kLightPos;
ShaderPropertyName kLightDir;
ShaderPropertyName kLightColor;
ShaderPropertyName kLightAsQuad;
ShaderPropertyName kLightmapHDR;
ShaderPropertyName kDynamicLightmapHDR;

namespace
{
// Resolved in this order before anything of the unit runs.
struct Registration
{
    Registration() noexcept
    {
        ShaderPropertyName::Init(kLightTextureB0, "_LightTextureB0");
        ShaderPropertyName::Init(kLightTexture0, "_LightTexture0");
        ShaderPropertyName::Init(kShadowMapTexture, "_ShadowMapTexture");
        ShaderPropertyName::Init(kHaloFalloff, "_HaloFalloff");
        ShaderPropertyName::Init(kLightPos, "_LightPos");
        ShaderPropertyName::Init(kLightDir, "_LightDir");
        ShaderPropertyName::Init(kLightColor, "_LightColor");
        ShaderPropertyName::Init(kLightAsQuad, "_LightAsQuad");
        ShaderPropertyName::Init(kLightmapHDR, "vemro_Lightmap_HDR");
        ShaderPropertyName::Init(kDynamicLightmapHDR, "vemro_DynamicLightmap_HDR");
    }
};
const Registration gRegistration;
} // namespace
} // namespace LightingShaderProperties
