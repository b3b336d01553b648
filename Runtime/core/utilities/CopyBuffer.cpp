#include "Runtime/core/utilities/CopyBuffer.h"

namespace
{
// A function-local static: built on first use and released at exit, after the memory manager it
// allocates from is up.
core::string& CopyBufferStorage() noexcept
{
    static core::string buffer(kMemString);
    return buffer;
}
} // namespace

core::string GetCopyBuffer() noexcept
{
    return CopyBufferStorage();
}

void SetCopyBuffer(const core::string& text) noexcept
{
    CopyBufferStorage() = text;
}

core::string MakeEngineStringFromStd(const std::string& text, MemLabelIdentifier label) noexcept
{
    return core::string(text.data(), text.size(), label);
}
