#pragma once
// System.Net's requests: WebRequest.Create gives an FtpWebRequest for ftp addresses and an
// HttpWebRequest for http and https ones (a type only: nothing is sent through it here); any
// other scheme raises NotSupportedException. An FTP request uploads a file (STOR) or makes a
// directory (MKD) through libcurl when its response is asked for; a failing reply raises
// WebException carrying the reply's status. A path whose unescaped form holds a line break or
// NUL is refused, since it would add commands to the FTP conversation. Requests are used by one
// thread at a time; GetResponse blocks until the server has answered or the time-out passed.
#include <cstdint>

#include "Platform/morlat/corlib/IOException.h"
#include "Platform/morlat/corlib/MemoryStream.h"
#include "Platform/morlat/system/SystemLibrary.h"
#include "Platform/morlat/system/Uri.h"

namespace System::Net
{

enum class WebExceptionStatus : int32_t
{
    Success = 0,
    NameResolutionFailure = 1,
    ConnectFailure = 2,
    ReceiveFailure = 3,
    SendFailure = 4,
    ProtocolError = 7,
    Timeout = 14,
    UnknownError = 16,
};

MORLAT_EXCEPTION_CLASS(ProtocolViolationException, InvalidOperationException, "System", "System.Net");

class NetworkCredential final : public Object
{
    MORLAT_CLASS(NetworkCredential, Object, "System", "System.Net", "NetworkCredential")
    NetworkCredential() = default;
    NetworkCredential(morlat::Ref<String> userName, morlat::Ref<String> password)
        : _userName(userName), _password(password)
    {
    }
    morlat::Ref<String> get_UserName() { return _userName.IsNull() ? String::Empty() : _userName; }
    morlat::Ref<String> get_Password() { return _password.IsNull() ? String::Empty() : _password; }

    morlat::Ref<String> _userName;
    morlat::Ref<String> _password;
};

class WebResponse : public Object, public IDisposable
{
    MORLAT_CLASS(WebResponse, Object, "System", "System.Net", "WebResponse")
    MORLAT_INTERFACES(WebResponse, IDisposable);
    virtual void Close() {}
    void Dispose() override { Close(); }

protected:
    WebResponse() = default;
};

class FtpWebResponse final : public WebResponse
{
    MORLAT_CLASS(FtpWebResponse, WebResponse, "System", "System.Net", "FtpWebResponse")
    FtpWebResponse() = default;
    // The reply code of the server's last answer (226, 257, 550, ...).
    int32_t get_StatusCode() const noexcept { return _statusCode; }
    morlat::Ref<String> get_StatusDescription() { return _statusDescription; }

    int32_t _statusCode;
    morlat::Ref<String> _statusDescription;
};

class WebException final : public InvalidOperationException
{
    MORLAT_CLASS(WebException, InvalidOperationException, "System", "System.Net", "WebException")
    WebException(morlat::Ref<String> message, WebExceptionStatus status,
                 morlat::Ref<WebResponse> response) noexcept
        : InvalidOperationException(message), _status(status), _response(response)
    {
    }
    WebExceptionStatus get_Status() const noexcept { return _status; }
    // The server's answer for a protocol error, else null.
    morlat::Ref<WebResponse> get_Response() { return _response; }

    WebExceptionStatus _status;
    morlat::Ref<WebResponse> _response;
};

class WebRequest : public Object
{
    MORLAT_CLASS(WebRequest, Object, "System", "System.Net", "WebRequest")

    static morlat::Ref<WebRequest> Create(morlat::Ref<String> requestUriString);
    static morlat::Ref<WebRequest> Create(morlat::Ref<Uri> requestUri);

    morlat::Ref<Uri> get_RequestUri() { return _requestUri; }
    morlat::Ref<String> get_Method() { return _method; }
    virtual void set_Method(morlat::Ref<String> value);
    morlat::Ref<NetworkCredential> get_Credentials() { return _credentials; }
    void set_Credentials(morlat::Ref<NetworkCredential> value) { _credentials = value; }
    // In milliseconds; -1 waits for ever.
    int32_t get_Timeout() const noexcept { return _timeout; }
    void set_Timeout(int32_t value);

    virtual morlat::Ref<IO::Stream> GetRequestStream() = 0;
    virtual morlat::Ref<WebResponse> GetResponse() = 0;

    morlat::Ref<Uri> _requestUri;
    morlat::Ref<String> _method;
    morlat::Ref<NetworkCredential> _credentials;
    int32_t _timeout;

protected:
    WebRequest() = default;
};

class HttpWebRequest final : public WebRequest
{
    MORLAT_CLASS(HttpWebRequest, WebRequest, "System", "System.Net", "HttpWebRequest")
    HttpWebRequest() = default;
    // Web traffic goes through the engine's own requests; these raise NotSupportedException.
    morlat::Ref<IO::Stream> GetRequestStream() override;
    morlat::Ref<WebResponse> GetResponse() override;
};

class FtpWebRequest final : public WebRequest
{
    MORLAT_CLASS(FtpWebRequest, WebRequest, "System", "System.Net", "FtpWebRequest")
    FtpWebRequest() = default;

    // "STOR" (WebRequestMethods.Ftp.UploadFile) or "MKD" (MakeDirectory); others raise
    // ArgumentException.
    void set_Method(morlat::Ref<String> value) override;
    // The bytes to upload; they go out with GetResponse.
    morlat::Ref<IO::Stream> GetRequestStream() override;
    morlat::Ref<WebResponse> GetResponse() override;

    morlat::Ref<IO::MemoryStream> _body;
};

} // namespace System::Net

MORLAT_ENUM(System::Net::WebExceptionStatus, "System", "System.Net", "WebExceptionStatus");
