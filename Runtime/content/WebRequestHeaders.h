#pragma once
// What a web request and its responses say about themselves: the result codes with their texts,
// the header map with the rules a script's headers must pass, the status of one response and the
// record of every response of a redirect chain.
//
// Servers and scripts are outside input here: header names and values are checked byte by byte so
// that no text can end a header line early or smuggle a second header into the request.
#include <cstdint>
#include <map>
#include <vector>

#include "Runtime/core/strings/String.h"

enum WebError : int32_t
{
    kWebErrorOK = 0,
    kWebErrorOKCached = 1,
    kWebErrorUnknown = 2,
    kWebErrorSDKError = 3,
    kWebErrorUnsupportedProtocol = 4,
    kWebErrorMalformattedUrl = 5,
    kWebErrorCannotResolveProxy = 6,
    kWebErrorCannotResolveHost = 7,
    kWebErrorCannotConnectToHost = 8,
    kWebErrorAccessDenied = 9,
    kWebErrorGenericHttpError = 10,
    kWebErrorWriteError = 11,
    kWebErrorReadError = 12,
    kWebErrorOutOfMemory = 13,
    kWebErrorTimeout = 14,
    kWebErrorHttpPostError = 15,
    kWebErrorSSLCannotConnect = 16,
    kWebErrorAborted = 17,
    kWebErrorTooManyRedirects = 18,
    kWebErrorReceivedNoData = 19,
    kWebErrorSSLNotSupported = 20,
    kWebErrorFailedToSendData = 21,
    kWebErrorFailedToReceiveData = 22,
    kWebErrorSSLCertificateError = 23,
    kWebErrorSSLCipherNotAvailable = 24,
    kWebErrorSSLCACertError = 25,
    kWebErrorUnrecognizedContentEncoding = 26,
    kWebErrorLoginFailed = 27,
    kWebErrorSSLShutdownFailed = 28,
    kWebErrorRedirectLimitInvalid = 29,
    kWebErrorInvalidRedirect = 30,
    kWebErrorCannotModifyRequest = 31,
    kWebErrorHeaderNameContainsInvalidCharacters = 32,
    kWebErrorHeaderValueContainsInvalidCharacters = 33,
    kWebErrorCannotOverrideSystemHeaders = 34,
    kWebErrorAlreadySent = 35,
    kWebErrorInvalidMethod = 36,
    kWebErrorNotImplemented = 37,
    kWebErrorNoInternetConnection = 38,
};

// The text managed code sees for a failure code; null for codes without one (0, 1, above 38).
const char* GetWebErrorString(int32_t code) noexcept;

struct WebHeaderNameLess
{
    bool operator()(const core::string& a, const core::string& b) const noexcept;
};

class HeaderHelper
{
public:
    using Map = std::map<core::string, core::string, WebHeaderNameLess>;

    // Checks name and value as a script's header and stores it; the code says why it was refused.
    WebError SetHeader(const core::string& name, const core::string& value, bool replace);
    // Stores without the checks: for headers the engine itself sets or a server sent.
    void SetUnvalidated(const core::string& name, const core::string& value, bool replace);
    // Null when absent; the name is matched without regard to ASCII case.
    const core::string* Get(const core::string& name) const;
    bool Has(const core::string& name) const { return Get(name) != nullptr; }
    void Clear() { m_Headers.clear(); }
    const Map& GetHeaders() const { return m_Headers; }
    // Every entry as "name: value\r\n", in map order.
    core::string ToText() const;

    static WebError ValidateName(const char* name, size_t length) noexcept;
    static WebError ValidateValue(const char* value, size_t length) noexcept;
    // The names only the engine may set (34 when a script tries).
    static bool IsSystemHeader(const char* name, size_t length) noexcept;

private:
    Map m_Headers;
};

class StatusHelper
{
public:
    virtual ~StatusHelper() = default;
    virtual int64_t GetStatusCode() const { return m_StatusCode; }
    virtual void SetStatusCode(int64_t code) { m_StatusCode = code; }
    virtual bool IsError() const { return m_StatusCode >= 400; }
    virtual bool IsFinal() const { return !IsRedirect() && m_StatusCode != 100 && m_StatusCode != 101; }
    virtual bool IsRedirect() const { return IsRedirectStatus(m_StatusCode); }

    static bool IsRedirectStatus(int64_t code) noexcept
    {
        return code >= 300 && code <= 308 && code != 304 && code != 306;
    }

private:
    int64_t m_StatusCode = 0;
};

struct ResponseRecord
{
    StatusHelper status;
    HeaderHelper headers;
    core::string text;
};

class ResponseHelper
{
public:
    ResponseRecord& AddResponse() { return m_Responses.emplace_back(); }
    ResponseRecord* GetLastResponse() { return m_Responses.empty() ? nullptr : &m_Responses.back(); }
    const ResponseRecord* GetLastResponse() const
    {
        return m_Responses.empty() ? nullptr : &m_Responses.back();
    }
    size_t GetResponseCount() const { return m_Responses.size(); }
    const ResponseRecord& GetResponse(size_t index) const { return m_Responses[index]; }

private:
    // A deque would keep records in place; a vector is enough because only the request's own
    // thread appends, and only while no transport writes into the last record.
    std::vector<ResponseRecord> m_Responses;
};

// Fills the record's header map from a response head ("Name: value" lines, CR and/or LF ended).
// Never fails: lines without a colon are skipped.
void ParseResponseHeaders(ResponseRecord& record, const char* text, size_t length);
