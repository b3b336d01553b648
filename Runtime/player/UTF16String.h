#pragma once
// UTF-16 text for the text and GUI code: either owned labelled memory or a reference to the
// characters of a managed string.
#include <cstdint>

#include "Runtime/core/memory/MemLabels.h"

namespace System
{
class String;
}
typedef System::String MorlatString;

class UTF16String
{
public:
    // Converts UTF-8 text; empty (or null) text allocates nothing.
    explicit UTF16String(const char* utf8 = "", MemLabelIdentifier label = kMemUTF16String) noexcept;
    // Copies another text's characters under `label`.
    UTF16String(const UTF16String& other, MemLabelIdentifier label) noexcept;
    ~UTF16String() noexcept;

    // Copying without naming a label, or by plain assignment, would hide who owns the characters.
    UTF16String(const UTF16String&) = delete;
    UTF16String& operator=(const UTF16String&) = delete;

    // Frees the characters it owns, then copies `other`'s.
    void Assign(const UTF16String& other) noexcept;
    // Frees the characters it owns, then refers to the managed string's characters without copying
    // them: the caller keeps the string alive while this text is in use. Null or empty gives an
    // empty text.
    void AssignManagedString(MorlatString* string) noexcept;

    char16_t* text = nullptr; // UTF-16 code units
    int32_t length = 0;       // in code units
    bool owns = false;        // whether `text` is freed by this object
    MemLabelIdentifier label;

private:
    void FreeOwned() noexcept;
    void CopyFrom(const char16_t* chars, int32_t count) noexcept;
};
