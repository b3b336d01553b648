#include "Runtime/content/WebRequest.h"

#include <chrono>
#include <cstring>
#include <thread>

#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingStringConversion.h"
#include "Runtime/content/UriReference.h"
#include "Runtime/core/jobs/BackgroundJobQueue.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/strings/StringUtility.h"
#include "Runtime/player/ModuleCallbacks.h"

struct WebRequestRegistry
{
    std::mutex mutex;
    VemroWebRequest* head = nullptr;
    std::atomic<bool> initialized{false};

    void Add(VemroWebRequest* request)
    {
        std::lock_guard<std::mutex> lock(mutex);
        request->m_RegistryNext = head;
        if (head != nullptr)
            head->m_RegistryPrev = request;
        head = request;
    }
    void Remove(VemroWebRequest* request)
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (request->m_RegistryPrev != nullptr)
            request->m_RegistryPrev->m_RegistryNext = request->m_RegistryNext;
        else if (head == request)
            head = request->m_RegistryNext;
        if (request->m_RegistryNext != nullptr)
            request->m_RegistryNext->m_RegistryPrev = request->m_RegistryPrev;
        request->m_RegistryPrev = request->m_RegistryNext = nullptr;
    }
    static void AbortSending()
    {
        WebRequestRegistry& registry = Get();
        std::lock_guard<std::mutex> lock(registry.mutex);
        for (VemroWebRequest* r = registry.head; r != nullptr; r = r->m_RegistryNext)
            if (r->GetState() == kWebRequestSending)
                r->Abort();
    }
    static WebRequestRegistry& Get()
    {
        static WebRequestRegistry registry;
        return registry;
    }
};

namespace
{
bool WebRequestHasHttpScheme(const core::string& url)
{
    auto startsWith = [&url](const char* prefix)
    {
        const size_t n = std::strlen(prefix);
        if (url.size() < n)
            return false;
        for (size_t i = 0; i < n; ++i)
        {
            char c = url[i];
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
            if (c != prefix[i])
                return false;
        }
        return true;
    };
    return startsWith("http://") || startsWith("https://");
}

// The absolute URL a "Location" names: the managed API's resolver when scripting runs and has one,
// else the same resolution done natively. Main thread (the managed call needs it).
core::string ResolveRedirectTarget(const core::string& url, const core::string& location)
{
    CoreScriptingClasses* scripting = TryGetCoreScriptingClasses();
    if (scripting == nullptr || scripting->redirectTo.IsNull())
        return ResolveUriReference(url, location);
    ScriptingInvocation invocation(scripting->redirectTo);
    invocation.AddString(url.c_str());
    invocation.AddString(location.c_str());
    invocation.logException = false;
    MorlatException* exception = nullptr;
    System::String* resolved = invocation.InvokeString(&exception);
    if (exception != nullptr)
    {
        LogManagedException(exception, 0, "VemroWebRequest redirect failed: ");
        return core::string(kMemWebRequest);
    }
    return resolved != nullptr ? ScriptingStringToCoreString(resolved) : core::string(kMemWebRequest);
}
} // namespace

void InitializeWebRequestSystem() noexcept
{
    WebRequestRegistry::Get().initialized.store(true);
}

void ShutdownWebRequestSystem() noexcept
{
    WebRequestRegistry::AbortSending();
    WebRequestRegistry::Get().initialized.store(false);
}

void RegisterWebRequestModuleCallbacks(ModuleCallbacks& callbacks) noexcept
{
    callbacks.initialize.Register(InitializeWebRequestSystem);
    callbacks.cleanup.Register(ShutdownWebRequestSystem);
}

const char* GetWebRequestEngineVersion() noexcept
{
    return "1.0.0f1";
}

VemroWebRequest* VemroWebRequest::Create()
{
    if (!WebRequestRegistry::Get().initialized.load())
    {
        ErrorString("Cannot create web request without initializing the system");
        return nullptr;
    }
    return new VemroWebRequest();
}

