#pragma once
// The shader properties the lighting unit sets, each resolved to its identifier once at start-up
// (names registered before the property registry exists are resolved when it starts).
#include "Runtime/shaders/ShaderPropertyName.h"

namespace LightingShaderProperties
{
extern ShaderPropertyName kLightTextureB0;     // "_LightTextureB0": the attenuation texture
extern ShaderPropertyName kLightTexture0;      // "_LightTexture0": a light's cookie, white by default
extern ShaderPropertyName kShadowMapTexture;   // "_ShadowMapTexture"
extern ShaderPropertyName kHaloFalloff;        // "_HaloFalloff"
extern ShaderPropertyName kLightPos;           // "_LightPos"
extern ShaderPropertyName kLightDir;           // "_LightDir"
extern ShaderPropertyName kLightColor;         // "_LightColor"
extern ShaderPropertyName kLightAsQuad;        // "_LightAsQuad"
extern ShaderPropertyName kLightmapHDR;        // "vemro_Lightmap_HDR"
extern ShaderPropertyName kDynamicLightmapHDR; // "vemro_DynamicLightmap_HDR"
} // namespace LightingShaderProperties
