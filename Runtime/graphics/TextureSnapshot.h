#pragma once
// What a render job needs of a texture, copied on the main thread so that jobs never touch the
// texture object, which the main thread may change or destroy meanwhile.
#include <cstdint>

class Texture;

struct TextureSnapshot
{
    int32_t textureID;    // 0 = no texture
    int32_t dimension;    // 2 for 2D, 4 for cube
    int32_t extraWord;    // the texture's own per-texture word; copied, not interpreted
    uint32_t rawWords[2]; // copied, not interpreted
    float width;
    float height;
    float decodeValues[4];
};

// `direct` reads the identifier straight from the texture and the data size; otherwise the
// virtual identifier accessor and the GPU size. A null texture only clears the identifier.
void TakeTextureSnapshot(TextureSnapshot& snapshot, const Texture* texture, bool direct) noexcept;
