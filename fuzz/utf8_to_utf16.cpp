// Feeds untrusted bytes to the text converters. UTF-8 to UTF-16 gets exactly the promised room of
// one unit per byte; whatever it accepts must convert back to the same bytes, less a trailing
// sequence cut by the end (at most five bytes). The same bytes read as UTF-16 units must convert to UTF-8 in
// four bytes per unit.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/player/UnicodeConversion.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    const int length = static_cast<int>(size);
    std::vector<char16_t> units(size);
    int unitCount = -1;
    if (ConvertUTF8toUTF16(reinterpret_cast<const char*>(data), length, units.data(), unitCount))
    {
        if (unitCount < 0 || unitCount > length)
            __builtin_trap();
        std::vector<char> back(static_cast<size_t>(unitCount) * 4);
        int byteCount = -1;
        if (!ConvertUTF16toUTF8(units.data(), unitCount, back.data(), byteCount))
            __builtin_trap();
        if (byteCount > length || byteCount < length - 5 ||
            (byteCount > 0 && std::memcmp(back.data(), data, size_t(byteCount)) != 0))
            __builtin_trap();
    }
    else if (unitCount != 0)
    {
        __builtin_trap();
    }

    std::vector<char16_t> asUnits(size / 2);
    if (!asUnits.empty())
        std::memcpy(asUnits.data(), data, asUnits.size() * 2);
    std::vector<char> utf8(asUnits.size() * 4);
    int written = -1;
    if (!ConvertUTF16toUTF8(asUnits.data(), static_cast<int>(asUnits.size()), utf8.data(), written) ||
        written < 0 || size_t(written) > utf8.size())
        __builtin_trap();
    return 0;
}
