#include "Runtime/player/UTF16String.h"

#include <cstring>

#include "Platform/morlat/MorlatApi.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/player/UnicodeConversion.h"

UTF16String::UTF16String(const char* utf8, MemLabelIdentifier memoryLabel) noexcept : label(memoryLabel)
{
    const size_t byteCount = utf8 != nullptr ? std::strlen(utf8) : 0;
    if (byteCount == 0)
        return;
    // One unit per byte is always enough room for the conversion.
    text = static_cast<char16_t*>(VEMRO_MALLOC_ALIGNED(label, byteCount * sizeof(char16_t), 16));
    owns = true;
    int converted = 0;
    ConvertUTF8toUTF16(utf8, static_cast<int>(byteCount), text, converted);
    length = converted;
}

UTF16String::UTF16String(const UTF16String& other, MemLabelIdentifier memoryLabel) noexcept
    : label(memoryLabel)
{
    CopyFrom(other.text, other.length);
}

UTF16String::~UTF16String() noexcept
{
    FreeOwned();
}

void UTF16String::Assign(const UTF16String& other) noexcept
{
    // Freeing first would otherwise copy out of the memory just released.
    if (&other == this)
        return;
    FreeOwned();
    CopyFrom(other.text, other.length);
}

void UTF16String::AssignManagedString(MorlatString* string) noexcept
{
    FreeOwned();
    const int32_t managedLength = morlat_string_length(string);
    if (string == nullptr || managedLength <= 0)
        return;
    text = morlat_string_chars(string);
    length = managedLength;
    owns = false;
}

void UTF16String::FreeOwned() noexcept
{
    if (owns)
        VEMRO_FREE(label, text);
    text = nullptr;
    length = 0;
    owns = false;
}

void UTF16String::CopyFrom(const char16_t* chars, int32_t count) noexcept
{
    if (chars == nullptr || count <= 0)
        return;
    text = static_cast<char16_t*>(
        VEMRO_MALLOC_ALIGNED(label, static_cast<size_t>(count) * sizeof(char16_t), 16));
    std::memcpy(text, chars, static_cast<size_t>(count) * sizeof(char16_t));
    length = count;
    owns = true;
}
