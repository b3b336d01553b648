#pragma once
// One glyph as a font reports it: where it sits in the font texture and where its quad sits
// relative to the pen. A glyph stored rotated in the texture ("flipped") swaps two texture corners.
// The record crosses to native code field by field, with `flipped` as one byte.
#include <cstddef>
#include <cstdint>

#include "Platform/morlat/ValueClass.h"
#include "ScriptApi/FontStyle.h"
#include "ScriptApi/Rect.h"
#include "ScriptApi/Vector.h"

namespace VemroEngine
{

struct CharacterInfo
{
    MORLAT_MEMBERS(CharacterInfo);
    int32_t index;   // 4 bytes, the character code
    Rect uv;         // 16 bytes, texture coordinates
    Rect vert;       // 16 bytes, the quad relative to the pen
    float width;     // 4 bytes, the advance
    int32_t size;    // 4 bytes, the font size
    FontStyle style; // 4 bytes
    bool flipped;    // 1 byte

    // Truncated toward zero.
    int32_t get_advance() const noexcept { return int32_t(width); }
    int32_t get_minX() const noexcept { return int32_t(vert.x); }
    int32_t get_maxX() const noexcept { return int32_t(vert.x + vert.width); }
    // The quad's height is negative for glyphs above the baseline, so min and max read reversed.
    int32_t get_minY() const noexcept { return int32_t(vert.y + vert.height); }
    int32_t get_maxY() const noexcept { return int32_t(vert.y); }

    Vector2 get_uvBottomLeftUnFlipped() const noexcept { return Vector2(uv.x, uv.y); }
    Vector2 get_uvBottomRightUnFlipped() const noexcept { return Vector2(uv.x + uv.width, uv.y); }
    Vector2 get_uvTopRightUnFlipped() const noexcept { return Vector2(uv.x + uv.width, uv.y + uv.height); }
    Vector2 get_uvTopLeftUnFlipped() const noexcept { return Vector2(uv.x, uv.y + uv.height); }

    Vector2 get_uvBottomLeft() const noexcept { return get_uvBottomLeftUnFlipped(); }
    Vector2 get_uvBottomRight() const noexcept
    {
        return flipped ? get_uvTopLeftUnFlipped() : get_uvBottomRightUnFlipped();
    }
    Vector2 get_uvTopRight() const noexcept { return get_uvTopRightUnFlipped(); }
    Vector2 get_uvTopLeft() const noexcept
    {
        return flipped ? get_uvBottomRightUnFlipped() : get_uvTopLeftUnFlipped();
    }
};

static_assert(sizeof(bool) == 1);
static_assert(offsetof(CharacterInfo, uv) == 4 && offsetof(CharacterInfo, vert) == 20 &&
              offsetof(CharacterInfo, width) == 36 && offsetof(CharacterInfo, size) == 40 &&
              offsetof(CharacterInfo, style) == 44 && offsetof(CharacterInfo, flipped) == 48);

} // namespace VemroEngine

MORLAT_VALUE_TYPE_WITH_MEMBERS(VemroEngine::CharacterInfo, "VemroEngine.dll", "VemroEngine", "CharacterInfo",
                               true);
