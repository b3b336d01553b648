#pragma once
// Text conversion between the engine's UTF-8 strings and the managed runtime's UTF-16 strings.
#include <cstdint>

// Converts `length` bytes of UTF-8. The target must hold `length` units, which is always enough:
// no sequence yields more units than it has bytes. Text cut in the middle of a sequence converts up
// to that sequence. Surrogate code points and values beyond U+10FFFF become U+FFFD; characters
// outside the Basic Multilingual Plane become surrogate pairs. Illegal sequences (stray trailing
// bytes, overlong forms, lead bytes outside 0xC2..0xF4) make the result false with an output length
// of 0. Otherwise `outputLength` is the number of units written.
bool ConvertUTF8toUTF16(const char* source, int length, char16_t* target, int& outputLength) noexcept;

// Converts `length` units of UTF-16. The target must hold four bytes per unit. A high surrogate
// followed by a low one forms one character; an unpaired surrogate is written with its own value.
// `outputLength` is the number of bytes written.
bool ConvertUTF16toUTF8(const char16_t* source, int length, char* target, int& outputLength) noexcept;
