#pragma once
// Small platform queries the engine calls through plain functions. The caches are filled on first
// use.

// The system language as the engine's language number (English 10, Korean 23, unknown 42, ...),
// from the first preferred language.
int GetSystemLanguage() noexcept;
// The engine's language number for a preferred-language tag; 42 for none or an unknown code.
int SystemLanguageForTag(const char* language) noexcept;

// Whether the device model begins with "iPhone".
bool IsIPhone() noexcept;
