#include "Runtime/content/WebRequestHeaders.h"

#include <cctype>
#include <cstring>

namespace
{
const char* const kWebErrorTexts[] = {
    "Unknown Error",
    "Backend Initialization Error",
    "Unsupported Protocol",
    "Malformed URL",
    "Cannot resolve proxy",
    "Cannot resolve destination host",
    "Cannot connect to destination host",
    "Access denied",
    "Generic/unknown HTTP error",
    "Unable to write data",
    "Unable to read data",
    "Out of memory",
    "Request timeout",
    "Error during HTTP POST transmission",
    "Unable to complete SSL connection",
    "Request aborted",
    "Redirect limit exceeded",
    "Received no data in response",
    "Destination host does not support SSL",
    "Failed to transmit data",
    "Failed to receive data",
    "Destination host has an erroneous SSL certificate",
    "Unable to load SSL Cipher for verification",
    "SSL CA certificate error",
    "Unrecognized content-encoding",
    "Login failed",
    "SSL shutdown failed",
    "Redirect limit is invalid",
    "Encountered invalid redirect (missing Location header?)",
    "Cannot modify request at this time",
    "Header name contains invalid characters",
    "Header value contains invalid characters",
    "Cannot override system-specified headers",
    "Request already transmitted",
    "Invalid HTTP Method",
    "Not implemented",
    "No Internet Connection",
};

const char* const kWebSystemHeaders[] = {
    "Accept-Charset",
    "Access-Control-Request-Headers",
    "Access-Control-Request-Method",
    "Connection",
    "Content-Length",
    "Date",
    "DNT",
    "Expect",
    "Host",
    "Keep-Alive",
    "Origin",
    "Referer",
    "TE",
    "Trailer",
    "Transfer-Encoding",
    "Upgrade",
    "Via",
    "X-Vemro-Version",
};

inline unsigned char WebHeaderFold(unsigned char c) noexcept
{
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

bool WebHeaderStartsWithFolded(const char* text, size_t length, const char* prefix) noexcept
{
    const size_t prefixLength = std::strlen(prefix);
    if (length < prefixLength)
        return false;
    for (size_t i = 0; i < prefixLength; ++i)
        if (WebHeaderFold(static_cast<unsigned char>(text[i])) != static_cast<unsigned char>(prefix[i]))
            return false;
    return true;
}

inline bool WebHeaderIsSpace(char c) noexcept
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}
} // namespace

const char* GetWebErrorString(int32_t code) noexcept
{
    if (code < kWebErrorUnknown || code > kWebErrorNoInternetConnection)
        return nullptr;
    return kWebErrorTexts[code - kWebErrorUnknown];
}

bool WebHeaderNameLess::operator()(const core::string& a, const core::string& b) const noexcept
{
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i)
    {
        const unsigned char ca = WebHeaderFold(static_cast<unsigned char>(a[i]));
        const unsigned char cb = WebHeaderFold(static_cast<unsigned char>(b[i]));
        if (ca != cb)
            return ca < cb;
    }
    return a.size() < b.size();
}

WebError HeaderHelper::ValidateName(const char* name, size_t length) noexcept
{
    if (length == 0)
        return kWebErrorHeaderNameContainsInvalidCharacters;
    for (size_t i = 0; i < length; ++i)
    {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (c < '!' || c > '~' || std::strchr("()<>@,;:\\\"/[]?={}", c) != nullptr)
            return kWebErrorHeaderNameContainsInvalidCharacters;
    }
    return kWebErrorOK;
}

