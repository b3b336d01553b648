#include "Runtime/content/WebRequestTransport.h"

#include <cstring>
#include <string>
#include <vector>

#include "Classes/Vemro/WWWConnection.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/player/TimeSinceStartup.h"

WebError MapSystemError(int64_t number) noexcept
{
    switch (number)
    {
    case -999:
        return kWebErrorAborted;
    case -1001:
        return kWebErrorTimeout;
    case -1003:
        return kWebErrorCannotResolveHost;
    case -1004:
        return kWebErrorCannotConnectToHost;
    case -1007:
        return kWebErrorTooManyRedirects;
    case -1009:
        return kWebErrorNoInternetConnection;
    case -1010:
        return kWebErrorInvalidRedirect;
    case -1015:
    case -1016:
        return kWebErrorUnrecognizedContentEncoding;
    case -1102:
        return kWebErrorReadError;
    case -1200:
        return kWebErrorSSLCannotConnect;
    case -1201:
    case -1202:
    case -1203:
    case -1204:
    case -1205:
    case -1206:
        return kWebErrorSSLCertificateError;
    case -3003:
        return kWebErrorWriteError;
    case -72007:
        return kWebErrorTimeout;
    case 122:
        return kWebErrorLoginFailed;
    case 300:
        return kWebErrorSSLNotSupported;
    case 303:
        return kWebErrorHeaderNameContainsInvalidCharacters;
    case 305:
        return kWebErrorMalformattedUrl;
    case 306:
        return kWebErrorCannotResolveProxy;
    default:
        return kWebErrorUnknown;
    }
}

const char* GetWebRequestMethodName(int32_t method, const core::string& customMethod) noexcept
{
    switch (method)
    {
    case kWebRequestMethodGet:
        return "GET";
    case kWebRequestMethodPost:
        return "POST";
    case kWebRequestMethodPut:
        return "PUT";
    case kWebRequestMethodHead:
        return "HEAD";
    case kWebRequestMethodCustom:
        return customMethod.c_str();
    default:
        return "unknown";
    }
}

WebRequestTransport::~WebRequestTransport()
{
    if (m_Connection != nullptr)
        Close();
}

WebError WebRequestTransport::Start(const core::string& url, uint64_t timeoutMs, int32_t method,
                                    const core::string& customMethod, const HeaderHelper* headers,
                                    UploadHandler* upload, DownloadHandler* download, ResponseRecord* record,
                                    bool manualRedirectAndWait)
{
    if (m_Aborted.load())
    {
        m_Result = kWebErrorAborted;
        return kWebErrorAborted;
    }
    // A previous hop's connection has ended by now; its delegate must not outlive the transport.
    if (m_Connection != nullptr)
        Close();
    m_StartTime = GetTimeSinceStartup();
    m_Timeout = static_cast<double>(timeoutMs) / 1000.0;

    // A line break in the URL would let it write its own request line or headers.
    if (std::memchr(url.c_str(), '\r', url.size()) != nullptr ||
        std::memchr(url.c_str(), '\n', url.size()) != nullptr ||
        std::memchr(url.c_str(), '\0', url.size()) != nullptr)
    {
        m_Result = kWebErrorMalformattedUrl;
        return kWebErrorMalformattedUrl;
    }

    host::HeaderFields fields;
    if (headers != nullptr)
        for (const auto& [name, value] : headers->GetHeaders())
            fields.emplace_back(std::string(name.c_str(), name.size()),
                                std::string(value.c_str(), value.size()));

    m_Upload = upload;
    m_Download = download;
    m_Record = record;
    m_CompletesHandler = timeoutMs == kNoTimeout && download != nullptr;
    m_Result = kWebErrorOK;
    m_ErrorText.clear();

    std::vector<uint8_t> body;
    if (upload != nullptr)
    {
        const size_t n = upload->GetRemainingBytes();
        body.resize(n);
        size_t done = 0;
        // Read at least once: a handler that holds no data answers that even when nothing remains.
        do
        {
            const size_t read = upload->ReadData(body.data() + done, 1, n - done);
            if (read == UploadHandler::kNoData)
            {
                m_Result = kWebErrorAborted;
                return kWebErrorAborted;
            }
            if (read == 0)
                break;
            done += read;
        } while (done < n);
        body.resize(done);
    }

    VemroWWWConnectionDelegate* connection = nullptr;
    {
        // A cancel that came while the body was read must not be lost to the reset above.
        std::lock_guard<std::mutex> lock(m_ConnectionMutex);
        if (m_Aborted.load())
        {
            m_Result = kWebErrorAborted;
            return kWebErrorAborted;
        }
        connection = WWWConnectionCreate(this, GetWebRequestMethodName(method, customMethod),
                                         headers != nullptr ? &fields : nullptr, url.c_str());
        m_Connection = connection;
    }
    if (connection == nullptr)
    {
        m_Result = kWebErrorMalformattedUrl;
        return kWebErrorMalformattedUrl;
    }

    const uint64_t seconds = timeoutMs == kNoTimeout ? kWWWNoTimeout
                             : timeoutMs == 0        ? kConnectionIdleTimeoutSeconds
                                                     : (timeoutMs + 999) / 1000;
    // Not under the mutex: a blocking start waits for the response, and an abort must reach it. An
    // abort that comes first leaves a connection that starts as already ended.
    WWWConnectionStart(connection, body.empty() ? nullptr : body.data(), static_cast<uint32_t>(body.size()),
                       manualRedirectAndWait, seconds);
    return m_Result.load();
}

