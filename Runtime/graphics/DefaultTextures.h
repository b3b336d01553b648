#pragma once
// The built-in default texture of each texture dimension, bound where a shader's texture has no
// value. The texture module registers them when it creates them; until it has, a dimension answers
// texture 0 (no texture). Registered on the main thread before rendering starts; read from any
// thread afterwards.
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

TextureID GetDefaultTextureForDimension(TextureDimension dimension) noexcept;
void SetDefaultTextureForDimension(TextureDimension dimension, TextureID texture) noexcept;
