#include "Runtime/player/UnicodeConversion.h"

namespace
{
// The number of trailing bytes each lead byte announces, as the Unicode converter counts them:
// five- and six-byte forms are counted here and rejected as illegal below.
constexpr int TrailingBytesForUTF8(uint8_t lead) noexcept
{
    return lead < 0xC0 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : lead < 0xF8 ? 3 : lead < 0xFC ? 4 : 5;
}

// Subtracting these after summing the raw bytes removes the lead and trailing marks at once.
constexpr uint32_t kOffsetsFromUTF8[6] = {0x00000000u, 0x00003080u, 0x000E2080u,
                                          0x03C82080u, 0xFA082080u, 0x82082080u};

constexpr uint32_t kReplacementCharacter = 0xFFFD;
constexpr uint32_t kMaxBmp = 0xFFFF;
constexpr uint32_t kMaxUTF16 = 0x10FFFF;
constexpr uint32_t kSurrogateHighStart = 0xD800;
constexpr uint32_t kSurrogateHighEnd = 0xDBFF;
constexpr uint32_t kSurrogateLowStart = 0xDC00;
constexpr uint32_t kSurrogateLowEnd = 0xDFFF;

bool IsLegalUTF8(const uint8_t* source, int length) noexcept
{
    const uint8_t* cursor = source + length;
    uint8_t trailing;
    switch (length)
    {
    default:
        return false;
    case 4:
        trailing = *--cursor;
        if (trailing < 0x80 || trailing > 0xBF)
            return false;
        [[fallthrough]];
    case 3:
        trailing = *--cursor;
        if (trailing < 0x80 || trailing > 0xBF)
            return false;
        [[fallthrough]];
    case 2:
        trailing = *--cursor;
        // Every trailing byte lies in 0x80..0xBF, the second one included: testing only the
        // narrower bounds below would let a byte such as 0x16 pass after 0xED or 0xF4.
        if (trailing < 0x80 || trailing > 0xBF)
            return false;
        // The second byte's range is narrower after these leads: it rules out overlong forms,
        // encoded surrogates and values past U+10FFFF.
        switch (*source)
        {
        case 0xE0:
            if (trailing < 0xA0)
                return false;
            break;
        case 0xED:
            if (trailing > 0x9F)
                return false;
            break;
        case 0xF0:
            if (trailing < 0x90)
                return false;
            break;
        case 0xF4:
            if (trailing > 0x8F)
                return false;
            break;
        default:
            break;
        }
        [[fallthrough]];
    case 1:
        if (*source >= 0x80 && *source < 0xC2)
            return false;
    }
    return *source <= 0xF4;
}
} // namespace

bool ConvertUTF8toUTF16(const char* source, int length, char16_t* target, int& outputLength) noexcept
{
    outputLength = 0;
    if (length <= 0)
        return true;
    const uint8_t* cursor = reinterpret_cast<const uint8_t*>(source);
    const uint8_t* const end = cursor + length;
    char16_t* out = target;
    while (cursor < end)
    {
        const int trailing = TrailingBytesForUTF8(*cursor);
        if (trailing >= end - cursor)
            break; // cut short: what was converted stands
        if (!IsLegalUTF8(cursor, trailing + 1))
        {
            outputLength = 0;
            return false;
        }
        uint32_t ch = 0;
        for (int i = 0; i <= trailing; ++i)
        {
            ch = (ch << 6) + *cursor++;
        }
        ch -= kOffsetsFromUTF8[trailing];

        if (ch <= kMaxBmp)
        {
            const bool surrogate = ch >= kSurrogateHighStart && ch <= kSurrogateLowEnd;
            *out++ = static_cast<char16_t>(surrogate ? kReplacementCharacter : ch);
        }
        else if (ch > kMaxUTF16)
        {
            *out++ = static_cast<char16_t>(kReplacementCharacter);
        }
        else
        {
            // Four input bytes give two units, so the target's one unit per byte still holds.
            ch -= 0x10000;
            *out++ = static_cast<char16_t>((ch >> 10) + kSurrogateHighStart);
            *out++ = static_cast<char16_t>((ch & 0x3FF) + kSurrogateLowStart);
        }
    }
    outputLength = static_cast<int>(out - target);
    return true;
}

bool ConvertUTF16toUTF8(const char16_t* source, int length, char* target, int& outputLength) noexcept
{
    outputLength = 0;
    if (length <= 0)
        return true;
    static constexpr uint8_t kFirstByteMark[5] = {0x00, 0x00, 0xC0, 0xE0, 0xF0};
    const char16_t* cursor = source;
    const char16_t* const end = source + length;
    uint8_t* out = reinterpret_cast<uint8_t*>(target);
    while (cursor < end)
    {
        uint32_t ch = *cursor++;
        if (ch >= kSurrogateHighStart && ch <= kSurrogateHighEnd && cursor < end)
        {
            const uint32_t low = *cursor;
            if (low >= kSurrogateLowStart && low <= kSurrogateLowEnd)
            {
                ch = ((ch - kSurrogateHighStart) << 10) + (low - kSurrogateLowStart) + 0x10000;
                ++cursor;
            }
        }
        const int bytes = ch < 0x80 ? 1 : ch < 0x800 ? 2 : ch < 0x10000 ? 3 : 4;
        out += bytes;
        switch (bytes)
        {
        case 4:
            *--out = static_cast<uint8_t>((ch | 0x80) & 0xBF);
            ch >>= 6;
            [[fallthrough]];
        case 3:
            *--out = static_cast<uint8_t>((ch | 0x80) & 0xBF);
            ch >>= 6;
            [[fallthrough]];
        case 2:
            *--out = static_cast<uint8_t>((ch | 0x80) & 0xBF);
            ch >>= 6;
            [[fallthrough]];
        case 1:
            *--out = static_cast<uint8_t>(ch | kFirstByteMark[bytes]);
        }
        out += bytes;
    }
    outputLength = static_cast<int>(out - reinterpret_cast<uint8_t*>(target));
    return true;
}
