#include "Runtime/content/WWW.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "Runtime/Mono/Coroutine.h"
#include "Runtime/content/ArchiveStorageFormat.h"
#include "Runtime/content/AssetBundle.h"
#include "Runtime/content/AssetBundleLoadOperations.h"
#include "Runtime/content/AssetBundleManager.h"
#include "Runtime/content/CachingManager.h"
#include "Runtime/content/PreloadManager.h"
#include "Runtime/content/WebRequest.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/strings/StringUtility.h"
#include "Runtime/core/utilities/RuntimeInitializeAndCleanup.h"
#include "Runtime/objects/Object.h"
#include "Runtime/platform/PlayerCoreServices.h"
#include "Runtime/platform/StreamedBundleDownload.h"
#include "Runtime/player/TimeSinceStartup.h"

namespace
{
// "VemroArchive" and its terminator: the longest signature the stream check must see whole.
constexpr size_t kWWWSignatureBytes = sizeof(kArchiveSignatureArchive);

bool WWWBeginsWithHttp(const core::string& url) noexcept
{
    return url.size() >= 4 && std::strncmp(url.c_str(), "http", 4) == 0;
}

void WWWSleepMilliseconds(unsigned milliseconds) noexcept
{
    usleep(milliseconds * 1000u);
}

struct WWWCoroutineWait
{
    WWW* download;
    DelayedCallManager::DelayedCall continueCallback;
    void* coroutine;
    DelayedCallManager::CleanupUserData cleanup;
    bool (*isStopped)(void* coroutine);
    bool continued;
};

int IsThisWWWWait(void* callUserData, void* wait)
{
    return callUserData == wait ? 1 : 0;
}

void CleanupWWWWait(void* userData)
{
    WWWCoroutineWait* wait = static_cast<WWWCoroutineWait*>(userData);
    // Nobody waits for the body any more: a download still running is given up.
    if (!wait->continued && !wait->download->IsDone())
        wait->download->Cancel();
    wait->download->Release();
    if (wait->cleanup != nullptr)
        wait->cleanup(wait->coroutine);
    VEMRO_DELETE(wait, kMemWebRequest);
}
void InstallCoroutineDownloadWait(void*)
{
    SetCoroutineDownloadWait(&WWW::CallWhenDone);
}

void RemoveCoroutineDownloadWait(void*)
{
    SetCoroutineDownloadWait(nullptr);
}

// Coroutines reach downloads through the scripting bridge, which sits below this module.
RuntimeInitializeAndCleanup gCoroutineDownloadWait(&InstallCoroutineDownloadWait,
                                                   &RemoveCoroutineDownloadWait);
} // namespace

// ---------------------------------------------------------------------------------------------
// WWW

WWW::WWW(bool cacheFlag, const Hash128& hash, uint32_t crc) noexcept
    : ThreadSharedObject(kMemWebRequest), m_Error(kMemWebRequest), m_CacheFlag(cacheFlag), m_Hash(hash),
      m_Crc(crc)
{
}

WWW::~WWW() noexcept
{
    if (StreamedBundleDownload* stream = m_BundleStream.exchange(nullptr))
    {
        stream->Abandon();
        stream->Release();
    }
}

bool WWW::IsDone()
{
    if (StreamedBundleDownload* stream = GetBundleStream())
        return stream->IsDone();
    return Update();
}

core::string WWW::GetError()
{
    MutexAutoLock lock(m_ErrorMutex);
    StreamedBundleDownload* stream = GetBundleStream();
    if (m_Error.empty() && stream != nullptr && stream->IsFailed())
        m_Error = stream->GetError() + " URL: " + GetUrl();
    return m_Error;
}

void WWW::SetError(const core::string& error)
{
    MutexAutoLock lock(m_ErrorMutex);
    m_Error = error;
}

bool WWW::IsCaching() const noexcept
{
    // A stream is made with the download's own cache flag, so the flag answers for both.
    return m_CacheFlag;
}

void WWW::SetThreadPriority(int32_t priority)
{
    // A stream that already exists keeps its priority: its decoder is being fed on the connection's
    // thread and is not safe to touch from here.
    m_ThreadPriority.store(priority, std::memory_order_relaxed);
}

AssetBundle* WWW::GetStreamAssetBundle()
{
    StreamedBundleDownload* stream = GetBundleStream();
    if (stream == nullptr)
        return nullptr;
    return GetAssetBundleFromInstanceID(stream->GetAssetBundle());
}