VemroWebRequest::VemroWebRequest() : m_RequestHeaders(), m_Responses()
{
    SetRedirectLimit(32);
    WebRequestRegistry::Get().Add(this);
}

VemroWebRequest::~VemroWebRequest()
{
    WebRequestRegistry::Get().Remove(this);
    if (m_Download != nullptr)
        m_Download->Release();
    if (m_Upload != nullptr)
        m_Upload->Release();
    m_Transport.Close();
}

VemroWebRequestAsyncOperation::VemroWebRequestAsyncOperation(VemroWebRequest* request) noexcept
    : AsyncOperation(kMemWebRequest), m_Request(request)
{
    m_Request->Retain();
}

VemroWebRequestAsyncOperation::~VemroWebRequestAsyncOperation() noexcept
{
    m_Request->Release();
}

float VemroWebRequestAsyncOperation::GetProgress() const noexcept
{
    if (m_Request->IsDone())
        return 1.0f;
    const int handlers = (m_Request->GetUploadHandler() != nullptr ? 1 : 0) +
                         (m_Request->GetDownloadHandler() != nullptr ? 1 : 0);
    if (handlers == 0)
        return 0.0f;
    const float progress = (m_Request->GetUploadProgress() + m_Request->GetDownloadProgress()) / handlers;
    return progress < 0.0f ? 0.0f : (progress > 1.0f ? 1.0f : progress);
}

void VemroWebRequest::Release()
{
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    m_Transport.Abort();
    if (m_Download != nullptr)
        m_Download->OnAbort();
    delete this;
}

WebError VemroWebRequest::SetRequestHeader(const core::string& name, const core::string& value, bool replace)
{
    if (GetState() != kWebRequestCreated)
        return kWebErrorCannotModifyRequest;
    return m_RequestHeaders.SetHeader(name, value, replace);
}

WebError VemroWebRequest::SetUploadHandler(UploadHandler* handler)
{
    if (GetState() != kWebRequestCreated)
        return kWebErrorCannotModifyRequest;
    if (handler != nullptr)
        handler->Retain();
    if (m_Upload != nullptr)
        m_Upload->Release();
    m_Upload = handler;
    return kWebErrorOK;
}

WebError VemroWebRequest::SetDownloadHandler(DownloadHandler* handler)
{
    if (GetState() != kWebRequestCreated)
        return kWebErrorCannotModifyRequest;
    if (handler != nullptr)
        handler->Retain();
    if (m_Download != nullptr)
        m_Download->Release();
    m_Download = handler;
    return kWebErrorOK;
}

WebError VemroWebRequest::SetRedirectLimit(int32_t limit)
{
    if (limit > kMaxRedirectLimit || static_cast<uint32_t>(limit) < m_RedirectCount)
        return kWebErrorRedirectLimitInvalid;
    m_RedirectLimit = limit < 0 ? -1 : limit;
    return kWebErrorOK;
}

void VemroWebRequest::SetAsyncOperation(VemroWebRequestAsyncOperation* operation)
{
    if (operation != nullptr)
        operation->AddRef();
    if (m_Operation != nullptr)
        m_Operation->Release();
    m_Operation = operation;
}

WebError VemroWebRequest::Begin()
{
    // Sent from here on: the stages read the settings on a worker, and a second Begin must not
    // schedule them again before the first hop starts.
    int32_t created = kWebRequestCreated;
    if (!m_State.compare_exchange_strong(created, kWebRequestSending, std::memory_order_acq_rel))
        return kWebErrorAlreadySent;
    {
        std::lock_guard<std::mutex> lock(m_StageMutex);
        m_Stages.push_back(kStageFinish);
        m_Stages.push_back(kStageSend);
        m_Stages.push_back(kStagePrepare);
    }
    Retain(); // the stages' reference
    ScheduleStages();
    return kWebErrorOK;
}

