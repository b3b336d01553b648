#include "Runtime/platform/PlatformString.h"

#include <cstring>

#include "Platform/ios/UserDefaults.h"

bool IsWellFormedUtf8(const char* text, size_t length) noexcept
{
    return host::IsWellFormedUtf8(text, length);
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