AssetBundle* WWW::GetAssetBundle()
{
    if (!IsDownloadDone())
        return nullptr;
    BlockUntilDone();
    return GetAssetBundleAfterWait();
}

void WWW::CallWhenDone(WWW* download, DelayedCallManager::DelayedCall continueCallback, Object* behaviour,
                       void* coroutine, DelayedCallManager::CleanupUserData cleanup,
                       bool (*isStopped)(void* coroutine))
{
    download->AddRef();
    WWWCoroutineWait* wait = VEMRO_NEW(WWWCoroutineWait, kMemWebRequest)();
    wait->download = download;
    wait->continueCallback = continueCallback;
    wait->coroutine = coroutine;
    wait->cleanup = cleanup;
    wait->isStopped = isStopped;
    wait->continued = false;
    GetDelayedCallManager().CallDelayed(
        &WWW::WWWDelayedCallPoll, behaviour != nullptr ? behaviour->GetInstanceID() : 0, 0.0f, wait, -1.0f,
        &CleanupWWWWait, DelayedCallManager::kRunDynamicFrameRate | DelayedCallManager::kWaitForNextFrame);
}

int WWW::WWWDelayedCallPoll(Object* behaviour, void* userData)
{
    WWWCoroutineWait* wait = static_cast<WWWCoroutineWait*>(userData);
    const int32_t target = behaviour != nullptr ? behaviour->GetInstanceID() : 0;
    if (wait->isStopped != nullptr && wait->isStopped(wait->coroutine))
    {
        // Nobody will continue: the clean-up gives the download up.
        GetDelayedCallManager().CancelCallDelayed(target, &WWW::WWWDelayedCallPoll, &IsThisWWWWait, wait);
        return 0;
    }
    if (!wait->download->IsDone())
        return 0;
    wait->continued = true;
    if (behaviour != nullptr && wait->continueCallback != nullptr)
        wait->continueCallback(behaviour, wait->coroutine);
    GetDelayedCallManager().CancelCallDelayed(target, &WWW::WWWDelayedCallPoll, &IsThisWWWWait, wait);
    return 0;
}

// ---------------------------------------------------------------------------------------------
// iPhoneWWW's handlers

size_t iPhoneWWWDownloadBuffer::ReceiveData(const void* bytes, size_t length)
{
    m_Owner.m_ResponseStarted.store(true, std::memory_order_release);
    const size_t taken = DownloadHandlerBuffer::ReceiveData(bytes, length);
    m_Owner.UpdateETA();
    m_Owner.FeedStream(false);
    return taken;
}

void iPhoneWWWDownloadBuffer::ReceiveContentLength(uint64_t length)
{
    if (length == 0)
    {
        StreamedBundleDownload* stream = m_Owner.GetBundleStream();
        length = stream != nullptr ? stream->GetBytesReceived() : 0;
    }
    DownloadHandlerBuffer::ReceiveContentLength(length);
}

void iPhoneWWWDownloadBuffer::CompleteContent()
{
    // No reference is taken on the owner here: its destruction closes the transport, which waits
    // for this callback to return, and a last release on this thread would free the transport
    // that is still inside its callback.
    m_Owner.FeedStream(true);
    DownloadHandlerBuffer::CompleteContent();
}

void iPhoneWWWUploadHandler::OnBytesSent(uint64_t total)
{
    if (m_Size > 0)
        m_Owner.m_UploadProgress.store(
            std::min(1.0f, static_cast<float>(static_cast<double>(total) / static_cast<double>(m_Size))),
            std::memory_order_relaxed);
}

// ---------------------------------------------------------------------------------------------
// iPhoneWWW

iPhoneWWW::iPhoneWWW(const core::string& url, const void* postData, int64_t postLength,
                     const WWWHeaders& headers, bool cacheFlag, const Hash128& hash, uint32_t crc) noexcept
    : WWW(cacheFlag, hash, crc)
{
    m_StartTime = GetTimeSinceStartup();
    if (postData != nullptr && postLength > 0)
        m_Upload = new iPhoneWWWUploadHandler(*this, postData, static_cast<size_t>(postLength));
    m_Record.text = url;
    // In byte order, so that of two names differing only in case the first one wins.
    for (const auto& [name, value] : headers)
    {
        if (!m_RequestHeaders.Has(name))
            m_RequestHeaders.SetUnvalidated(name, value, true);
    }
    m_Buffer = new iPhoneWWWDownloadBuffer(*this);
    m_Transport.Start(url, WebRequestTransport::kNoTimeout,
                      m_Upload != nullptr ? kWebRequestMethodPost : kWebRequestMethodGet, core::string(),
                      &m_RequestHeaders, m_Upload, m_Buffer, &m_Record, false);
}

