#include "Classes/Vemro/DeviceQueries.h"

#include <atomic>
#include <cstring>

#include "Classes/Vemro/DeviceInfo.h"

namespace
{
const int kUnknownLanguage = 42;

struct LanguageCode
{
    char code[3];
    int language;
};

// Compared in this order against the first two characters of the language.
const LanguageCode kLanguageCodes[] = {
    {"af", 0},  {"ar", 1},  {"eu", 2},  {"be", 3},  {"bg", 4},  {"ca", 5},  {"zh", 6},  {"hr", 31},
    {"cs", 7},  {"da", 8},  {"nl", 9},  {"en", 10}, {"et", 11}, {"fo", 12}, {"fi", 13}, {"fr", 14},
    {"de", 15}, {"el", 16}, {"he", 17}, {"iw", 17}, {"hu", 18}, {"is", 19}, {"id", 20}, {"in", 20},
    {"it", 21}, {"ja", 22}, {"ko", 23}, {"lv", 24}, {"lt", 25}, {"no", 26}, {"nb", 26}, {"pl", 27},
    {"pt", 28}, {"ro", 29}, {"ru", 30}, {"sr", 31}, {"sk", 32}, {"sl", 33}, {"es", 34}, {"sv", 35},
    {"th", 36}, {"tr", 37}, {"uk", 38}, {"vi", 39},
};

bool StartsWith(const char* text, const char* prefix) noexcept
{
    return strncmp(text, prefix, strlen(prefix)) == 0;
}
} // namespace

int SystemLanguageForTag(const char* language) noexcept
{
    if (language == nullptr)
        return kUnknownLanguage;
    if (StartsWith(language, "zh-Hans"))
        return 40;
    if (StartsWith(language, "zh-Hant") || StartsWith(language, "zh-HK") || StartsWith(language, "zh-TW"))
        return 41;
    if (language[0] == '\0' || language[1] == '\0')
        return kUnknownLanguage;
    for (const LanguageCode& entry : kLanguageCodes)
    {
        if (language[0] == entry.code[0] && language[1] == entry.code[1])
            return entry.language;
    }
    return kUnknownLanguage;
}

int GetSystemLanguage() noexcept
{
    static std::atomic<int> cached{-1};
    int language = cached.load(std::memory_order_relaxed);
    if (language == -1)
    {
        language = SystemLanguageForTag(GetPreferredLanguage());
        cached.store(language, std::memory_order_relaxed);
    }
    return language;
}

bool IsIPhone() noexcept
{
    static const bool isIPhone = []
    {
        const char* model = GetDeviceModelString();
        return model != nullptr && strncmp(model, "iPhone", 6) == 0;
    }();
    return isIPhone;
}
