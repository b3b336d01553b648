#pragma once
// Small text services of the engine: numbers to text and back, printf-style formatting, hex,
// human-readable byte sizes, comparisons, trimming, splitting and joining. Results are new
// strings under label String unless a function says otherwise.
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/core/strings/String.h"

core::string IntToString(int32_t value) noexcept;
core::string UnsignedIntToString(uint32_t value) noexcept;
core::string Int64ToString(int64_t value) noexcept;
core::string UInt64ToString(uint64_t value) noexcept;
core::string DoubleToString(double value) noexcept;

long StringToLong(const char* text) noexcept;
uint64_t StringToUInt64(const char* text) noexcept;
// Sign, digits and an optional fraction; no exponent. count receives the characters consumed.
float SimpleStringToFloat(const char* text, int* count = nullptr) noexcept;

// Formatted through a 10,240-byte buffer; longer output is cut.
core::string FormatString(const char* format, ...) noexcept __attribute__((format(printf, 1, 2)));
core::string FormatStringVa(const char* format, va_list args) noexcept;
// As FormatString, under label TempAlloc.
core::string FormatTempString(const char* format, ...) noexcept __attribute__((format(printf, 1, 2)));

// "511 B", "0.5 KB", "256.0 MB", "0.50 GB"; negative sizes are "Unknown".
core::string FormatBytes(int64_t bytes) noexcept;

// Writes 2 * count lower-case hex characters and no terminator.
void BytesToHexString(const void* bytes, size_t count, char* output) noexcept;
// Reads two characters per byte, high nibble first. The text ends early at a NUL; the bytes
// past it are zero.
void HexStringToBytes(const char* text, size_t count, void* output) noexcept;

// A copy with the ASCII letters A to Z lower-cased; other bytes (UTF-8 included) are kept.
core::string ToLower(const core::string& text) noexcept;

int StrCmp(const char* a, const char* b) noexcept;
int StrICmp(const char* a, const char* b) noexcept;
int StrNICmp(const char* a, const char* b, size_t n) noexcept;
bool StrBeginsWith(const char* text, const char* prefix) noexcept;
bool StrBeginsWithCaseInsensitive(const char* text, const char* prefix) noexcept;
bool StrEndsWith(const char* text, size_t textLength, const char* suffix, size_t suffixLength) noexcept;
bool StrEndsWithCaseInsensitive(const char* text, size_t textLength, const char* suffix,
                                size_t suffixLength) noexcept;

core::string ConcatCStrings(const char* a, const char* b) noexcept;
core::string AppendCString(const core::string& text, const char* tail) noexcept;
// a, the separator when both a and b are non-empty, then b; under a's label.
core::string JoinWithSeparator(const core::string& a, const core::string& separator,
                               const core::string& b) noexcept;
// From the first to the last character not in characters, under the text's label.
core::string TrimCharacters(const core::string& text, const char* characters) noexcept;
// Appends the non-empty pieces between separators. maximum 1 keeps the text whole; n > 1 gives
// at most n - 1 pieces and then the rest; 0 or below means no limit.
void SplitString(const core::string& text, char separator, std::vector<core::string>& output,
                 int maximum = 0) noexcept;
// One or more ASCII letters followed by "://".
bool HasURLScheme(const core::string& text) noexcept;
