#include "Runtime/core/identifiers/GUID.h"

#include <cstring>
#include <uuid/uuid.h>

void CreateGUID(GUID* out) noexcept
{
    uuid_t bytes;
    uuid_generate(bytes);
    static_assert(sizeof(bytes) == sizeof(out->data));
    std::memcpy(out->data, bytes, sizeof(out->data));
}

void GUIDToChars(const GUID& guid, char* out) noexcept
{
    static const char kHexDigits[] = "0123456789abcdef";
    for (int word = 0; word < 4; ++word)
    {
        uint32_t value = guid.data[word];
        for (int nibble = 0; nibble < 8; ++nibble)
        {
            *out++ = kHexDigits[value & 0xF];
            value >>= 4;
        }
    }
}

core::string GUIDToString(const GUID& guid) noexcept
{
    char chars[32];
    GUIDToChars(guid, chars);
    return core::string(chars, sizeof(chars));
}
