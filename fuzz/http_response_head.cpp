// Feeds untrusted bytes, line by line, as the head of an HTTP response from a server: the status,
// the fields, the announced body length and the authentication schemes a challenge offers must come
// out without a crash, hang or leak.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Platform/ios/URLConnection.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    host::HTTPResponseHead head;
    const char* text = reinterpret_cast<const char*>(data);
    size_t start = 0;
    while (start < size)
    {
        const void* newline = std::memchr(text + start, '\n', size - start);
        const size_t end = newline != nullptr ? size_t(static_cast<const char*>(newline) - text) + 1 : size;
        head.AddLine(text + start, end - start);
        start = end;
    }
    const int64_t length = head.ExpectedContentLength();
    if (length < -1)
        __builtin_trap();
    host::URLResponse::LocalizedStringForStatusCode(head.status);
    host::URLResponse response;
    response.allHeaderFields = head.fields;
    response.HeaderField("Location");
    if (const std::string* challenge = response.HeaderField("WWW-Authenticate"))
    {
        for (const host::AuthenticationScheme& scheme : host::ParseAuthenticationSchemes(*challenge))
        {
            if (scheme.name.empty() || scheme.realm.size() > challenge->size())
                __builtin_trap();
        }
    }
    return 0;
}
