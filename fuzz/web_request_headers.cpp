// Reads untrusted bytes as a response head from a server and as header names and values from a
// script. Parsing must keep every stored name and value free of line breaks, and a header the
// checks accept must never carry a byte that could end its line early.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Runtime/content/WebRequestHeaders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* text = reinterpret_cast<const char*>(data);
    ResponseRecord record;
    ParseResponseHeaders(record, text, size);
    for (const auto& [name, value] : record.headers.GetHeaders())
    {
        if (std::memchr(name.c_str(), '\n', name.size()) != nullptr ||
            std::memchr(value.c_str(), '\n', value.size()) != nullptr ||
            std::memchr(value.c_str(), '\r', value.size()) != nullptr)
            std::abort();
    }

    // The first NUL splits the input into a name and a value.
    const void* split = std::memchr(data, 0, size);
    const size_t nameLength = split != nullptr ? static_cast<const uint8_t*>(split) - data : size;
    const size_t valueOffset = split != nullptr ? nameLength + 1 : size;
    const core::string name(text, nameLength);
    const core::string value(text + valueOffset, size - valueOffset);
    HeaderHelper headers;
    if (headers.SetHeader(name, value, false) == kWebErrorOK)
    {
        for (size_t i = 0; i < value.size(); ++i)
        {
            // A line break is only accepted as a folded continuation.
            if (value[i] == '\n' && (i == 0 || value[i - 1] != '\r' || i + 1 >= value.size() ||
                                     (value[i + 1] != ' ' && value[i + 1] != '\t')))
                std::abort();
            if (value[i] == '\0')
                std::abort();
        }
        if (HeaderHelper::IsSystemHeader(name.c_str(), name.size()))
            std::abort();
    }
    return 0;
}
