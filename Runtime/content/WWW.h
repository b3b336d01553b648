#pragma once
// The legacy download object: a download that starts when it is made, is polled from the main
// thread (done, progress, bytes, error) and can turn its body into an asset bundle while it
// arrives. iPhoneWWW sends one request through the web transport, which follows redirects itself;
// WWWCached asks the download cache first, downloads into the cache when the bundle is not there,
// and then loads the bundle from the cache.
//
// Threads: creation, polling, the cached state machine, the waits and the asset-bundle look-up run
// on the main thread. The transport's callback threads append to the download buffer, estimate the
// time left, feed the bundle stream and complete the buffer; the buffer's done flag is set after the
// last feed, and what the callbacks write is read on the main thread only once that flag is seen.
// The last reference may go on any thread except a transport callback (the buffer holds none).
#include <atomic>
#include <cstdint>
#include <map>

#include "Runtime/content/WebRequestHandlers.h"
#include "Runtime/content/WebRequestHeaders.h"
#include "Runtime/content/WebRequestTransport.h"
#include "Runtime/core/hash/Hash128.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/core/threads/Mutex.h"
#include "Runtime/core/utilities/ThreadSharedObject.h"
#include "Runtime/player/DelayedCallManager.h"

class AssetBundle;
class AssetBundleLoadFromCacheAsyncOperation;
class StreamedBundleDownload;
class iPhoneWWW;

enum WWWType : int32_t
{
    kWWWTypePlatform = 1,
    kWWWTypeCached = 2,
};

// The headers a script gives, names compared byte for byte.
typedef std::map<core::string, core::string> WWWHeaders;

class WWW : public ThreadSharedObject
{
public:
    static constexpr int32_t kDefaultThreadPriority = 2;

    // Null or a body the caller has already freed: none. Only the data of a finished download.
    virtual const uint8_t* GetData() = 0;
    virtual size_t GetSize() = 0;
    // Seconds left, estimated from the rate so far; 0 once done.
    virtual double GetETA() = 0;
    virtual void Cancel() = 0;
    virtual bool IsDone();
    virtual float GetProgress() = 0;
    virtual float GetUploadProgress() = 0;
    // Empty when there is none.
    virtual core::string GetError();
    void SetError(const core::string& error);
    virtual const core::string& GetUrl() const = 0;
    virtual core::string GetResponseHeaders() { return core::string(kMemWebRequest); }
    virtual bool IsDownloadDone() = 0;
    virtual void BlockUntilDone() = 0;
    virtual WWWType GetType() const = 0;
    StreamedBundleDownload* GetBundleStream() const noexcept
    {
        return m_BundleStream.load(std::memory_order_acquire);
    }
    bool IsCaching() const noexcept;
    int32_t GetThreadPriority() const noexcept { return m_ThreadPriority.load(std::memory_order_relaxed); }
    virtual void SetThreadPriority(int32_t priority);
    virtual bool Update() = 0;

    // The bundle the download produced: null until the data is all there (or when it was no
    // bundle); waits for the decoding to end first.
    AssetBundle* GetAssetBundle();
    // The stream's bundle, finishing its decoding on first call; null without a stream.
    AssetBundle* GetStreamAssetBundle();

    // A coroutine waits for the download: `continueCallback` runs for the behaviour with the
    // coroutine once the download is done, polled from the frame after this call on. The wait holds
    // a reference on the download; its clean-up releases it and then runs `cleanup` with the
    // coroutine. A wait cancelled before the download ended (the coroutine was stopped, or its
    // behaviour went away, or `isStopped` says so at a poll) cancels the download too.
    static void CallWhenDone(WWW* download, DelayedCallManager::DelayedCall continueCallback,
                             Object* behaviour, void* coroutine, DelayedCallManager::CleanupUserData cleanup,
                             bool (*isStopped)(void* coroutine) = nullptr);
    // The poll that CallWhenDone registers, for callers that cancel it by callback.
    static int WWWDelayedCallPoll(Object* behaviour, void* wait);

protected:
    WWW(bool cacheFlag, const Hash128& hash, uint32_t crc) noexcept;
    ~WWW() noexcept override;

    virtual AssetBundle* GetAssetBundleAfterWait() = 0;

    std::atomic<StreamedBundleDownload*> m_BundleStream{nullptr};
    bool m_StreamChecked = false;
    size_t m_FedBytes = 0;
    core::string m_Error;
    Mutex m_ErrorMutex;
    bool m_CacheFlag;
    Hash128 m_Hash;
    uint32_t m_Crc;
    std::atomic<int32_t> m_ThreadPriority{kDefaultThreadPriority};
};

