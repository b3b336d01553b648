#pragma once
// The small textures the engine generates for itself and keeps for the lifetime of the process:
// plain colours, a normal-map default, lookup tables (grey ramp, halo, light attenuation, specular
// lookup, random rotations, dither layers) and the default texture of each dimension. They are made
// once when engine graphics are ready, bound as the device's built-in texture properties and never
// destroyed here. Volume and array defaults exist only where the device has such textures.
//
// Main thread.
#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class Cubemap;
class Texture2D;

// Fills one pixel of level 0: its memory, x, y and the level's width and height.
typedef void (*BuiltinTexturePixelGenerator)(uint8_t* pixel, int32_t x, int32_t y, int32_t width,
                                             int32_t height);

// A hidden texture of that size and format whose level 0 the generator fills, uploaded; null when
// the texture cannot be made.
Texture2D* CreateBuiltinTexture(const char* name, int32_t width, int32_t height, int32_t format,
                                BuiltinTexturePixelGenerator generator, int32_t colorSpace,
                                bool mipmaps) noexcept;

// Creates every built-in texture and binds the defaults; later calls do nothing. Needs the device.
void InitializeBuiltinTextures() noexcept;
// Binds the device's built-in texture properties to their defaults ((0, 0) for a missing one).
void SetBuiltinTextureProperties() noexcept;

// The textures, once made (the white one is made on demand when nothing is yet).
Texture2D* GetBuiltinWhiteTexture() noexcept;
Texture2D* GetBuiltinBlackTexture() noexcept;
Texture2D* GetAttenuationTexture() noexcept;
Texture2D* GetHaloTexture() noexcept;
Cubemap* GetBlackCubeTexture() noexcept;
TextureID GetBlackTextureID() noexcept;
TextureID GetBlackCubeTextureID() noexcept;
// The default texture ID of dimension 0 to 6 (1 answers the 2D default once made) and the default
// texture-property record of a dimension.
TextureID GetDefaultTextureID(int32_t dimension) noexcept;
TexEnvValue GetDefaultTexEnv(int32_t dimension) noexcept;
