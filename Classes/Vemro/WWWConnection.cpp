#include "Classes/Vemro/WWWConnection.h"

#include <cstdio>
#include <mutex>
#include <strings.h>

#include "Classes/Vemro/DeviceInfo.h"
#include "Classes/Vemro/TransportiPhone.h"
#include "Platform/ios/AssertionHandler.h"
#include "Platform/ios/ConcurrentOperationQueue.h"
#include "Platform/ios/SystemLog.h"

namespace
{
const char* const kWWWConnectionUnit = "Classes/Vemro/WWWConnection";

host::ConcurrentOperationQueue* s_WebOperationQueue = nullptr;
host::ConcurrentOperationQueue* s_FileOperationQueue = nullptr;

template <class T>
std::unique_ptr<host::HostObject> MakeWWWHostObject()
{
    return std::make_unique<T>();
}

const host::ClassDescription kWWWClasses[] = {
    {"VemroWWWConnectionDelegate", &MakeWWWHostObject<VemroWWWConnectionDelegate>, nullptr},
    {"VemroWWWConnectionSelfSignedCertDelegate", &MakeWWWHostObject<VemroWWWConnectionSelfSignedCertDelegate>,
     nullptr},
    {"VemroWWWRequestDefaultProvider", &MakeWWWHostObject<VemroWWWRequestDefaultProvider>, nullptr},
};

std::unique_ptr<host::HostObject> CreateWWWInstance(const char* name)
{
    RegisterWWWConnectionClasses();
    return host::CreateInstanceOfClass(name);
}
} // namespace

void RegisterWWWConnectionClasses() noexcept
{
    static std::once_flag registered;
    std::call_once(registered,
                   []
                   {
                       for (const host::ClassDescription& description : kWWWClasses)
                           host::RegisterClass(description);
                   });
}

void CreateWWWOperationQueues() noexcept
{
    static std::once_flag created;
    std::call_once(created,
                   []
                   {
                       const int processors = GetCPUCount() > 0 ? GetCPUCount() : 1;
                       // Made once and kept for the process: connections may still deliver at exit.
                       s_WebOperationQueue = new host::ConcurrentOperationQueue(
                           "com.vemro3d.WebOperationQueue", processors * 5);
                       s_FileOperationQueue =
                           new host::ConcurrentOperationQueue("com.vemro3d.FileOperationQueue", processors);
                   });
}

host::ConcurrentOperationQueue* GetWWWWebOperationQueue() noexcept
{
    return s_WebOperationQueue;
}

host::ConcurrentOperationQueue* GetWWWFileOperationQueue() noexcept
{
    return s_FileOperationQueue;
}

VemroWWWConnectionDelegate*
VemroWWWConnectionDelegate::newDelegateWithURL(const std::optional<host::URL>& url, void* udata)
{
    std::unique_ptr<host::HostObject> object = CreateWWWInstance("VemroWWWConnectionDelegate");
    auto* delegate = dynamic_cast<VemroWWWConnectionDelegate*>(object.get());
    if (delegate == nullptr)
    {
        host::AssertionHandler::Current().HandleFailure(
            "+[VemroWWWConnectionDelegate newDelegateWithURL:udata:]", kWWWConnectionUnit, __LINE__,
            "You MUST subclass VemroWWWConnectionDelegate");
        return nullptr;
    }
    object.release();
    delegate->initWithURL(url, udata);
    return delegate;
}

VemroWWWConnectionDelegate* VemroWWWConnectionDelegate::newDelegateWithCStringURL(const char* url,
                                                                                  void* udata)
{
    return newDelegateWithURL(url != nullptr ? host::URL::WithString(url) : std::nullopt, udata);
}

std::shared_ptr<host::URLRequest> VemroWWWConnectionDelegate::newRequestForHTTPMethod(
    const std::string& method, const std::optional<host::URL>& url, const host::HeaderFields* headers)
{
    std::unique_ptr<host::HostObject> object = CreateWWWInstance("VemroWWWRequestDefaultProvider");
    auto* provider = dynamic_cast<VemroWWWRequestProvider*>(object.get());
    if (provider == nullptr)
    {
        host::AssertionHandler::Current().HandleFailure(
            "+[VemroWWWConnectionDelegate newRequestForHTTPMethod:url:headers:]", kWWWConnectionUnit,
            __LINE__, "You MUST implement VemroWWWRequestProvider protocol");
        return nullptr;
    }
    return provider->allocRequestForHTTPMethod(method, url, headers);
}

