#include "Platform/ios/URL.h"

#include <cctype>
#include <curl/curl.h>
#include <mutex>
#include <strings.h>

namespace host
{
namespace
{
void EnsureURLLoadingStarted()
{
    static std::once_flag started;
    std::call_once(started, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::optional<std::string> URLPart(CURLU* handle, CURLUPart part, unsigned flags = 0)
{
    char* value = nullptr;
    if (curl_url_get(handle, part, &value, flags) != CURLUE_OK || value == nullptr)
        return std::nullopt;
    std::string text(value);
    curl_free(value);
    return text;
}

int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
} // namespace

std::string PercentDecode(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '%' && i + 2 < text.size())
        {
            const int high = HexDigitValue(text[i + 1]);
            const int low = HexDigitValue(text[i + 2]);
            if (high >= 0 && low >= 0)
            {
                out += char(high * 16 + low);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

std::optional<URL> URL::WithString(const std::string& text)
{
    EnsureURLLoadingStarted();
    // Control characters and spaces are not allowed in a URL; the parser would otherwise pass some.
    for (unsigned char c : text)
    {
        if (c <= 0x20 || c == 0x7F)
            return std::nullopt;
    }
    CURLU* handle = curl_url();
    if (handle == nullptr)
        return std::nullopt;
    std::optional<URL> result;
    if (curl_url_set(handle, CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK)
    {
        URL url;
        url.m_Absolute = text;
        url.m_Scheme = URLPart(handle, CURLUPART_SCHEME).value_or(std::string());
        url.m_Host = URLPart(handle, CURLUPART_HOST).value_or(std::string());
        url.m_Port = URLPart(handle, CURLUPART_PORT).value_or(std::string());
        url.m_Path = URLPart(handle, CURLUPART_PATH).value_or(std::string());
        url.m_Query = URLPart(handle, CURLUPART_QUERY);
        url.m_Fragment = URLPart(handle, CURLUPART_FRAGMENT);
        url.m_User = URLPart(handle, CURLUPART_USER, CURLU_URLDECODE);
        url.m_Password = URLPart(handle, CURLUPART_PASSWORD, CURLU_URLDECODE);
        result = std::move(url);
    }
    curl_url_cleanup(handle);
    return result;
}

bool URL::IsFileURL() const noexcept
{
    return strcasecmp(m_Scheme.c_str(), "file") == 0;
}

std::string URL::FilePath() const
{
    return IsFileURL() ? PercentDecode(m_Path) : std::string();
}

} // namespace host
