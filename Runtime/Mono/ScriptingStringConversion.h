#pragma once
// Managed strings to engine strings at the internal-call boundary. Any thread attached to the
// runtime; the result is engine memory and outlives the managed string.
#include "Runtime/core/strings/String.h"

namespace System
{
class String;
}

// UTF-8 under label "String": surrogate pairs combined, a lone surrogate kept as its three-byte
// form so no preceding or following text is lost. Null gives an empty string. Strings up to 499
// UTF-16 units convert without a heap allocation.
core::string ScriptingStringToCoreString(System::String* string) noexcept;
// As above, through a reference that may hold null.
core::string ScriptingStringRefToCoreString(System::String* const& string) noexcept;

// Writes the UTF-8 form of `length` UTF-16 units into `out`, which holds at least 3 × length
// bytes; returns the byte count.
size_t ConvertUTF16ToUTF8(const char16_t* chars, size_t length, char* out) noexcept;
