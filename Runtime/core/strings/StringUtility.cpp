#include "Runtime/core/strings/StringUtility.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
enum
{
    kNumberBufferSize = 255,
    kFormatBufferSize = 10240,
};

core::string FormatNumber(const char* format, ...) noexcept __attribute__((format(printf, 1, 2)));
core::string FormatNumber(const char* format, ...) noexcept
{
    char buffer[kNumberBufferSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    return core::string(buffer);
}

core::string FormatWithLabel(MemLabelIdentifier label, const char* format, va_list args) noexcept
{
    char buffer[kFormatBufferSize];
    int written = std::vsnprintf(buffer, sizeof(buffer), format, args);
    if (written < 0)
        buffer[0] = '\0';
    return core::string(buffer, std::strlen(buffer), label);
}

inline char ToLowerAscii(char c) noexcept
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
}

inline bool IsAsciiLetter(char c) noexcept
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Digits give 0..9 and letters of either case 10 and up; letters past F are let through.
inline int HexDigitValue(char c) noexcept
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 10;
    return 0;
}
} // namespace

core::string IntToString(int32_t value) noexcept
{
    return FormatNumber("%i", value);
}

core::string UnsignedIntToString(uint32_t value) noexcept
{
    return FormatNumber("%u", value);
}

core::string Int64ToString(int64_t value) noexcept
{
    return FormatNumber("%lli", static_cast<long long>(value));
}

core::string UInt64ToString(uint64_t value) noexcept
{
    return FormatNumber("%llu", static_cast<unsigned long long>(value));
}

core::string DoubleToString(double value) noexcept
{
    // "%f" of the largest doubles needs more than 255 characters; the buffer cuts them.
    return FormatNumber("%f", value);
}

long StringToLong(const char* text) noexcept
{
    if (text == nullptr)
        return 0;
    return std::atol(text);
}

uint64_t StringToUInt64(const char* text) noexcept
{
    if (text == nullptr)
        return 0;
    return std::strtoull(text, nullptr, 10);
}

float SimpleStringToFloat(const char* text, int* count) noexcept
{
    if (text == nullptr)
    {
        if (count != nullptr)
            *count = 0;
        return 0.0f;
    }
    const char* p = text;
    bool negative = false;
    if (*p == '+' || *p == '-')
    {
        negative = *p == '-';
        ++p;
    }
    double value = 0.0;
    while (*p >= '0' && *p <= '9')
    {
        value = value * 10.0 + (*p - '0');
        ++p;
    }
    if (*p == '.')
    {
        ++p;
        double factor = 0.1;
        while (*p >= '0' && *p <= '9')
        {
            value += (*p - '0') * factor;
            factor *= 0.1;
            ++p;
        }
    }
    if (negative)
        value = -value;
    if (count != nullptr)
        *count = static_cast<int>(p - text);
    return static_cast<float>(value);
}

core::string FormatString(const char* format, ...) noexcept
{
    va_list args;
    va_start(args, format);
    core::string result = FormatWithLabel(kMemString, format, args);
    va_end(args);
    return result;
}

core::string FormatStringVa(const char* format, va_list args) noexcept
{
    return FormatWithLabel(kMemString, format, args);
}

core::string FormatTempString(const char* format, ...) noexcept
{
    va_list args;
    va_start(args, format);
    core::string result = FormatWithLabel(kMemTempAlloc, format, args);
    va_end(args);
    return result;
}

core::string FormatBytes(int64_t bytes) noexcept
{
    const long long n = static_cast<long long>(bytes);
    if (n < 0)
        return core::string("Unknown");
    if (n <= 511)
        return FormatTempString("%lld B", n);
    if (n < 512LL * 1024)
        return FormatTempString("%01.1f KB", static_cast<double>(n) / 1024.0);
    if (n < 512LL * 1024 * 1024)
        return FormatTempString("%01.1f MB", static_cast<double>(n / 1024) / 1024.0);
    return FormatTempString("%01.2f GB", static_cast<double>(n / 1048576) / 1024.0);
}

void BytesToHexString(const void* bytes, size_t count, char* output) noexcept
{
    static const char kDigits[] = "0123456789abcdef";
    const unsigned char* in = static_cast<const unsigned char*>(bytes);
    for (size_t i = 0; i < count; ++i)
    {
        output[i * 2] = kDigits[in[i] >> 4];
        output[i * 2 + 1] = kDigits[in[i] & 0xF];
    }
}

void HexStringToBytes(const char* text, size_t count, void* output) noexcept
{
    unsigned char* out = static_cast<unsigned char*>(output);
    bool ended = text == nullptr;
    for (size_t i = 0; i < count; ++i)
    {
        int nibbles[2] = {0, 0};
        for (int& nibble : nibbles)
        {
            if (!ended && *text == '\0')
                ended = true;
            if (!ended)
                nibble = HexDigitValue(*text++);
        }
        out[i] = static_cast<unsigned char>((nibbles[0] << 4) + nibbles[1]);
    }
}