std::shared_ptr<host::URLRequest> VemroWWWRequestDefaultProvider::allocRequestForHTTPMethod(
    const std::string& method, const std::optional<host::URL>& url, const host::HeaderFields* headers)
{
    auto request = std::make_shared<host::URLRequest>();
    request->url = url;
    request->httpMethod = method;
    if (headers != nullptr)
        request->headerFields = *headers;
    return request;
}

void VemroWWWConnectionDelegate::initWithURL(const std::optional<host::URL>& url, void* udata)
{
    m_RetryCount = 0;
    if (url && url->User())
        m_Url = extractUserPassFromUrl(*url);
    else
        m_Url = url;
    m_Udata = udata;
    if (url && strcasecmp(url->Scheme().c_str(), "http") == 0)
        host::SystemLog(
            "You are using download over http. Currently vemro adds NSAllowsArbitraryLoads to Info.plist "
            "to simplify transition, but it will be removed soon. Please consider updating to https.");
}

std::optional<host::URL> VemroWWWConnectionDelegate::extractUserPassFromUrl(const host::URL& url)
{
    m_User = url.User();
    m_Password = url.Password();
    std::string text = url.Scheme() + "://" + url.Host();
    if (!url.Port().empty())
        text += ":" + url.Port();
    text += url.Path();
    // The query is kept: a request loses its parameters otherwise.
    if (url.Query())
        text += "?" + *url.Query();
    if (url.Fragment())
        text += "#" + *url.Fragment();
    return host::URL::WithString(text);
}

