#pragma once
// Packs source textures into one atlas texture: chooses the atlas size and format, places every
// source with a space-partitioning tree, copies the pixels (or compressed blocks) of every mip level
// into place and hands back each source's rectangle in normalised atlas coordinates. The terrain's
// detail textures are packed this way.
//
// Main thread (it initialises and uploads the atlas texture).
#include <cstdint>

#include "Runtime/core/math/Rect.h"

class Texture2D;

// Null sources get (0, 0, 0, 0); a source given twice gets one place. maxAtlasSize is lowered to the
// device's largest texture. With finish set the atlas gets its mip maps rebuilt, is made unreadable
// when asked, and is uploaded (also when there was no source). False when packing failed; the atlas
// is then untouched.
bool PackTextures(Texture2D& atlas, int32_t maxAtlasSize, int32_t textureCount, Texture2D* const* textures,
                  Rectf* outRects, int32_t padding, bool finish, bool markNoLongerReadable) noexcept;

// The packing of distinct, non-null sources; mipmaps asks for mip maps even when no source has them.
bool PackTexturesIntoAtlas(Texture2D& atlas, int32_t atlasMaximumSize, int32_t textureCount,
                           Texture2D* const* textures, Rectf* outRects, int32_t padding,
                           bool mipmaps) noexcept;

// Rebuilds the atlas's mip maps (not for compressed formats), makes it unreadable when asked, uploads.
void FinishAtlasTexture(Texture2D& atlas, bool markNoLongerReadable) noexcept;