// The body of an iPhoneWWW: a buffer that also estimates the time left and feeds the bundle stream.
class iPhoneWWWDownloadBuffer : public DownloadHandlerBuffer
{
public:
    explicit iPhoneWWWDownloadBuffer(iPhoneWWW& owner) noexcept : m_Owner(owner) {}

    size_t ReceiveData(const void* bytes, size_t length) override;
    void ReceiveContentLength(uint64_t length) override;
    void CompleteContent() override;

private:
    iPhoneWWW& m_Owner;
};

class iPhoneWWWUploadHandler : public UploadHandlerRaw
{
public:
    iPhoneWWWUploadHandler(iPhoneWWW& owner, const void* data, size_t size) noexcept
        : UploadHandlerRaw(data, size), m_Owner(owner), m_Size(size)
    {
    }
    void OnBytesSent(uint64_t total) override;

private:
    iPhoneWWW& m_Owner;
    size_t m_Size;
};

class iPhoneWWW : public WWW
{
public:
    // Starts the download at once. `postLength` of 0 or less sends no body (GET).
    iPhoneWWW(const core::string& url, const void* postData, int64_t postLength, const WWWHeaders& headers,
              bool cacheFlag, const Hash128& hash, uint32_t crc) noexcept;
    ~iPhoneWWW() noexcept override;

    const uint8_t* GetData() override;
    size_t GetSize() override;
    double GetETA() override;
    void Cancel() override;
    bool IsDone() override;
    float GetProgress() override;
    float GetUploadProgress() override;
    core::string GetError() override;
    const core::string& GetUrl() const override { return m_Record.text; }
    core::string GetResponseHeaders() override;
    bool IsDownloadDone() override;
    void BlockUntilDone() override;
    WWWType GetType() const override { return kWWWTypePlatform; }
    bool Update() override;
    size_t GetCapacity();
    // The headers the request went out with.
    const HeaderHelper& GetRequestHeaders() const noexcept { return m_RequestHeaders; }

    // On the transport's callback thread, after every chunk and once more at the end.
    void FeedStream(bool final);

protected:
    AssetBundle* GetAssetBundleAfterWait() override { return GetStreamAssetBundle(); }

private:
    friend class iPhoneWWWDownloadBuffer;
    friend class iPhoneWWWUploadHandler;
    void UpdateETA();

    ResponseRecord m_Record;
    iPhoneWWWUploadHandler* m_Upload = nullptr;
    iPhoneWWWDownloadBuffer* m_Buffer = nullptr;
    WebRequestTransport m_Transport;
    HeaderHelper m_RequestHeaders;
    double m_StartTime = 0.0;
    std::atomic<double> m_ETA{0.0};
    std::atomic<float> m_UploadProgress{0.0f};
    std::atomic<bool> m_ResponseStarted{false};
    std::atomic<bool> m_Aborted{false};
};

// Adds the engine's version header to http and https downloads and starts one. One reference, the
// caller's.
iPhoneWWW* CreatePlatformWWW(const core::string& url, const void* postData, int64_t postLength,
                             const WWWHeaders& headers, bool cacheFlag, const Hash128& hash, uint32_t crc);

class WWWCached : public WWW
{
public:
    // Looks in the download cache when it is ready, else downloads at once.
    WWWCached(const core::string& url, const Hash128& hash, uint32_t crc) noexcept;
    ~WWWCached() noexcept override;

    const uint8_t* GetData() override;
    size_t GetSize() override;
    double GetETA() override;
    void Cancel() override;
    float GetProgress() override;
    float GetUploadProgress() override { return 0.0f; }
    core::string GetError() override;
    const core::string& GetUrl() const override { return m_Url; }
    bool IsDownloadDone() override;
    void BlockUntilDone() override;
    WWWType GetType() const override { return kWWWTypeCached; }
    void SetThreadPriority(int32_t priority) override;
    bool Update() override;

protected:
    AssetBundle* GetAssetBundleAfterWait() override;

private:
    void StartDownload(bool cacheFlag);
    void StartCacheLoad();
    void ReleaseCacheOperation();
    AssetBundle* GetCacheOperationBundle() const;

    core::string m_Url;
    bool m_LoadingFromCache = false;
    bool m_Done = false;
    bool m_BundleTaken = false;
    iPhoneWWW* m_Download = nullptr;
    AssetBundleLoadFromCacheAsyncOperation* m_CacheOperation = nullptr;
};