iPhoneWWW::~iPhoneWWW() noexcept
{
    // Closing waits for a callback in progress, so the handlers are released only after it.
    m_Transport.WaitAndStop();
    m_Transport.Close();
    if (m_Upload != nullptr)
        m_Upload->Release();
    m_Buffer->Release();
}

iPhoneWWW* CreatePlatformWWW(const core::string& url, const void* postData, int64_t postLength,
                             const WWWHeaders& headers, bool cacheFlag, const Hash128& hash, uint32_t crc)
{
    WWWHeaders sent(headers);
    // A script's headers follow the same rules as a web request's: a name or value that could
    // write further header lines, and the headers only the engine sets, are not sent.
    for (auto it = sent.begin(); it != sent.end();)
    {
        WebError code = HeaderHelper::ValidateName(it->first.c_str(), it->first.size());
        if (code == kWebErrorOK)
            code = HeaderHelper::ValidateValue(it->second.c_str(), it->second.size());
        if (code == kWebErrorOK && HeaderHelper::IsSystemHeader(it->first.c_str(), it->first.size()))
            code = kWebErrorCannotOverrideSystemHeaders;
        if (code == kWebErrorOK)
        {
            ++it;
            continue;
        }
        ErrorString(
            FormatString("WWW header '%s' is not sent: %s", it->first.c_str(), GetWebErrorString(code))
                .c_str());
        it = sent.erase(it);
    }
    if (WWWBeginsWithHttp(url))
        sent[core::string("X-Vemro-Version")] = core::string(GetWebRequestEngineVersion());
    return VEMRO_NEW(iPhoneWWW, kMemWebRequest)(url, postData, postLength, sent, cacheFlag, hash, crc);
}

void iPhoneWWW::UpdateETA()
{
    const uint64_t received = m_Buffer->GetBytesReceived();
    const uint64_t whole = std::max<uint64_t>(m_Buffer->GetExpectedLength(), m_Buffer->GetCapacity());
    const uint64_t remaining = whole > received ? whole - received : 0;
    const double elapsed = std::max(0.1, GetTimeSinceStartup() - m_StartTime);
    if (received == 0)
        return;
    m_ETA.store(static_cast<double>(remaining) / (static_cast<double>(received) / elapsed),
                std::memory_order_relaxed);
}

void iPhoneWWW::FeedStream(bool final)
{
    const size_t length = m_Buffer->GetDataLength();
    const uint8_t* data = m_Buffer->GetData();
    if (!m_StreamChecked)
    {
        // A first piece shorter than a signature decides nothing yet.
        if (length < kWWWSignatureBytes && !final)
            return;
        m_StreamChecked = true;
        if (length > 0 && IsArchiveSignature(data, length))
        {
            StreamedBundleDownload* stream =
                StreamedBundleDownload::Create(GetUrl(), 0, m_Hash, m_Crc, m_CacheFlag);
            stream->SetPriority(GetThreadPriority());
            stream->AddRef(); // ours; the list keeps its own
            m_BundleStream.store(stream, std::memory_order_release);
        }
    }
    StreamedBundleDownload* stream = GetBundleStream();
    if (stream == nullptr)
        return;
    if (final && m_Transport.GetCode() >= kWebErrorUnknown)
    {
        // The body is cut short: decoding the rest would only report a broken archive.
        stream->Fail(m_Transport.GetErrorText());
        return;
    }
    if (length > m_FedBytes || final)
        stream->Feed(data + m_FedBytes, static_cast<uint32_t>(length - m_FedBytes), final);
    m_FedBytes = length;
}

bool iPhoneWWW::IsDone()
{
    // A cancelled download never completes its stream.
    if (m_Aborted.load(std::memory_order_acquire))
        return true;
    return WWW::IsDone();
}

bool iPhoneWWW::IsDownloadDone()
{
    return m_Buffer->IsDone();
}

