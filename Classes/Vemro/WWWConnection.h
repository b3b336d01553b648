#pragma once
// The web connection transport: every web request and download of the engine goes out through one
// delegate object per request, which owns the platform request and connection, receives the
// connection's events on one of two operation queues and forwards them to the engine's transport
// object (TransportiPhone). The engine drives it through the six WWWConnection functions.
//
// Data flow: create (delegate, request, condition) -> start (connection on the web queue, or the
// file queue for file URLs) -> events on the queue's threads -> finished (request and condition
// cleared, waiters woken) -> destroy. Redirects are followed by the platform unless the start was
// blocking; then the first redirect ends the connection and reaches the engine as a 3xx response
// whose "Location" holds the absolute target.
//
// Threads: the six functions run on the main thread (non-blocking requests) and on background
// workers (blocking ones); the delegate's events run on the queue's threads at the same time. The
// request, connection and condition are guarded; the engine guards its own transport. Once destroy
// returns no call reaches the engine's transport any more (one in progress is waited for).
//
// The delegate and the request provider are chosen by class name ("VemroWWWConnectionDelegate",
// "VemroWWWRequestDefaultProvider"): an application replaces either by registering its own class
// under that name.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "Platform/ios/ClassRegistry.h"
#include "Platform/ios/URLConnection.h"

namespace host
{
class ConcurrentOperationQueue;
}

// What a blocking caller waits on.
struct WWWCondition
{
    std::mutex mutex;
    std::condition_variable condition;
};

class VemroWWWConnectionDelegate : public host::HostObject, public host::URLConnectionDelegate
{
public:
    VemroWWWConnectionDelegate() = default;
    ~VemroWWWConnectionDelegate() override = default;

    // A new delegate of the class registered under "VemroWWWConnectionDelegate", made with
    // initWithURL (one reference, the caller's). Null, after the assertion failure, when that class
    // is not this one or a subclass.
    static VemroWWWConnectionDelegate* newDelegateWithURL(const std::optional<host::URL>& url, void* udata);
    static VemroWWWConnectionDelegate* newDelegateWithCStringURL(const char* url, void* udata);
    // The request made by the class registered under "VemroWWWRequestDefaultProvider"; null, after the
    // assertion failure, when that class does not implement VemroWWWRequestProvider.
    static std::shared_ptr<host::URLRequest> newRequestForHTTPMethod(const std::string& method,
                                                                     const std::optional<host::URL>& url,
                                                                     const host::HeaderFields* headers);

    virtual void initWithURL(const std::optional<host::URL>& url, void* udata);
    // Keeps the URL's user and password aside and answers the URL without them (its query kept).
    std::optional<host::URL> extractUserPassFromUrl(const host::URL& url);
    void startConnection();
    void cancelConnection();
    void abort();
    void cleanup();
    void handleResponse(const host::URLResponse& response);
    // The hook for subclasses: true when the subclass answered the challenge itself.
    virtual bool handleAuthenticationChallenge(host::URLConnection& connection,
                                               host::URLAuthenticationChallenge& challenge);

    // The connection's events.
    std::shared_ptr<host::URLRequest> WillSendRequest(host::URLConnection& connection,
                                                      const host::URLRequest& proposed,
                                                      const host::URLResponse* redirectResponse) override;
    void DidReceiveResponse(host::URLConnection& connection, const host::URLResponse& response) override;
    void DidReceiveData(host::URLConnection& connection, const uint8_t* bytes, size_t length) override;
    void DidSendBodyData(host::URLConnection& connection, int64_t bytesWritten, int64_t totalBytesWritten,
                         int64_t totalBytesExpectedToWrite) override;
    void WillSendRequestForAuthenticationChallenge(host::URLConnection& connection,
                                                   host::URLAuthenticationChallenge& challenge) override;
    void DidFailWithError(host::URLConnection& connection, const host::URLError& error) override;
    void DidFinishLoading(host::URLConnection& connection) override;

    void Retain() noexcept { m_References.fetch_add(1, std::memory_order_relaxed); }
    void Release() noexcept;

    // The guarded properties.
    std::shared_ptr<host::URLRequest> request() const;
    void setRequest(std::shared_ptr<host::URLRequest> request);
    std::shared_ptr<host::URLConnection> connection() const;
    void setConnection(std::shared_ptr<host::URLConnection> connection);
    std::shared_ptr<WWWCondition> condition() const;
    void setCondition(std::shared_ptr<WWWCondition> condition);