void WebRequestTransport::Abort()
{
    std::lock_guard<std::mutex> lock(m_ConnectionMutex);
    AbortLocked(false);
}

void WebRequestTransport::Cancel()
{
    std::lock_guard<std::mutex> lock(m_ConnectionMutex);
    AbortLocked(true);
}

void WebRequestTransport::AbortLocked(bool refuseLaterStarts)
{
    // The code is set before the waiter wakes, so that the waiter reads it.
    m_Result = kWebErrorAborted;
    if (refuseLaterStarts)
        m_Aborted = true;
    if (m_Connection != nullptr)
    {
        m_Aborted = true;
        WWWConnectionAbort(m_Connection);
    }
}

WebError WebRequestTransport::Wait()
{
    if (m_Connection != nullptr)
        WWWConnectionWait(m_Connection);
    return m_Result;
}

void WebRequestTransport::WaitAndStop()
{
    Wait();
    if (m_Connection != nullptr)
        WWWConnectionAbort(m_Connection);
}

void WebRequestTransport::Close()
{
    if (m_Connection == nullptr)
        return;
    std::lock_guard<std::mutex> lock(m_ConnectionMutex);
    // Once destroy returns no callback reaches this transport any more.
    WWWConnectionDestroy(m_Connection);
    m_Connection = nullptr;
}

bool WebRequestTransport::IsFinished() const
{
    return WWWConnectionIsDone(m_Connection);
}

int64_t WebRequestTransport::GetStatus() const
{
    return m_Record != nullptr ? m_Record->status.GetStatusCode() : -1;
}

bool WebRequestTransport::TimedOut()
{
    if (m_Timeout <= 0.0 || GetTimeSinceStartup() - m_StartTime < m_Timeout)
        return false;
    m_Aborted = true;
    // Recorded before the waiter wakes, so that the waiter reads it.
    OnError(-1001, "The connection timed out.");
    if (m_Connection != nullptr)
        WWWConnectionAbort(m_Connection);
    return true;
}

void WebRequestTransport::OnReceiveResponse(int status, uint32_t expectedLength, const char* header)
{
    if (m_Record != nullptr)
    {
        m_Record->status.SetStatusCode(status);
        if (header != nullptr)
            ParseResponseHeaders(*m_Record, header, std::strlen(header));
    }
    if (m_Download != nullptr)
    {
        if (header != nullptr)
            m_Download->SetHeadersReceived();
        if (expectedLength != 0)
            m_Download->ReceiveContentLength(expectedLength);
    }
}

void WebRequestTransport::OnReceiveData(const void* bytes, uint32_t length, uint32_t expectedLength)
{
    if (m_Aborted || TimedOut())
        return;
    if (m_Record != nullptr && StatusHelper::IsRedirectStatus(m_Record->status.GetStatusCode()))
        return;
    if (m_Download != nullptr)
    {
        m_Download->ReceiveContentLength(expectedLength);
        m_Download->ReceiveData(bytes, length);
    }
}

void WebRequestTransport::OnUploadProgress(int64_t bytesWritten, int64_t /*bytesExpected*/)
{
    if (TimedOut())
        return;
    if (m_Upload != nullptr)
        m_Upload->OnBytesSent(static_cast<uint64_t>(bytesWritten));
}

void WebRequestTransport::OnError(int32_t code, const char* message)
{
    if (m_Record != nullptr)
        m_Record->status.SetStatusCode(code);
    m_ErrorText.assign(message != nullptr ? message : "");
    m_Result = MapSystemError(code);
}

void WebRequestTransport::OnFinishLoading()
{
    if (m_CompletesHandler && m_Download != nullptr)
    {
        m_CompletesHandler = false;
        m_Download->CompleteContent();
    }
    m_Download = nullptr;
}
