#include "Runtime/Mono/ScriptingStringConversion.h"

#include "Platform/morlat/MorlatApi.h"
#include "Runtime/core/memory/MemoryMacros.h"

namespace
{
// Below this many UTF-16 units the scratch buffer sits on the stack.
constexpr size_t kStackConversionUnits = 500;
} // namespace

size_t ConvertUTF16ToUTF8(const char16_t* chars, size_t length, char* out) noexcept
{
    char* p = out;
    for (size_t i = 0; i < length; ++i)
    {
        uint32_t c = chars[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length && chars[i + 1] >= 0xDC00 && chars[i + 1] <= 0xDFFF)
        {
            c = 0x10000 + ((c - 0xD800) << 10) + (uint32_t(chars[i + 1]) - 0xDC00);
            ++i;
        }
        if (c < 0x80)
            *p++ = char(c);
        else if (c < 0x800)
        {
            *p++ = char(0xC0 | (c >> 6));
            *p++ = char(0x80 | (c & 0x3F));
        }
        else if (c < 0x10000)
        {
            *p++ = char(0xE0 | (c >> 12));
            *p++ = char(0x80 | ((c >> 6) & 0x3F));
            *p++ = char(0x80 | (c & 0x3F));
        }
        else
        {
            *p++ = char(0xF0 | (c >> 18));
            *p++ = char(0x80 | ((c >> 12) & 0x3F));
            *p++ = char(0x80 | ((c >> 6) & 0x3F));
            *p++ = char(0x80 | (c & 0x3F));
        }
    }
    return size_t(p - out);
}

core::string ScriptingStringToCoreString(System::String* string) noexcept
{
    core::string result(kMemString);
    if (string == nullptr)
        return result;
    const size_t length = size_t(morlat_string_length(string));
    // A pair of units makes at most four bytes and a single unit three: 4 × n always suffices.
    const size_t capacity = 4 * length;
    char stackBuffer[4 * (kStackConversionUnits - 1)];
    char* buffer = length < kStackConversionUnits
                       ? stackBuffer
                       : static_cast<char*>(VEMRO_MALLOC_NULL(kMemTempAlloc, capacity));
    if (buffer == nullptr)
        return result;
    const size_t bytes = ConvertUTF16ToUTF8(morlat_string_chars(string), length, buffer);
    result.assign(buffer, bytes);
    if (buffer != stackBuffer)
        VEMRO_FREE(kMemTempAlloc, buffer);
    return result;
}

core::string ScriptingStringRefToCoreString(System::String* const& string) noexcept
{
    return ScriptingStringToCoreString(string);
}
