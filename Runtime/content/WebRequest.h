#pragma once
// The engine side of a script's HTTP request. Configured on the main thread while in state 1, then
// sent by a stack of stages that a background job runs: prepare, then one transmission per hop of
// a redirect chain, then finish. A worker stays blocked inside the transport for each hop.
//
// States: 1 created (configurable), 2 sending, 3 done, 4 failed.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "Runtime/content/WebRequestHandlers.h"
#include "Runtime/content/WebRequestHeaders.h"
#include "Runtime/content/WebRequestTransport.h"
#include "Runtime/core/jobs/JobQueue.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/player/AsyncOperation.h"

enum WebRequestState : int32_t
{
    kWebRequestCreated = 1,
    kWebRequestSending = 2,
    kWebRequestDone = 3,
    kWebRequestFailed = 4,
};

// Sets up the request system once (requests cannot be created before) and tears it down, aborting
// every request still sending.
void InitializeWebRequestSystem() noexcept;
void ShutdownWebRequestSystem() noexcept;
struct ModuleCallbacks;
// Puts the system's set-up and tear-down into the engine's module lists.
void RegisterWebRequestModuleCallbacks(ModuleCallbacks& callbacks) noexcept;
// The engine version every request sends in "X-Vemro-Version".
const char* GetWebRequestEngineVersion() noexcept;

class VemroWebRequestAsyncOperation;

class VemroWebRequest
{
public:
    static constexpr int32_t kMaxRedirectLimit = 128;

    // Null, after the error, when the system is not initialised.
    static VemroWebRequest* Create();

    void Retain() noexcept { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    void Release();

    void SetUrl(const core::string& url) { m_Url = url; }
    const core::string& GetUrl() const { return m_Url; }
    void SetMethod(int32_t method)
    {
        m_Method = method;
        m_CustomMethod.clear();
    }
    void SetCustomMethod(const core::string& method)
    {
        m_CustomMethod = method;
        m_Method = kWebRequestMethodCustom;
    }
    int32_t GetMethod() const { return m_Method; }
    WebError SetRequestHeader(const core::string& name, const core::string& value, bool replace);
    const HeaderHelper& GetRequestHeaders() const { return m_RequestHeaders; }
    WebError SetUploadHandler(UploadHandler* handler);
    WebError SetDownloadHandler(DownloadHandler* handler);
    UploadHandler* GetUploadHandler() const { return m_Upload; }
    DownloadHandler* GetDownloadHandler() const { return m_Download; }
    WebError SetRedirectLimit(int32_t limit);
    int32_t GetRedirectLimit() const { return m_RedirectLimit; }

    // The operation that reports completion on the main thread; the request keeps a reference
    // until then. Set before Begin.
    void SetAsyncOperation(VemroWebRequestAsyncOperation* operation);
    WebError Begin();
    void Abort();

    int32_t GetState() const { return m_State.load(std::memory_order_acquire); }
    bool IsDone() const { return GetState() == kWebRequestDone || GetState() == kWebRequestFailed; }
    bool IsError() const { return GetState() == kWebRequestFailed; }
    WebError GetResult() const { return m_Result.load(std::memory_order_acquire); }
    // The result's text once failed, else null.
    const char* GetError() const { return IsError() ? GetWebErrorString(GetResult()) : nullptr; }
    // The responses, one per hop; read only once the request is done.
    const ResponseHelper& GetResponses() const { return m_Responses; }
    const core::string& GetTransportErrorText() const { return m_Transport.GetErrorText(); }

    float GetDownloadProgress() const;
    uint64_t GetDownloadedBytes() const;
    float GetUploadProgress() const;
    uint64_t GetUploadedBytes() const;

private:
    enum Stage : uint8_t
    {
        kStageMarker, // the stages continue from a main-thread callback
        kStagePrepare,
        kStageSend,
        kStageRedirectMethod,
        kStageFinish,
        kStageComplete,
    };

    VemroWebRequest();
    ~VemroWebRequest();

    static void RunStagesJob(void* request);
    static void CompleteContentOnMainThread(void* request);
    static void RedirectOnMainThread(void* request);
    static void CompleteOperationOnMainThread(void* operation);
    void ScheduleStages();
    void RunStages();
    void PrepareStage();
    void SendStage();
    void RedirectMethodStage();
    void FinishStage();
    void CompleteStage();
    void ResolveRedirect();

    std::atomic<int32_t> m_RefCount{1};
    WebRequestTransport m_Transport;
    int32_t m_RedirectLimit = 32;
    uint32_t m_RedirectCount = 0;
    HeaderHelper m_RequestHeaders;
    ResponseHelper m_Responses;
    DownloadHandler* m_Download = nullptr;
    UploadHandler* m_Upload = nullptr;
    core::string m_Url{kMemWebRequest};
    int32_t m_Method = kWebRequestMethodGet;
    core::string m_CustomMethod{kMemWebRequest};
    std::atomic<WebError> m_Result{kWebErrorOK};
    std::atomic<int32_t> m_State{kWebRequestCreated};
    std::vector<Stage> m_Stages;
    std::mutex m_StageMutex;
    VemroWebRequestAsyncOperation* m_Operation = nullptr;
    JobFence m_Fence;
    uint64_t m_TimeoutMs = 0;
    std::atomic<bool> m_RedirectRefused{false};
    // Set by Abort: between two hops the transport holds no connection to remember it.
    std::atomic<bool> m_AbortRequested{false};

    friend struct WebRequestRegistry;
    VemroWebRequest* m_RegistryPrev = nullptr;
    VemroWebRequest* m_RegistryNext = nullptr;
};

class VemroWebRequestAsyncOperation : public AsyncOperation
{
public:
    // Allocate with VEMRO_NEW under "WebRequest": the last release frees it under that label.
    explicit VemroWebRequestAsyncOperation(VemroWebRequest* request) noexcept;
    ~VemroWebRequestAsyncOperation() noexcept override;

    bool IsDone() const noexcept override { return m_Request->IsDone(); }
    // The mean of the handlers' progress; 1 once done.
    float GetProgress() const noexcept override;
    VemroWebRequest* GetRequest() const noexcept { return m_Request; }

private:
    VemroWebRequest* m_Request;
};
