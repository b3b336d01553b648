#include "Runtime/platform/PlatformString.h"

#include <cstring>

bool IsWellFormedUtf8(const char* text, size_t length) noexcept
{
    const unsigned char* s = reinterpret_cast<const unsigned char*>(text);
    size_t i = 0;
    while (i < length)
    {
        const unsigned char c = s[i];
        if (c < 0x80)
        {
            ++i;
            continue;
        }
        size_t count = 0;
        unsigned char low = 0x80, high = 0xBF; // allowed range of the second byte
        if (c >= 0xC2 && c <= 0xDF)
            count = 1;
        else if (c >= 0xE0 && c <= 0xEF)
        {
            count = 2;
            if (c == 0xE0)
                low = 0xA0;
            else if (c == 0xED)
                high = 0x9F;
        }
        else if (c >= 0xF0 && c <= 0xF4)
        {
            count = 3;
            if (c == 0xF0)
                low = 0x90;
            else if (c == 0xF4)
                high = 0x8F;
        }
        else
            return false;
        if (length - i <= count || s[i + 1] < low || s[i + 1] > high)
            return false;
        for (size_t k = 2; k <= count; ++k)
        {
            if ((s[i + k] & 0xC0) != 0x80)
                return false;
        }
        i += count + 1;
    }
    return true;
}

std::string MakePlatformString(const char* utf8) noexcept
{
    if (utf8 == nullptr)
        return std::string();
    const size_t length = std::strlen(utf8);
    return IsWellFormedUtf8(utf8, length) ? std::string(utf8, length) : std::string();
}

std::string MakePlatformStringFromEngine(const core::string& text) noexcept
{
    // An engine string may hold a zero byte; the platform's text ends there, as its C form does.
    return MakePlatformString(text.c_str());
}

core::string MakeEngineString(const std::string* text) noexcept
{
    return text == nullptr ? core::string() : MakeEngineString(*text);
}

core::string MakeEngineString(const std::string& text) noexcept
{
    return core::string(text.c_str(), text.size());
}
