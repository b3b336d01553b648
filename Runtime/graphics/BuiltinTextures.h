#pragma once
// The small textures the engine generates for itself and keeps for the lifetime of the process.
// Only the white texture exists so far: made on its first request and never destroyed.
//
// Main thread.
#include <cstdint>

class Texture2D;

// Fills one pixel of level 0: its memory, x, y and the level's width and height.
typedef void (*BuiltinTexturePixelGenerator)(uint8_t* pixel, int32_t x, int32_t y, int32_t width,
                                             int32_t height);

// A hidden texture of that size and format whose level 0 the generator fills, uploaded; null when
// the texture cannot be made.
Texture2D* CreateBuiltinTexture(const char* name, int32_t width, int32_t height, int32_t format,
                                BuiltinTexturePixelGenerator generator, int32_t colorSpace,
                                bool mipmaps) noexcept;

// "VemroWhite": 4 x 4 opaque white.
Texture2D* GetBuiltinWhiteTexture() noexcept;
