// Feeds a server's redirect location and the address it answered to the native reference
// resolution, as a response reaches it when scripting does not run. Up to the first 0 byte the
// input is the base, after it the reference. Any bytes must resolve without a crash, and the
// result never grows beyond the two texts together plus the separator merging adds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Runtime/content/UriReference.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* text = reinterpret_cast<const char*>(data);
    const void* zero = std::memchr(data, 0, size);
    const size_t baseLength =
        zero != nullptr ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - data) : size;
    const core::string base(text, baseLength);
    const core::string reference =
        baseLength < size ? core::string(text + baseLength + 1, size - baseLength - 1) : core::string();
    const core::string resolved = ResolveUriReference(base, reference);
    if (resolved.size() > base.size() + reference.size() + 1)
        std::abort();
    return 0;
}