void VemroWebRequest::Abort()
{
    m_AbortRequested.store(true);
    // The worker may be between its check of the flag above and the next hop's start.
    m_Transport.Cancel();
    if (m_Download != nullptr)
        m_Download->OnAbort();
}

float VemroWebRequest::GetDownloadProgress() const
{
    if (IsDone())
        return 1.0f;
    return m_Download != nullptr ? m_Download->GetProgress() : 0.0f;
}

uint64_t VemroWebRequest::GetDownloadedBytes() const
{
    return m_Download != nullptr ? m_Download->GetBytesReceived() : 0;
}

float VemroWebRequest::GetUploadProgress() const
{
    if (IsDone())
        return 1.0f;
    return m_Upload != nullptr ? m_Upload->GetProgress() : 0.0f;
}

uint64_t VemroWebRequest::GetUploadedBytes() const
{
    return m_Upload != nullptr ? m_Upload->GetPosition() : 0;
}

void VemroWebRequest::ScheduleStages()
{
    m_Fence = GetBackgroundJobQueue()->ScheduleJob(RunStagesJob, this);
}

void VemroWebRequest::RunStagesJob(void* request)
{
    static_cast<VemroWebRequest*>(request)->RunStages();
}

void VemroWebRequest::RunStages()
{
    {
        std::lock_guard<std::mutex> lock(m_StageMutex);
        while (!m_Stages.empty())
        {
            const Stage stage = m_Stages.back();
            m_Stages.pop_back();
            switch (stage)
            {
            case kStageMarker:
                return; // a main-thread callback schedules the rest
            case kStagePrepare:
                PrepareStage();
                break;
            case kStageSend:
                SendStage();
                break;
            case kStageRedirectMethod:
                RedirectMethodStage();
                break;
            case kStageFinish:
                FinishStage();
                break;
            case kStageComplete:
                CompleteStage();
                break;
            }
        }
    }
    Release();
}

void VemroWebRequest::PrepareStage()
{
    if (m_Upload != nullptr)
    {
        m_Upload->Reset();
        if (!m_RequestHeaders.Has("Content-Type"))
        {
            const core::string& type = m_Upload->GetContentType();
            m_RequestHeaders.SetUnvalidated(
                "Content-Type", type.size() != 0 ? type : core::string("application/octet-stream"), true);
        }
    }
    m_RequestHeaders.SetUnvalidated("X-Vemro-Version", GetWebRequestEngineVersion(), true);
    if (m_Download != nullptr)
    {
        const WebError start = m_Download->OnStart();
        m_Result.store(start);
        if (start != kWebErrorOK)
            return;
    }
    m_Result.store(m_Transport.GetCode());
}

void VemroWebRequest::SendStage()
{
    const ResponseRecord* last = m_Responses.GetLastResponse();
    if (GetResult() != kWebErrorOK || (last != nullptr && last->status.IsFinal()))
        return;
    bool sendBody = true;
    if (m_Upload != nullptr)
    {
        m_Upload->Reset();
        sendBody = last == nullptr || !last->status.IsRedirect() || last->status.GetStatusCode() == 307;
    }
    // The previous hop's connection is over; its record may move once it is closed.
    m_Transport.Close();
    if (m_AbortRequested.load())
    {
        m_Result.store(kWebErrorAborted);
        return;
    }
    ResponseRecord& record = m_Responses.AddResponse();
    m_State.store(kWebRequestSending, std::memory_order_release);
    const WebError started =
        m_Transport.Start(m_Url, m_TimeoutMs, m_Method, m_CustomMethod, &m_RequestHeaders,
                          sendBody ? m_Upload : nullptr, m_Download, &record, true);
    m_Result.store(started);
    if (started >= kWebErrorUnknown)
        return;
    if (!record.status.IsRedirect())
    {
        m_Result.store(m_Transport.Wait());
        return;
    }
    ++m_RedirectCount;
    if (m_RedirectLimit >= 0 && m_RedirectCount > static_cast<uint32_t>(m_RedirectLimit))
    {
        m_Result.store(kWebErrorTooManyRedirects);
        return;
    }
    if (!record.headers.Has("Location"))
    {
        m_Result.store(kWebErrorInvalidRedirect);
        return;
    }
    m_Stages.push_back(kStageSend);
    m_Stages.push_back(kStageRedirectMethod);
    m_Stages.push_back(kStageMarker);
    GetBackgroundJobQueue()->ScheduleMainThreadJob(RedirectOnMainThread, this);
}