WebError HeaderHelper::ValidateValue(const char* value, size_t length) noexcept
{
    bool quoted = false;
    for (size_t i = 0; i < length; ++i)
    {
        const unsigned char c = static_cast<unsigned char>(value[i]);
        if (c == '"')
        {
            quoted = !quoted;
            continue;
        }
        if (c == '\\')
        {
            // An escape outside quotes, or one that ends the value, cannot be quoted text.
            if (!quoted || i + 1 >= length)
                return kWebErrorHeaderValueContainsInvalidCharacters;
            // Even quoted, a control byte would reach the wire: a line break ends the header
            // line, a NUL cuts the value short.
            const unsigned char next = static_cast<unsigned char>(value[i + 1]);
            if ((next < 0x20 && next != '\t') || next == 0x7F)
                return kWebErrorHeaderValueContainsInvalidCharacters;
            ++i;
            continue;
        }
        if (!quoted && (c == '(' || c == ')'))
            return kWebErrorHeaderValueContainsInvalidCharacters;
        if (c == '\r')
        {
            // Only a folded continuation line: a bare line break would start a header of the
            // value's own choosing.
            if (i + 2 < length && value[i + 1] == '\n' && (value[i + 2] == ' ' || value[i + 2] == '\t'))
            {
                i += 2;
                continue;
            }
            return kWebErrorHeaderValueContainsInvalidCharacters;
        }
        if (c < 0x20 || c == 0x7F || c >= 0x80)
            return kWebErrorHeaderValueContainsInvalidCharacters;
    }
    return quoted ? kWebErrorHeaderValueContainsInvalidCharacters : kWebErrorOK;
}

bool HeaderHelper::IsSystemHeader(const char* name, size_t length) noexcept
{
    if (WebHeaderStartsWithFolded(name, length, "sec-") || WebHeaderStartsWithFolded(name, length, "proxy-"))
        return true;
    for (const char* reserved : kWebSystemHeaders)
        if (std::strlen(reserved) == length && std::memcmp(reserved, name, length) == 0)
            return true;
    return false;
}

WebError HeaderHelper::SetHeader(const core::string& name, const core::string& value, bool replace)
{
    if (WebError error = ValidateName(name.c_str(), name.size()); error != kWebErrorOK)
        return error;
    if (WebError error = ValidateValue(value.c_str(), value.size()); error != kWebErrorOK)
        return error;
    if (IsSystemHeader(name.c_str(), name.size()))
        return kWebErrorCannotOverrideSystemHeaders;
    SetUnvalidated(name, value, replace);
    return kWebErrorOK;
}

void HeaderHelper::SetUnvalidated(const core::string& name, const core::string& value, bool replace)
{
    auto found = m_Headers.find(name);
    if (found == m_Headers.end())
    {
        m_Headers.emplace(name, value);
        return;
    }
    if (replace)
        found->second = value;
    else
    {
        found->second.append(",");
        found->second.append(value);
    }
}

const core::string* HeaderHelper::Get(const core::string& name) const
{
    auto found = m_Headers.find(name);
    return found == m_Headers.end() ? nullptr : &found->second;
}

core::string HeaderHelper::ToText() const
{
    core::string text;
    for (const auto& [name, value] : m_Headers)
    {
        text.append(name);
        text.append(": ");
        text.append(value);
        text.append("\r\n");
    }
    return text;
}

void ParseResponseHeaders(ResponseRecord& record, const char* text, size_t length)
{
    if (text == nullptr)
        return;
    size_t i = 0;
    while (i < length && WebHeaderIsSpace(text[i]))
        ++i;
    while (i < length)
    {
        while (i < length && (text[i] == '\r' || text[i] == '\n'))
            ++i;
        if (i >= length)
            break;
        const size_t lineStart = i;
        while (i < length && text[i] != ':' && text[i] != '\r' && text[i] != '\n')
            ++i;
        if (i >= length)
            break; // no colon left
        if (text[i] != ':')
            continue; // a line without a name: skipped at its line break
        const size_t nameEnd = i;
        ++i;
        while (i < length && WebHeaderIsSpace(text[i]) && text[i] != '\r' && text[i] != '\n')
            ++i;
        const size_t valueStart = i;
        while (i < length && text[i] != '\r' && text[i] != '\n')
            ++i;
        const core::string name(text + lineStart, nameEnd - lineStart, kMemWebRequest);
        const core::string value(text + valueStart, i - valueStart, kMemWebRequest);
        record.headers.SetUnvalidated(name, value, value.size() == 0);
    }
}
