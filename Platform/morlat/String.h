#pragma once
// System.String: {header, 32-bit length, UTF-16 characters, NUL}. Strings hold no references and
// are allocated unscanned. Literals are interned: one object per text for the whole process.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "Platform/morlat/Ref.h"

namespace morlat
{
struct StringAccess;
}

namespace System
{

class String final : public Object
{
    MORLAT_CLASS(String, Object, "mscorlib", "System", "String")

    static constexpr uint32_t kMorlatClassFlags = morlat::kClassString | morlat::kClassPointerFree;
    static constexpr size_t kLengthOffset = 16;
    static constexpr size_t kCharsOffset = 20;

    // New strings; raise OutOfMemoryException when the heap is exhausted.
    static morlat::Ref<String> New(const char16_t* chars, int32_t length);
    static morlat::Ref<String> New(std::u16string_view text)
    {
        return New(text.data(), (int32_t)text.size());
    }
    // UTF-8 in: invalid bytes become U+FFFD; three-byte encoded surrogates come back as the unit
    // they encode, so lone surrogates survive a round trip.
    static morlat::Ref<String> FromUtf8(const char* utf8, size_t byteCount);
    static morlat::Ref<String> FromUtf8(std::string_view utf8) { return FromUtf8(utf8.data(), utf8.size()); }
    static morlat::Ref<String> Empty();

    int32_t get_Length() const noexcept { return length_; }
    // Raises IndexOutOfRangeException outside [0, length).
    char16_t get_Chars(int32_t index) const;
    const char16_t* Chars() const noexcept
    {
        return reinterpret_cast<const char16_t*>(reinterpret_cast<const char*>(this) + kCharsOffset);
    }
    char16_t* MutableChars() noexcept
    {
        return reinterpret_cast<char16_t*>(reinterpret_cast<char*>(this) + kCharsOffset);
    }
    std::u16string_view View() const noexcept { return {Chars(), static_cast<size_t>(length_)}; }

    std::string ToUtf8() const;
    int32_t GetHashCode() override;
    // Equal to a string of the same text, as string.Equals(object) is.
    bool Equals(morlat::Ref<Object> other) override;

    // Text equality; two nulls are equal.
    static bool Equals(const String* a, const String* b) noexcept;

private:
    String() = default;
    friend struct morlat::StringAccess;

    int32_t length_; // 4 bytes at offset 16; the characters follow at offset 20
};

} // namespace System

namespace morlat
{

// Managed strings compare by text, as the string equality operator does.
inline bool operator==(const Ref<System::String>& a, const Ref<System::String>& b) noexcept
{
    return System::String::Equals(a.Get(), b.Get());
}

// A new string of `length` units, characters zeroed; null when the heap is exhausted.
System::String* AllocateString(int32_t length) noexcept;
System::String* StringFromUtf8(const char* utf8, size_t byteCount) noexcept;

// The interned string for a text, created on first request and never collected.
System::String* InternString(const char16_t* chars, size_t length) noexcept;

// UTF-16 to UTF-8: surrogate pairs combine to four bytes, a lone surrogate becomes its three-byte
// form. `out` must hold 3 bytes per unit; returns the bytes written (no NUL).
size_t Utf16ToUtf8(const char16_t* chars, size_t length, char* out) noexcept;
// UTF-8 to UTF-16; `out` must hold one unit per byte; returns the units written.
size_t Utf8ToUtf16(const char* utf8, size_t byteCount, char16_t* out) noexcept;

} // namespace morlat

// An interned literal, looked up once per use site: MORLAT_LITERAL(u"Player").
#define MORLAT_LITERAL(text)                                                                                 \
    (                                                                                                        \
        []() noexcept -> ::morlat::Ref<::System::String>                                                     \
        {                                                                                                    \
            static ::System::String* const interned =                                                        \
                ::morlat::InternString(text, sizeof(text) / sizeof(char16_t) - 1);                           \
            return ::morlat::Ref<::System::String>(interned);                                                \
        }())