void VemroWebRequest::RedirectOnMainThread(void* request)
{
    VemroWebRequest* self = static_cast<VemroWebRequest*>(request);
    self->ResolveRedirect();
    self->ScheduleStages();
}

void VemroWebRequest::ResolveRedirect()
{
    const ResponseRecord* last = m_Responses.GetLastResponse();
    const core::string* location = last != nullptr ? last->headers.Get("Location") : nullptr;
    core::string target(kMemWebRequest);
    if (location != nullptr)
        target = ResolveRedirectTarget(m_Url, *location);
    // Only web addresses are followed: a server must not point a request at a local file.
    if (!WebRequestHasHttpScheme(target))
    {
        m_RedirectRefused.store(true);
        target.clear();
    }
    m_Url = target;
}

void VemroWebRequest::RedirectMethodStage()
{
    const ResponseRecord* last = m_Responses.GetLastResponse();
    const int64_t status = last != nullptr ? last->status.GetStatusCode() : 0;
    if (status == 302 || status == 303)
    {
        m_Method = kWebRequestMethodGet;
        if (m_Download == nullptr)
            WarningString(
                FormatString("Redirect to %s expects a GET, but DownloadHandler is not set", m_Url.c_str())
                    .c_str());
    }
    m_Result.store(m_Transport.Wait());
    if (m_RedirectRefused.load())
        m_Result.store(kWebErrorUnsupportedProtocol);
}

void VemroWebRequest::FinishStage()
{
    const WebError result = GetResult();
    if (result == kWebErrorOK || result == kWebErrorOKCached)
        m_Transport.WaitAndStop();
    m_Transport.Close();
    if (m_Download != nullptr)
    {
        while (m_Download->IsBusy())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (GetResult() >= kWebErrorUnknown)
            m_Download->OnAbort();
        else
        {
            m_Download->OnCompleteContentHook();
            if (m_Download->CompletesOnMainThread())
            {
                m_Stages.push_back(kStageComplete);
                m_Stages.push_back(kStageMarker);
                GetBackgroundJobQueue()->ScheduleMainThreadJob(CompleteContentOnMainThread, this);
                return;
            }
            m_Download->CompleteContent();
        }
    }
    CompleteStage();
}

void VemroWebRequest::CompleteContentOnMainThread(void* request)
{
    VemroWebRequest* self = static_cast<VemroWebRequest*>(request);
    self->m_Download->CompleteContent();
    self->ScheduleStages();
}

void VemroWebRequest::CompleteStage()
{
    WebError result = GetResult();
    if (m_Download != nullptr && (result == kWebErrorOK || result == kWebErrorOKCached))
    {
        result = m_Download->GetResultCode() != kWebErrorOK ? m_Download->GetResultCode() : result;
        m_Result.store(result);
    }
    m_State.store(result == kWebErrorOK || result == kWebErrorOKCached ? kWebRequestDone : kWebRequestFailed,
                  std::memory_order_release);
    if (m_Operation != nullptr)
    {
        // The slot's reference travels with the callback, which releases it.
        GetBackgroundJobQueue()->ScheduleMainThreadJob(CompleteOperationOnMainThread, m_Operation);
        m_Operation = nullptr;
    }
}

void VemroWebRequest::CompleteOperationOnMainThread(void* operation)
{
    VemroWebRequestAsyncOperation* self = static_cast<VemroWebRequestAsyncOperation*>(operation);
    self->InvokeFinishedCallback();
    self->Release();
}
