#pragma once
// 128-bit unique identifiers and their text form.
#include <cstdint>

#include "Runtime/core/strings/String.h"

struct GUID
{
    // Serialized data reads the sixteen bytes as four native 32-bit words.
    uint32_t data[4] = {0, 0, 0, 0}; // 16 bytes

    friend constexpr bool operator==(const GUID& a, const GUID& b) noexcept = default;
};

static_assert(sizeof(GUID) == 16, "a GUID is exactly sixteen bytes");

// Fills `out` with a new random platform UUID.
void CreateGUID(GUID* out) noexcept;

// 32 lower-case hexadecimal characters: each word in order, its nibbles from the least significant
// to the most significant (the word 0x12345678 reads "87654321").
core::string GUIDToString(const GUID& guid) noexcept;
// The same 32 characters, written without a terminator.
void GUIDToChars(const GUID& guid, char* out) noexcept;
