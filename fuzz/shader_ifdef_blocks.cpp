// Feeds untrusted shader source to ExtractIfdefBlocks: the first line names the define, the rest is
// the source. The blocks and the remainder are cut from the source, so together they can never be
// longer than it, and without a block the remainder is the source itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Runtime/GfxDevice/GpuProgramParameters.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* text = reinterpret_cast<const char*>(data);
    const char* newline = static_cast<const char*>(std::memchr(text, '\n', size));
    const size_t nameLength = newline != nullptr ? size_t(newline - text) : size;
    core::string name;
    name.append(text, nameLength);
    core::string source;
    if (newline != nullptr)
        source.append(newline + 1, size - nameLength - 1);
    // The name is a C string: a zero byte in it ends it.
    core::string remainder;
    const core::string blocks = ExtractIfdefBlocks(name.c_str(), source, remainder);
    if (blocks.size() + remainder.size() > source.size())
        std::abort();
    if (blocks.empty() && remainder.size() != source.size() &&
        std::memcmp(remainder.c_str(), source.c_str(), remainder.size()) == 0)
        std::abort();
    return 0;
}
