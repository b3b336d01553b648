#include "Classes/Vemro/FallbackSystemFonts.h"

#include <cstring>

#include "Classes/Vemro/DeviceInfo.h"

namespace
{
const char* const kDefaultFonts[kFallbackSystemFontCount] = {
    "Hiragino Kaku Gothic ProN",
    "Heiti TC",
    "Heiti SC",
    "Apple SD Gothic Neo",
    ".Sukhumvit Set UI",
    "AppleGothic",
    "Noto Sans Yi",
    "Helvetica",
    "Helvetica Neue",
    "Arial Hebrew",
    "Kohinoor Devanagari",
    "Kohinoor Bangla",
    "Kohinoor Telugu",
    "Lao Sangam MN",
    "Geeza Pro",
    "Kailasa",
    ".PhoneFallback",
    ".LastResort",
};
const char* const kKoreanFirst[4] = {"Apple SD Gothic Neo", "Hiragino Kaku Gothic ProN", "Heiti TC",
                                     "Heiti SC"};
const char* const kChineseFirst[4] = {"Heiti TC", "Heiti SC", "Hiragino Kaku Gothic ProN",
                                      "Apple SD Gothic Neo"};

const char* s_Fonts[kFallbackSystemFontCount + 1] = {};
bool s_FontsFixed = false;
} // namespace

void FallbackSystemFontsForLanguage(const char* language, const char** fonts) noexcept
{
    for (int i = 0; i < kFallbackSystemFontCount; ++i)
        fonts[i] = kDefaultFonts[i];
    fonts[kFallbackSystemFontCount] = nullptr;

    const char* const* first = nullptr;
    if (language && std::strncmp(language, "ko", 2) == 0)
        first = kKoreanFirst;
    else if (language && std::strncmp(language, "zh", 2) == 0)
        first = kChineseFirst;
    if (first)
        for (int i = 0; i < 4; ++i)
            fonts[i] = first[i];
}

const char** GetFallbackSystemFonts() noexcept
{
    if (!s_FontsFixed)
    {
        FallbackSystemFontsForLanguage(GetPreferredLanguage(), s_Fonts);
        s_FontsFixed = true;
    }
    return s_Fonts;
}