const uint8_t* iPhoneWWW::GetData()
{
    // The connection's thread may still grow (and move) the array until the buffer is done.
    return IsDownloadDone() ? m_Buffer->GetData() : nullptr;
}

size_t iPhoneWWW::GetSize()
{
    return IsDownloadDone() ? m_Buffer->GetDataLength() : 0;
}

size_t iPhoneWWW::GetCapacity()
{
    return IsDownloadDone() ? m_Buffer->GetCapacity() : 0;
}

double iPhoneWWW::GetETA()
{
    return IsDownloadDone() ? 0.0 : m_ETA.load(std::memory_order_relaxed);
}

void iPhoneWWW::Cancel()
{
    m_Aborted.store(true, std::memory_order_release);
    m_Transport.Cancel();
}

float iPhoneWWW::GetProgress()
{
    return m_Buffer->GetProgress();
}

float iPhoneWWW::GetUploadProgress()
{
    if (m_ResponseStarted.load(std::memory_order_acquire))
        return 1.0f;
    if (m_Upload == nullptr)
        return 0.0f;
    return m_UploadProgress.load(std::memory_order_relaxed);
}

core::string iPhoneWWW::GetError()
{
    // The transport writes its text on the connection's thread before it completes the buffer.
    if (IsDownloadDone() && !m_Transport.GetErrorText().empty())
        return m_Transport.GetErrorText();
    return WWW::GetError();
}

core::string iPhoneWWW::GetResponseHeaders()
{
    if (!IsDownloadDone())
        return core::string(kMemWebRequest);
    return m_Record.headers.ToText();
}

bool iPhoneWWW::Update()
{
    if (m_Aborted.load(std::memory_order_acquire))
        return true;
    if (!m_Transport.IsFinished())
        return false;
    return m_Buffer->IsDone();
}

void iPhoneWWW::BlockUntilDone()
{
    m_Transport.Wait();
    if (StreamedBundleDownload* stream = GetBundleStream())
        stream->WaitForCompletion();
}

// ---------------------------------------------------------------------------------------------
// WWWCached

WWWCached::WWWCached(const core::string& url, const Hash128& hash, uint32_t crc) noexcept
    : WWW(false, hash, crc), m_Url(url)
{
    if (GetCachingManager().IsReady())
        StartCacheLoad();
    else
        StartDownload(false);
}

WWWCached::~WWWCached() noexcept
{
    if (m_Download != nullptr)
        m_Download->Release();
    ReleaseCacheOperation();
}

void WWWCached::StartCacheLoad()
{
    m_CacheOperation = VEMRO_NEW(AssetBundleLoadFromCacheAsyncOperation, kMemFile)(m_Url, m_Hash);
    m_CacheOperation->SetExpectedCrc(m_Crc);
    m_CacheOperation->SetPriority(GetThreadPriority());
    m_CacheOperation->StartCacheLookup();
}

void WWWCached::ReleaseCacheOperation()
{
    if (m_CacheOperation == nullptr)
        return;
    // The preload manager gives its reference back when it finishes the operation.
    m_CacheOperation->Release();
    m_CacheOperation = nullptr;
}

void WWWCached::StartDownload(bool cacheFlag)
{
    if (m_Download != nullptr)
        m_Download->Release();
    PrintfConsole("starting www download: %s\n", m_Url.c_str());
    m_Download = CreatePlatformWWW(m_Url, nullptr, -1, WWWHeaders(), cacheFlag, m_Hash, m_Crc);
    m_Download->SetThreadPriority(GetThreadPriority());
}

AssetBundle* WWWCached::GetCacheOperationBundle() const
{
    if (m_CacheOperation == nullptr || m_CacheOperation->GetError() != kAssetBundleLoadNoError)
        return nullptr;
    return GetAssetBundleFromInstanceID(m_CacheOperation->GetBundleInstanceID());
}