    // Null once the connection was destroyed.
    void* udata() noexcept
    {
        std::lock_guard<std::recursive_mutex> lock(m_UdataMutex);
        return m_Udata;
    }
    const std::optional<host::URL>& url() const noexcept { return m_Url; }
    const std::optional<std::string>& user() const noexcept { return m_User; }
    const std::optional<std::string>& password() const noexcept { return m_Password; }
    const std::optional<std::string>& responseHeader() const noexcept { return m_ResponseHeader; }
    int64_t status() const noexcept { return m_Status; }
    uint64_t estimatedLength() const noexcept { return m_EstimatedLength; }
    int32_t retryCount() const noexcept { return m_RetryCount; }
    bool shouldAbort() const noexcept { return m_ShouldAbort; }
    void setShouldAbort(bool value) noexcept { m_ShouldAbort = value; }
    bool manuallyHandleRedirect() const noexcept { return m_ManuallyHandleRedirect.load(); }
    void setManuallyHandleRedirect(bool value) noexcept { m_ManuallyHandleRedirect.store(value); }

private:
    // Calls the engine's transport unless the engine has let go of the connection.
    template <class Call>
    void ForwardToTransport(Call&& call)
    {
        std::lock_guard<std::recursive_mutex> lock(m_UdataMutex);
        if (m_Udata != nullptr)
            call(m_Udata);
    }

    std::atomic<int> m_References{1};
    std::recursive_mutex m_UdataMutex;
    void* m_Udata = nullptr;
    mutable std::mutex m_PropertyMutex;
    std::shared_ptr<host::URLRequest> m_Request;
    std::shared_ptr<host::URLConnection> m_Connection;
    std::shared_ptr<WWWCondition> m_Condition;
    std::optional<host::URL> m_Url;
    std::optional<std::string> m_User;
    std::optional<std::string> m_Password;
    std::optional<std::string> m_ResponseHeader;
    int64_t m_Status = 0;
    uint64_t m_EstimatedLength = 0;
    uint64_t m_DataRecievd = 0;
    int32_t m_RetryCount = 0;
    std::atomic<bool> m_ConnectionStarted{false};
    std::atomic<bool> m_ConnectionCancelled{false};
    bool m_ShouldAbort = false;
    std::atomic<bool> m_ManuallyHandleRedirect{false};
};

// Accepts a server's certificate without checking it. Never the default; the base delegate answers
// server-trust challenges before this hook is asked, so it only sees what the base passes on.
class VemroWWWConnectionSelfSignedCertDelegate : public VemroWWWConnectionDelegate
{
public:
    bool handleAuthenticationChallenge(host::URLConnection& connection,
                                       host::URLAuthenticationChallenge& challenge) override;
};

class VemroWWWRequestProvider
{
public:
    virtual ~VemroWWWRequestProvider() = default;
    virtual std::shared_ptr<host::URLRequest>
    allocRequestForHTTPMethod(const std::string& method, const std::optional<host::URL>& url,
                              const host::HeaderFields* headers) = 0;
};

class VemroWWWRequestDefaultProvider : public host::HostObject, public VemroWWWRequestProvider
{
public:
    std::shared_ptr<host::URLRequest> allocRequestForHTTPMethod(const std::string& method,
                                                                const std::optional<host::URL>& url,
                                                                const host::HeaderFields* headers) override;
};

// Registers the delegate and provider classes under their names (once; a name already taken keeps
// its class).
void RegisterWWWConnectionClasses() noexcept;
// The two queues, made together on the first start.
void CreateWWWOperationQueues() noexcept;
host::ConcurrentOperationQueue* GetWWWWebOperationQueue() noexcept;
host::ConcurrentOperationQueue* GetWWWFileOperationQueue() noexcept;

// The "none" time-out of WWWConnectionStart.
constexpr uint64_t kWWWNoTimeout = ~uint64_t(0);

VemroWWWConnectionDelegate* WWWConnectionCreate(void* udata, const char* method,
                                                const host::HeaderFields* headers, const char* url);
void WWWConnectionStart(VemroWWWConnectionDelegate* delegate, const void* body, uint32_t bodyLength,
                        bool blocking, uint64_t timeoutSeconds);
bool WWWConnectionIsDone(VemroWWWConnectionDelegate* delegate);
void WWWConnectionWait(VemroWWWConnectionDelegate* delegate);
void WWWConnectionAbort(VemroWWWConnectionDelegate* delegate);
void WWWConnectionDestroy(VemroWWWConnectionDelegate* delegate);
void WWWConnectionSignalFinished(VemroWWWConnectionDelegate* delegate);
