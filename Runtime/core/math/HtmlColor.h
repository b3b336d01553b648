#pragma once
#include <string_view>

#include "Runtime/core/math/ColorRGBA.h"

// Parses "#" followed by 3, 4, 6 or 8 hexadecimal digits (r, g, b and optional a), or one of the
// colour names of the text markup, compared case-insensitively. out is set to opaque white first and
// stays white whenever the result is false.
bool ParseHtmlColor(std::string_view text, ColorRGBA32& out) noexcept;
