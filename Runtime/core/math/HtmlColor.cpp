#include "Runtime/core/math/HtmlColor.h"

#include <cstddef>

namespace
{
struct NamedColor
{
    const char* name;
    ColorRGBA32 color;
};

// Searched in this order; the first match wins.
const NamedColor kNamedColors[] = {
    {"red", ColorRGBA32(255, 0, 0, 255)},           {"cyan", ColorRGBA32(0, 255, 255, 255)},
    {"blue", ColorRGBA32(0, 0, 255, 255)},          {"darkblue", ColorRGBA32(0, 0, 160, 255)},
    {"lightblue", ColorRGBA32(173, 216, 230, 255)}, {"purple", ColorRGBA32(128, 0, 128, 255)},
    {"yellow", ColorRGBA32(255, 255, 0, 255)},      {"lime", ColorRGBA32(0, 255, 0, 255)},
    {"fuchsia", ColorRGBA32(255, 0, 255, 255)},     {"white", ColorRGBA32(255, 255, 255, 255)},
    {"silver", ColorRGBA32(192, 192, 192, 255)},    {"grey", ColorRGBA32(128, 128, 128, 255)},
    {"black", ColorRGBA32(0, 0, 0, 255)},           {"orange", ColorRGBA32(255, 165, 0, 255)},
    {"brown", ColorRGBA32(165, 42, 42, 255)},       {"maroon", ColorRGBA32(128, 0, 0, 255)},
    {"green", ColorRGBA32(0, 128, 0, 255)},         {"olive", ColorRGBA32(128, 128, 0, 255)},
    {"navy", ColorRGBA32(0, 0, 128, 255)},          {"teal", ColorRGBA32(0, 128, 128, 255)},
    {"aqua", ColorRGBA32(0, 255, 255, 255)},        {"magenta", ColorRGBA32(255, 0, 255, 255)},
};

int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

char ToLowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsIgnoreCaseAscii(std::string_view text, const char* name)
{
    size_t i = 0;
    for (; i < text.size(); ++i)
    {
        if (name[i] == '\0' || ToLowerAscii(text[i]) != name[i])
            return false;
    }
    return name[i] == '\0';
}
} // namespace

bool ParseHtmlColor(std::string_view text, ColorRGBA32& out) noexcept
{
    out = ColorRGBA32(255, 255, 255, 255);

    if (!text.empty() && text[0] == '#')
    {
        if (text.size() > 9)
            return false;
        uint8_t digits[8];
        const size_t digitCount = text.size() - 1;
        for (size_t i = 0; i < digitCount; ++i)
        {
            const int value = HexDigitValue(text[i + 1]);
            if (value < 0)
                return false;
            digits[i] = static_cast<uint8_t>(value);
        }

        uint8_t channels[4] = {255, 255, 255, 255};
        if (digitCount == 3 || digitCount == 4)
        {
            // One digit per channel, doubled: "F80" reads as "FF8800".
            for (size_t i = 0; i < digitCount; ++i)
                channels[i] = static_cast<uint8_t>(digits[i] * 17);
        }
        else if (digitCount == 6 || digitCount == 8)
        {
            for (size_t i = 0; i < digitCount / 2; ++i)
                channels[i] = static_cast<uint8_t>(digits[2 * i] * 16 + digits[2 * i + 1]);
        }
        else
        {
            return false;
        }
        out = ColorRGBA32(channels[0], channels[1], channels[2], channels[3]);
        return true;
    }

    for (const NamedColor& named : kNamedColors)
    {
        if (EqualsIgnoreCaseAscii(text, named.name))
        {
            out = named.color;
            return true;
        }
    }
    return false;
}
