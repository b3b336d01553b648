#pragma once
// Engine strings to the platform's strings and back, where the shell and the engine hand text to
// each other. The platform's strings hold only well-formed UTF-8.
#include <string>

#include "Runtime/core/strings/String.h"

// Null, or text that is not well-formed UTF-8, gives the empty string.
std::string MakePlatformString(const char* utf8) noexcept;
std::string MakePlatformStringFromEngine(const core::string& text) noexcept;
// Null gives the empty engine string.
core::string MakeEngineString(const std::string* text) noexcept;
core::string MakeEngineString(const std::string& text) noexcept;

// Well-formed UTF-8: no overlong forms, surrogates or values past U+10FFFF.
bool IsWellFormedUtf8(const char* text, size_t length) noexcept;