void VemroWWWConnectionDelegate::Release() noexcept
{
    if (m_References.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

std::shared_ptr<host::URLRequest> VemroWWWConnectionDelegate::request() const
{
    std::lock_guard<std::mutex> lock(m_PropertyMutex);
    return m_Request;
}

void VemroWWWConnectionDelegate::setRequest(std::shared_ptr<host::URLRequest> request)
{
    std::lock_guard<std::mutex> lock(m_PropertyMutex);
    m_Request = std::move(request);
}

std::shared_ptr<host::URLConnection> VemroWWWConnectionDelegate::connection() const
{
    std::lock_guard<std::mutex> lock(m_PropertyMutex);
    return m_Connection;
}

void VemroWWWConnectionDelegate::setConnection(std::shared_ptr<host::URLConnection> connection)
{
    std::shared_ptr<host::URLConnection> previous;
    std::lock_guard<std::mutex> lock(m_PropertyMutex);
    previous = std::move(m_Connection);
    m_Connection = std::move(connection);
}

std::shared_ptr<WWWCondition> VemroWWWConnectionDelegate::condition() const
{
    std::lock_guard<std::mutex> lock(m_PropertyMutex);
    return m_Condition;
}

void VemroWWWConnectionDelegate::setCondition(std::shared_ptr<WWWCondition> condition)
{
    std::lock_guard<std::mutex> lock(m_PropertyMutex);
    m_Condition = std::move(condition);
}

void VemroWWWConnectionDelegate::startConnection()
{
    if (!m_ConnectionCancelled.load())
    {
        if (std::shared_ptr<host::URLConnection> running = connection())
            running->Start();
    }
    m_ConnectionStarted.store(true);
}

void VemroWWWConnectionDelegate::cancelConnection()
{
    if (m_ConnectionStarted.load())
    {
        if (std::shared_ptr<host::URLConnection> running = connection())
            running->Cancel();
    }
    m_ConnectionCancelled.store(true);
}

void VemroWWWConnectionDelegate::abort()
{
    WWWConnectionSignalFinished(this);
    cancelConnection();
}

void VemroWWWConnectionDelegate::cleanup()
{
    cancelConnection();
    {
        // The engine may free its transport once destroy returns: a call in progress ends first,
        // and none starts after.
        std::lock_guard<std::recursive_mutex> lock(m_UdataMutex);
        m_Udata = nullptr;
    }
    setCondition(nullptr);
    setConnection(nullptr);
    setRequest(nullptr);
}

void VemroWWWConnectionDelegate::handleResponse(const host::URLResponse& response)
{
    m_Status = 200;
    if (response.isHTTP)
    {
        m_Status = response.statusCode;
        const std::string statusText = host::URLResponse::LocalizedStringForStatusCode(m_Status);
        std::string header;
        header.reserve(1024);
        char line[64];
        std::snprintf(line, sizeof(line), "Status: HTTP/1.1 %d ", int(m_Status));
        header += line;
        header += statusText + "\n";
        for (const auto& [name, value] : response.allHeaderFields)
            header += name + ": " + value + "\n";
        m_ResponseHeader = std::move(header);
        const bool redirect = m_Status >= 300 && m_Status <= 399;
        m_EstimatedLength =
            response.expectedContentLength > 0 && !redirect ? uint64_t(response.expectedContentLength) : 0;
        m_DataRecievd = 0;
        if (m_Status >= 400)
            ForwardToTransport(
                [&](void* udata)
                { TransportiPhone::ReportError(udata, int32_t(m_Status), statusText.c_str()); });
    }
    ForwardToTransport(
        [&](void* udata)
        {
            TransportiPhone::ReceiveResponse(udata, int(m_Status), uint32_t(m_EstimatedLength),
                                             m_ResponseHeader ? m_ResponseHeader->c_str() : nullptr);
        });
}

bool VemroWWWConnectionDelegate::handleAuthenticationChallenge(host::URLConnection&,
                                                               host::URLAuthenticationChallenge&)
{
    return false;
}

std::shared_ptr<host::URLRequest>
VemroWWWConnectionDelegate::WillSendRequest(host::URLConnection&, const host::URLRequest& proposed,
                                            const host::URLResponse* redirectResponse)
{
    if (redirectResponse == nullptr || !manuallyHandleRedirect())
        return std::make_shared<host::URLRequest>(proposed);
    if (redirectResponse->isHTTP)
    {
        host::URLResponse response;
        response.url = redirectResponse->url;
        response.isHTTP = true;
        response.statusCode = redirectResponse->statusCode;
        response.allHeaderFields = redirectResponse->allHeaderFields;
        response.expectedContentLength = redirectResponse->expectedContentLength;
        const std::string target = proposed.url ? proposed.url->AbsoluteString() : std::string();
        bool replaced = false;
        for (auto& [name, value] : response.allHeaderFields)
        {
            if (name == "Location")
            {
                value = target;
                replaced = true;
            }
        }
        if (!replaced)
            response.allHeaderFields.emplace_back("Location", target);
        handleResponse(response);
    }
    else
        handleResponse(*redirectResponse);
    WWWConnectionSignalFinished(this);
    cancelConnection();
    return nullptr;
}

void VemroWWWConnectionDelegate::DidReceiveResponse(host::URLConnection&, const host::URLResponse& response)
{
    handleResponse(response);
}

void VemroWWWConnectionDelegate::DidReceiveData(host::URLConnection&, const uint8_t* bytes, size_t length)
{
    m_DataRecievd += length;
    ForwardToTransport(
        [&](void* udata)
        { TransportiPhone::ReceiveData(udata, bytes, uint32_t(length), uint32_t(m_EstimatedLength)); });
}

void VemroWWWConnectionDelegate::DidSendBodyData(host::URLConnection&, int64_t, int64_t totalBytesWritten,
                                                 int64_t totalBytesExpectedToWrite)
{
    ForwardToTransport(
        [&](void* udata)
        { TransportiPhone::ReportUploadProgress(udata, totalBytesWritten, totalBytesExpectedToWrite); });
}

void VemroWWWConnectionDelegate::WillSendRequestForAuthenticationChallenge(
    host::URLConnection& connection, host::URLAuthenticationChallenge& challenge)
{
    if (challenge.AuthenticationMethod() == host::kURLAuthenticationMethodServerTrust)
    {
        challenge.PerformDefaultHandling();
        return;
    }
    if (handleAuthenticationChallenge(connection, challenge))
        return;
    ++m_RetryCount;
    if (m_RetryCount <= 1 && m_User && m_Password && !m_User->empty() && !m_Password->empty())
    {
        challenge.UseCredential(host::URLCredential::WithUserPassword(*m_User, *m_Password));
        return;
    }
    challenge.Cancel();
}

void VemroWWWConnectionDelegate::DidFailWithError(host::URLConnection&, const host::URLError& error)
{
    ForwardToTransport(
        [&](void* udata)
        {
            TransportiPhone::ReportError(udata, int32_t(error.code), error.localizedDescription.c_str());
            TransportiPhone::FinishLoading(udata);
        });
    WWWConnectionSignalFinished(this);
}

void VemroWWWConnectionDelegate::DidFinishLoading(host::URLConnection&)
{
    ForwardToTransport([](void* udata) { TransportiPhone::FinishLoading(udata); });
    WWWConnectionSignalFinished(this);
}

bool VemroWWWConnectionSelfSignedCertDelegate::handleAuthenticationChallenge(
    host::URLConnection& connection, host::URLAuthenticationChallenge& challenge)
{
    if (challenge.AuthenticationMethod() == "NSURLAuthenticationMethodServerTrust")
    {
        challenge.UseCredential(host::URLCredential::ForTrust());
        return true;
    }
    return VemroWWWConnectionDelegate::handleAuthenticationChallenge(connection, challenge);
}

VemroWWWConnectionDelegate* WWWConnectionCreate(void* udata, const char* method,
                                                const host::HeaderFields* headers, const char* url)
{
    VemroWWWConnectionDelegate* delegate = VemroWWWConnectionDelegate::newDelegateWithCStringURL(url, udata);
    if (delegate == nullptr)
        return nullptr;
    delegate->setRequest(VemroWWWConnectionDelegate::newRequestForHTTPMethod(
        method != nullptr ? method : "GET", delegate->url(), headers));
    delegate->setCondition(std::make_shared<WWWCondition>());
    return delegate;
}

void WWWConnectionStart(VemroWWWConnectionDelegate* delegate, const void* body, uint32_t bodyLength,
                        bool blocking, uint64_t timeoutSeconds)
{
    if (delegate == nullptr)
        return;
    std::shared_ptr<host::URLRequest> request = delegate->request();
    if (request == nullptr)
    {
        // Aborted (or finished) before it started: nothing goes out.
        delegate->startConnection();
        return;
    }
    if (body != nullptr && bodyLength != 0)
    {
        const uint8_t* bytes = static_cast<const uint8_t*>(body);
        request->httpBody = std::vector<uint8_t>(bytes, bytes + bodyLength);
        char length[16];
        std::snprintf(length, sizeof(length), "%d", int(bodyLength));
        request->SetValueForHTTPHeaderField(length, "Content-Length");
    }
    request->timeoutInterval = double(timeoutSeconds);
    CreateWWWOperationQueues();
    const bool isFile = request->url && request->url->IsFileURL();
    host::ConcurrentOperationQueue* queue = isFile ? GetWWWFileOperationQueue() : GetWWWWebOperationQueue();
    // The delegate stays alive while the connection still has events to give it.
    delegate->Retain();
    std::shared_ptr<host::URLConnectionDelegate> connectionDelegate(
        delegate,
        [](host::URLConnectionDelegate* held) { static_cast<VemroWWWConnectionDelegate*>(held)->Release(); });
    std::shared_ptr<host::URLConnection> connection =
        host::URLConnection::Create(*request, connectionDelegate);
    connection->SetDelegateQueue(queue);
    delegate->setConnection(connection);
    // Set before the connection starts: a redirect that arrives at once must already be handled by
    // hand, or a blocking call would follow it.
    if (blocking)
        delegate->setManuallyHandleRedirect(true);
    delegate->startConnection();
    if (blocking)
        WWWConnectionWait(delegate);
}

bool WWWConnectionIsDone(VemroWWWConnectionDelegate* delegate)
{
    return delegate == nullptr || delegate->request() == nullptr;
}

void WWWConnectionWait(VemroWWWConnectionDelegate* delegate)
{
    if (delegate == nullptr)
        return;
    std::shared_ptr<WWWCondition> condition = delegate->condition();
    if (condition == nullptr)
        return;
    std::unique_lock<std::mutex> lock(condition->mutex);
    while (delegate->request() != nullptr)
        condition->condition.wait(lock);
}

void WWWConnectionAbort(VemroWWWConnectionDelegate* delegate)
{
    if (delegate == nullptr)
        return;
    delegate->cancelConnection();
    WWWConnectionSignalFinished(delegate);
}

void WWWConnectionDestroy(VemroWWWConnectionDelegate* delegate)
{
    if (delegate == nullptr)
        return;
    delegate->cleanup();
    delegate->Release();
}

void WWWConnectionSignalFinished(VemroWWWConnectionDelegate* delegate)
{
    std::shared_ptr<WWWCondition> condition = delegate->condition();
    delegate->setRequest(nullptr);
    delegate->setCondition(nullptr);
    if (condition != nullptr)
    {
        std::lock_guard<std::mutex> lock(condition->mutex);
        condition->condition.notify_all();
    }
}
