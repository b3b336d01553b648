// Feeds untrusted text to the version parser: any text must give a version (logged when
// malformed) without reading past its terminator.
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/utilities/Version.h"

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
    SetConsoleLogHook(DiscardConsole);
    std::vector<char> text(data, data + size);
    text.push_back('\0');
    const Version version = ParseVersion(text.data());
    if (version.releaseType < 0 || version.releaseType > 4)
        __builtin_trap();
    // The order is strict: no version is less than itself.
    if (VersionLessThan(version, version))
        __builtin_trap();
    return 0;
}