bool WWWCached::Update()
{
    if (m_Done)
        return true;
    if (m_Download == nullptr)
    {
        if (m_CacheOperation == nullptr)
            return false;
        if (!m_CacheOperation->IsDone())
            return false;
        AssetBundle* bundle = GetCacheOperationBundle();
        if (bundle == nullptr)
        {
            const int error = m_CacheOperation->GetError();
            if (error == kAssetBundleLoadIncompatible || error == kAssetBundleLoadAlreadyLoaded)
            {
                SetError(m_CacheOperation->GetErrorMessage());
                m_Done = true;
            }
            else
            {
                Cache& cache = GetCachingManager().GetCurrentCache();
                StartDownload(!m_LoadingFromCache && GetCachingManager().IsReady() && cache.IsIndexReady());
            }
            ReleaseCacheOperation();
            return false;
        }
        if (m_CacheOperation->CheckRuntimeCompatibility(*bundle))
            return true;
        SetError(FormatString(
            "The AssetBundle '%s' could not be loaded because it is not compatible with this newer "
            "version of the Vemro runtime. Rebuild the AssetBundle to fix this error.",
            m_Url.c_str()));
        m_Done = true;
        return false;
    }
    if (!m_Download->IsDone())
        return false;
    const core::string downloadError = m_Download->GetError();
    if (m_Download->IsCaching())
    {
        if (downloadError.empty())
        {
            m_LoadingFromCache = true;
            PrintfConsole("loading from cache: %s\n", m_Url.c_str());
            m_Download->Release();
            m_Download = nullptr;
            StartCacheLoad();
            return false;
        }
        StreamedBundleDownload* stream = m_Download->GetBundleStream();
        if (stream != nullptr && stream->IsFailed() && !stream->GetError().empty())
        {
            StartDownload(false);
            return false;
        }
        SetError(downloadError);
        m_Done = true;
        m_Download->Release();
        m_Download = nullptr;
        return false;
    }
    if (downloadError.empty())
        return true;
    SetError(downloadError);
    m_Done = true;
    m_Download->Release();
    m_Download = nullptr;
    return false;
}

core::string WWWCached::GetError()
{
    core::string error = WWW::GetError();
    if (error.empty() && m_Download != nullptr)
        return m_Download->GetError();
    return error;
}

const uint8_t* WWWCached::GetData()
{
    ErrorString("WWWCached data can only be accessed using the assetBundle property!");
    return nullptr;
}

size_t WWWCached::GetSize()
{
    return m_CacheOperation != nullptr ? static_cast<size_t>(m_CacheOperation->GetCompressedSize()) : 0;
}

double WWWCached::GetETA()
{
    if (m_Download != nullptr && GetCacheOperationBundle() == nullptr)
        return m_Download->GetETA();
    return 0.0;
}

float WWWCached::GetProgress()
{
    if (m_LoadingFromCache || GetCacheOperationBundle() != nullptr)
        return 1.0f;
    return m_Download != nullptr ? m_Download->GetProgress() : 0.0f;
}

bool WWWCached::IsDownloadDone()
{
    const core::string error = GetError();
    if (!error.empty())
    {
        ErrorString(
            FormatString("You are trying to load data from a www stream which had the following error when "
                         "downloading.\n%s",
                         error.c_str())
                .c_str());
        return false;
    }
    if (m_Download == nullptr)
        return true;
    return m_Download->IsDownloadDone();
}

void WWWCached::BlockUntilDone()
{
    while (!IsDone())
    {
        if (m_Download != nullptr)
            m_Download->BlockUntilDone();
        if (m_CacheOperation != nullptr)
            UpdatePreloadIntegration();
        WWWSleepMilliseconds(50);
    }
}

void WWWCached::SetThreadPriority(int32_t priority)
{
    WWW::SetThreadPriority(priority);
    if (m_CacheOperation != nullptr)
        m_CacheOperation->SetPriority(priority);
    if (m_Download != nullptr)
        m_Download->SetThreadPriority(priority);
}

void WWWCached::Cancel()
{
    if (m_Download != nullptr)
        m_Download->Cancel();
    if (m_CacheOperation != nullptr && !m_BundleTaken)
    {
        while (!m_CacheOperation->IsDone())
        {
            UpdatePreloadIntegration();
            WWWSleepMilliseconds(50);
        }
        if (AssetBundle* bundle = GetCacheOperationBundle())
            UnloadAssetBundle(bundle, true);
    }
    m_Done = true;
}

AssetBundle* WWWCached::GetAssetBundleAfterWait()
{
    if (m_Download != nullptr)
        return m_Download->GetStreamAssetBundle();
    if (m_CacheOperation != nullptr)
    {
        m_BundleTaken = true;
        return GetCacheOperationBundle();
    }
    return nullptr;
}
