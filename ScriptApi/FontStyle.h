#pragma once
// The style a font renders glyphs in; crosses to native code as its 32-bit value.
#include <cstdint>

#include "Platform/morlat/ValueClass.h"

namespace VemroEngine
{

enum class FontStyle : int32_t
{
    Normal = 0,
    Bold = 1,
    Italic = 2,
    BoldAndItalic = 3,
};

} // namespace VemroEngine

MORLAT_ENUM(VemroEngine::FontStyle, "VemroEngine.dll", "VemroEngine", "FontStyle");
