#pragma once
// The ordered list of system fonts that the dynamic-font code falls back on for characters its own
// fonts lack. The first four (the CJK families) are ordered by the preferred language.
//
// Main thread only.

enum
{
    kFallbackSystemFontCount = 18
};

// Fills `fonts` (kFallbackSystemFontCount + 1 entries, the last null) for a preferred language tag,
// which may be null.
void FallbackSystemFontsForLanguage(const char* language, const char** fonts) noexcept;

// The list for this device's preferred language, fixed on the first call: null-terminated.
const char** GetFallbackSystemFonts() noexcept;