int StrCmp(const char* a, const char* b) noexcept
{
    const unsigned char* pa = reinterpret_cast<const unsigned char*>(a);
    const unsigned char* pb = reinterpret_cast<const unsigned char*>(b);
    while (*pa != 0 && *pa == *pb)
    {
        ++pa;
        ++pb;
    }
    return static_cast<int>(*pa) - static_cast<int>(*pb);
}

int StrICmp(const char* a, const char* b) noexcept
{
    for (;; ++a, ++b)
    {
        const unsigned char ca = static_cast<unsigned char>(ToLowerAscii(*a));
        const unsigned char cb = static_cast<unsigned char>(ToLowerAscii(*b));
        if (ca != cb || ca == 0)
            return static_cast<int>(ca) - static_cast<int>(cb);
    }
}

int StrNICmp(const char* a, const char* b, size_t n) noexcept
{
    for (size_t i = 0; i < n; ++i)
    {
        const unsigned char ca = static_cast<unsigned char>(ToLowerAscii(a[i]));
        const unsigned char cb = static_cast<unsigned char>(ToLowerAscii(b[i]));
        if (ca != cb || ca == 0)
            return static_cast<int>(ca) - static_cast<int>(cb);
    }
    return 0;
}

bool StrBeginsWith(const char* text, const char* prefix) noexcept
{
    for (; *prefix != '\0'; ++text, ++prefix)
        if (*text != *prefix)
            return false;
    return true;
}

bool StrBeginsWithCaseInsensitive(const char* text, const char* prefix) noexcept
{
    for (; *prefix != '\0'; ++text, ++prefix)
        if (ToLowerAscii(*text) != ToLowerAscii(*prefix))
            return false;
    return true;
}

bool StrEndsWith(const char* text, size_t textLength, const char* suffix, size_t suffixLength) noexcept
{
    if (suffixLength > textLength)
        return false;
    return std::memcmp(text + textLength - suffixLength, suffix, suffixLength) == 0;
}

bool StrEndsWithCaseInsensitive(const char* text, size_t textLength, const char* suffix,
                                size_t suffixLength) noexcept
{
    if (suffixLength > textLength)
        return false;
    const char* tail = text + textLength - suffixLength;
    for (size_t i = 0; i < suffixLength; ++i)
        if (ToLowerAscii(tail[i]) != ToLowerAscii(suffix[i]))
            return false;
    return true;
}

core::string ConcatCStrings(const char* a, const char* b) noexcept
{
    const size_t lengthA = std::strlen(a);
    const size_t lengthB = std::strlen(b);
    core::string result(kMemString);
    result.reserve(lengthA + lengthB);
    result.append(a, lengthA);
    result.append(b, lengthB);
    return result;
}

core::string AppendCString(const core::string& text, const char* tail) noexcept
{
    const size_t tailLength = std::strlen(tail);
    core::string result(kMemString);
    result.reserve(text.size() + tailLength);
    result.append(text);
    result.append(tail, tailLength);
    return result;
}

core::string JoinWithSeparator(const core::string& a, const core::string& separator,
                               const core::string& b) noexcept
{
    core::string result(a.get_memory_label());
    result.reserve(a.size() + separator.size() + b.size());
    result.append(a);
    if (!a.empty() && !b.empty())
        result.append(separator);
    result.append(b);
    return result;
}

core::string TrimCharacters(const core::string& text, const char* characters) noexcept
{
    const char* chars = text.c_str();
    const size_t size = text.size();
    size_t first = 0;
    while (first < size && std::strchr(characters, chars[first]) != nullptr && chars[first] != '\0')
        ++first;
    if (first == size)
        return core::string(kMemString);
    size_t last = size;
    while (last > first && std::strchr(characters, chars[last - 1]) != nullptr && chars[last - 1] != '\0')
        --last;
    return text.substr(first, last - first);
}

void SplitString(const core::string& text, char separator, std::vector<core::string>& output,
                 int maximum) noexcept
{
    const char* chars = text.c_str();
    const size_t size = text.size();
    if (maximum == 1)
    {
        if (size != 0)
            output.push_back(text);
        return;
    }
    int pieces = 0;
    size_t position = 0;
    while (position < size)
    {
        const void* found = std::memchr(chars + position, separator, size - position);
        const size_t end =
            found != nullptr ? static_cast<size_t>(static_cast<const char*>(found) - chars) : size;
        if (end > position)
        {
            output.push_back(text.substr(position, end - position));
            ++pieces;
            if (maximum > 1 && pieces == maximum - 1)
            {
                // The rest starts right after the separator that ended this piece.
                if (end + 1 < size)
                    output.push_back(text.substr(end + 1));
                return;
            }
        }
        position = end + 1;
    }
}

bool HasURLScheme(const core::string& text) noexcept
{
    const char* chars = text.c_str();
    size_t i = 0;
    while (IsAsciiLetter(chars[i]))
        ++i;
    return i > 0 && i + 3 <= text.size() && std::memcmp(chars + i, "://", 3) == 0;
}

core::string ToLower(const core::string& text) noexcept
{
    core::string lower(text);
    for (size_t i = 0; i < lower.size(); ++i)
        lower[i] = ToLowerAscii(lower[i]);
    return lower;
}
