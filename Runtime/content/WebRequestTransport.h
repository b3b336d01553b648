#pragma once
// Connects a web request to the shell's web connection: sends the request with its body, records
// the response status and headers in the caller's response record, and passes the body straight to
// the download handler on the connection's callback thread. The owner reads the fields only once
// the connection has ended (Wait), or polls (IsFinished). Abort and Cancel may come from any other
// thread while the owner sends: the connection mutex keeps the connection alive while they reach it.
#include <atomic>
#include <cstdint>
#include <mutex>

#include "Classes/Vemro/TransportiPhone.h"
#include "Runtime/content/WebRequestHandlers.h"
#include "Runtime/content/WebRequestHeaders.h"
#include "Runtime/core/strings/String.h"

class VemroWWWConnectionDelegate;

enum WebRequestMethod : int32_t
{
    kWebRequestMethodGet = 0,
    kWebRequestMethodPost = 1,
    kWebRequestMethodPut = 2,
    kWebRequestMethodHead = 3,
    kWebRequestMethodCustom = 4,
};

// The platform's failure numbers (and HTTP statuses of 400 and above) as result codes.
WebError MapSystemError(int64_t number) noexcept;
const char* GetWebRequestMethodName(int32_t method, const core::string& customMethod) noexcept;

class WebRequestTransport : public TransportiPhone
{
public:
    static constexpr uint64_t kNoTimeout = ~uint64_t(0);
    // What bounds a request whose owner asks for no time-out of its own: the connection's idle
    // time-out, so a silent server cannot hold a worker for ever.
    static constexpr uint64_t kConnectionIdleTimeoutSeconds = 60;

    WebRequestTransport() = default;
    ~WebRequestTransport() override;

    WebError Start(const core::string& url, uint64_t timeoutMs, int32_t method,
                   const core::string& customMethod, const HeaderHelper* headers, UploadHandler* upload,
                   DownloadHandler* download, ResponseRecord* record, bool manualRedirectAndWait);
    // Ends the current connection; a transport between connections stays usable.
    void Abort();
    // Ends the current connection and refuses every later Start: for an owner that gives up while
    // its worker may be about to start the next connection.
    void Cancel();
    WebError Wait();
    void WaitAndStop();
    void Close();
    bool IsFinished() const;
    int64_t GetStatus() const;
    WebError GetCode() const { return m_Result.load(std::memory_order_acquire); }
    const core::string& GetErrorText() const { return m_ErrorText; }

protected:
    void OnReceiveResponse(int status, uint32_t expectedLength, const char* header) override;
    void OnReceiveData(const void* bytes, uint32_t length, uint32_t expectedLength) override;
    void OnUploadProgress(int64_t bytesWritten, int64_t bytesExpected) override;
    void OnError(int32_t code, const char* message) override;
    void OnFinishLoading() override;

private:
    bool TimedOut();
    void AbortLocked(bool refuseLaterStarts);

    UploadHandler* m_Upload = nullptr;
    DownloadHandler* m_Download = nullptr;
    ResponseRecord* m_Record = nullptr;
    core::string m_ErrorText{kMemWebRequest};
    // Written only by the owner, under the mutex; other threads read it only under the mutex.
    VemroWWWConnectionDelegate* m_Connection = nullptr;
    std::mutex m_ConnectionMutex;
    std::atomic<bool> m_Aborted{false};
    bool m_CompletesHandler = false;
    std::atomic<WebError> m_Result{kWebErrorOK};
    double m_StartTime = 0.0;
    double m_Timeout = 0.0;
};
