#include "Platform/morlat/system/WebRequest.h"

#include <cstring>
#include <curl/curl.h>
#include <mutex>
#include <string>

#include "Platform/morlat/corlib/Exceptions.h"

namespace System::Net
{

using morlat::Ref;

namespace
{

void EnsureCurlStarted()
{
    static std::once_flag started;
    std::call_once(started, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

int FtpHexValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if ((c | 0x20) >= u'a' && (c | 0x20) <= u'f')
        return (c | 0x20) - u'a' + 10;
    return -1;
}

// The path's bytes as the server will see them, escapes undone.
std::string FtpUnescapedPath(std::u16string_view escaped)
{
    std::string bytes;
    std::string utf8 = String::New(escaped)->ToUtf8();
    for (size_t i = 0; i < utf8.size(); ++i)
    {
        int high = i + 2 < utf8.size() && utf8[i] == '%' ? FtpHexValue(char16_t(utf8[i + 1])) : -1;
        int low = high >= 0 ? FtpHexValue(char16_t(utf8[i + 2])) : -1;
        if (high >= 0 && low >= 0)
        {
            bytes += char(high * 16 + low);
            i += 2;
        }
        else
            bytes += utf8[i];
    }
    return bytes;
}

struct FtpUploadSource
{
    const uint8_t* data;
    size_t left;
};

size_t ReadFtpUpload(char* out, size_t size, size_t count, void* user)
{
    auto* source = static_cast<FtpUploadSource*>(user);
    size_t take = size * count < source->left ? size * count : source->left;
    std::memcpy(out, source->data, take);
    source->data += take;
    source->left -= take;
    return take;
}

size_t KeepFtpReplyLine(char* line, size_t size, size_t count, void* user)
{
    std::string text(line, size * count);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    // Lines of a multi-line reply other than the last ("226-...") are not the status.
    if (text.size() >= 4 && text[0] >= '1' && text[0] <= '5' && text[3] == ' ')
        *static_cast<std::string*>(user) = text;
    return size * count;
}

struct CurlHandleCloser
{
    CURL* handle;
    curl_slist* commands = nullptr;
    ~CurlHandleCloser()
    {
        curl_slist_free_all(commands);
        curl_easy_cleanup(handle);
    }
};

[[noreturn]] void RaiseWebFailure(const std::string& message, WebExceptionStatus status,
                                  Ref<WebResponse> response)
{
    morlat::RaiseNew<WebException>(String::FromUtf8(message), status, response);
}

} // namespace

Ref<WebRequest> WebRequest::Create(Ref<String> requestUriString)
{
    if (requestUriString.IsNull())
        morlat::corlib::RaiseArgumentNull(u"requestUriString");
    return Create(morlat::New<Uri>(requestUriString));
}

Ref<WebRequest> WebRequest::Create(Ref<Uri> requestUri)
{
    if (requestUri.IsNull())
        morlat::corlib::RaiseArgumentNull(u"requestUri");
    std::u16string_view scheme = requestUri->get_Scheme()->View();
    Ref<WebRequest> request;
    if (scheme == u"ftp")
    {
        std::string path = FtpUnescapedPath(requestUri->get_AbsolutePath()->View());
        if (path.find_first_of(std::string("\r\n\0", 3)) != std::string::npos)
            morlat::corlib::RaiseArgument(u"The FTP path may not hold line breaks.", u"requestUri");
        request = morlat::New<FtpWebRequest>();
        request->_method = MORLAT_LITERAL(u"RETR");
    }
    else if (scheme == u"http" || scheme == u"https")
    {
        request = morlat::New<HttpWebRequest>();
        request->_method = MORLAT_LITERAL(u"GET");
    }
    else
        morlat::corlib::RaiseNotSupported(u"The URI prefix is not recognized.");
    request->_requestUri = requestUri;
    request->_timeout = 100000;
    return request;
}

void WebRequest::set_Method(Ref<String> value)
{
    if (value.IsNull() || value->get_Length() == 0)
        morlat::corlib::RaiseArgument(u"The method may not be empty.", u"value");
    _method = value;
}

void WebRequest::set_Timeout(int32_t value)
{
    if (value < -1)
        morlat::corlib::RaiseArgumentOutOfRange(u"value",
                                                u"Timeout can be only be set to -1 or a value >= 0.");
    _timeout = value;
}

Ref<IO::Stream> HttpWebRequest::GetRequestStream()
{
    morlat::corlib::RaiseNotSupported(u"Web requests go through the engine's own requests.");
}

Ref<WebResponse> HttpWebRequest::GetResponse()
{
    morlat::corlib::RaiseNotSupported(u"Web requests go through the engine's own requests.");
}

void FtpWebRequest::set_Method(Ref<String> value)
{
    if (value.IsNull() || (value->View() != u"STOR" && value->View() != u"MKD"))
        morlat::corlib::RaiseArgument(u"This method is not supported.", u"value");
    _method = value;
}

Ref<IO::Stream> FtpWebRequest::GetRequestStream()
{
    if (_method->View() != u"STOR")
        morlat::RaiseNew<ProtocolViolationException>(
            MORLAT_LITERAL(u"The requested FTP command does not support sending data."));
    if (_body.IsNull())
        _body = morlat::New<IO::MemoryStream>();
    return _body;
}

Ref<WebResponse> FtpWebRequest::GetResponse()
{
    bool upload = _method->View() == u"STOR";
    if (!upload && _method->View() != u"MKD")
        morlat::corlib::RaiseNotSupported(u"This method is not supported.");
    EnsureCurlStarted();
    CurlHandleCloser curl{curl_easy_init()};
    if (curl.handle == nullptr)
        RaiseWebFailure("The FTP client could not be created.", WebExceptionStatus::UnknownError, nullptr);
    std::string host = _requestUri->get_Host()->ToUtf8();
    std::string root = "ftp://" + host + ":" + std::to_string(_requestUri->get_Port()) + "/";
    std::string path = FtpUnescapedPath(_requestUri->get_AbsolutePath()->View());
    std::string url = upload ? "ftp://" + host + ":" + std::to_string(_requestUri->get_Port()) +
                                   _requestUri->get_AbsolutePath()->ToUtf8()
                             : root;
    std::string user, password;
    if (!_credentials.IsNull())
    {
        user = _credentials->get_UserName()->ToUtf8();
        password = _credentials->get_Password()->ToUtf8();
    }
    std::string reply;
    FtpUploadSource source{nullptr, 0};
    Ref<morlat::Array<uint8_t>> body = _body.IsNull() ? morlat::Array<uint8_t>::New(0) : _body->ToArray();
    source.data = body->Elements();
    source.left = static_cast<size_t>(body->get_Length());
    curl_easy_setopt(curl.handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl.handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl.handle, CURLOPT_FTP_USE_EPSV, 0L);
    curl_easy_setopt(curl.handle, CURLOPT_PROTOCOLS_STR, "ftp");
    if (_timeout >= 0)
        curl_easy_setopt(curl.handle, CURLOPT_TIMEOUT_MS, long(_timeout));
    if (!_credentials.IsNull())
    {
        curl_easy_setopt(curl.handle, CURLOPT_USERNAME, user.c_str());
        curl_easy_setopt(curl.handle, CURLOPT_PASSWORD, password.c_str());
    }
    curl_easy_setopt(curl.handle, CURLOPT_HEADERFUNCTION, &KeepFtpReplyLine);
    curl_easy_setopt(curl.handle, CURLOPT_HEADERDATA, &reply);
    std::string command = "MKD " + path;
    if (upload)
    {
        curl_easy_setopt(curl.handle, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(curl.handle, CURLOPT_READFUNCTION, &ReadFtpUpload);
        curl_easy_setopt(curl.handle, CURLOPT_READDATA, &source);
        curl_easy_setopt(curl.handle, CURLOPT_INFILESIZE_LARGE, curl_off_t(body->get_Length()));
    }
    else
    {
        curl.commands = curl_slist_append(nullptr, command.c_str());
        curl_easy_setopt(curl.handle, CURLOPT_QUOTE, curl.commands);
        curl_easy_setopt(curl.handle, CURLOPT_NOBODY, 1L);
    }
    CURLcode result = curl_easy_perform(curl.handle);
    // The reply to the request's own command, before the handle's QUIT adds another.
    std::string status = reply;
    long code = 0;
    curl_easy_getinfo(curl.handle, CURLINFO_RESPONSE_CODE, &code);
    Ref<FtpWebResponse> response = morlat::New<FtpWebResponse>();
    response->_statusCode = static_cast<int32_t>(code);
    response->_statusDescription = String::FromUtf8(status);
    if (result == CURLE_OK && code < 400)
        return response;
    if (code >= 400)
        RaiseWebFailure("The remote server returned an error: " + status, WebExceptionStatus::ProtocolError,
                        response);
    WebExceptionStatus failure = result == CURLE_COULDNT_RESOLVE_HOST
                                     ? WebExceptionStatus::NameResolutionFailure
                                 : result == CURLE_COULDNT_CONNECT    ? WebExceptionStatus::ConnectFailure
                                 : result == CURLE_OPERATION_TIMEDOUT ? WebExceptionStatus::Timeout
                                                                      : WebExceptionStatus::UnknownError;
    RaiseWebFailure(std::string("The FTP request failed: ") + curl_easy_strerror(result), failure, nullptr);
}

} // namespace System::Net
