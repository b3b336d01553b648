// Feeds untrusted text to the string parsers: the first byte picks the parser (and a small
// parameter), the rest is the text, terminated as the parsers expect. Nothing may crash or read
// past the text.
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/core/strings/StringUtility.h"

namespace
{
bool DiscardConsole(int, const char* format, va_list args)
{
    char sink[64];
    vsnprintf(sink, sizeof(sink), format, args);
    return false;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    SetConsoleLogHook(DiscardConsole);
    const uint8_t selector = data[0];
    // An exactly sized, terminated copy: anything that reads past the NUL is caught.
    std::vector<char> text(data + 1, data + size);
    text.push_back('\0');
    const char* chars = text.data();
    const core::string asString(chars, text.size() - 1, kMemString);
    const int parameter = static_cast<int>(selector >> 3) - 2; // -2 .. 29

    switch (selector & 7)
    {
    case 0:
    {
        int consumed = 0;
        SimpleStringToFloat(chars, &consumed);
        if (consumed < 0 || static_cast<size_t>(consumed) > text.size() - 1)
            __builtin_trap();
        break;
    }
    case 1:
        StringToUInt64(chars);
        StringToLong(chars);
        break;
    case 2:
    {
        const size_t count = (text.size() - 1) / 2 + (parameter > 0 ? static_cast<size_t>(parameter) : 0);
        std::vector<uint8_t> bytes(count + 1);
        HexStringToBytes(chars, count, bytes.data());
        break;
    }
    case 3:
    {
        std::vector<core::string> pieces;
        const char separator = text.size() > 1 ? chars[0] : ',';
        SplitString(asString, separator, pieces, parameter);
        size_t total = 0;
        for (const core::string& piece : pieces)
            total += piece.size();
        if (total > asString.size())
            __builtin_trap();
        break;
    }
    case 4:
    {
        const size_t half = (text.size() - 1) / 2;
        const core::string set(chars, half, kMemString);
        const core::string body(chars + half, text.size() - 1 - half, kMemString);
        TrimCharacters(body, set.c_str());
        break;
    }
    case 5:
        HasURLScheme(asString);
        break;
    case 6:
        PrintLongMessageInLines(chars, parameter > 0 ? parameter : -1);
        break;
    case 7:
    {
        core::string grown(asString);
        grown.append(grown);
        grown.AssignChars(grown.c_str() + grown.size() / 3, grown.size());
        if (std::strlen(grown.c_str()) > grown.size())
            __builtin_trap();
        break;
    }
    }
    return 0;
}
