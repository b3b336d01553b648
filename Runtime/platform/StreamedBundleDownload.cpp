#include "Runtime/platform/StreamedBundleDownload.h"

#include <unistd.h>

#include "Runtime/content/AssetBundle.h"
#include "Runtime/content/AssetBundleLoadOperations.h"
#include "Runtime/content/CachingManager.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/threads/Mutex.h"
#include "Runtime/core/utilities/RuntimeInitializeAndCleanup.h"
#include "Runtime/core/utilities/ThreadSharedObject.h"
#include "Runtime/platform/PlayerCoreServices.h"

// The circular list with its sentinel; the mutex also guards every reference count.
struct StreamedBundleDownloadList
{
    StreamedBundleDownloadList() noexcept
    {
        sentinel.m_Previous = &sentinel;
        sentinel.m_Next = &sentinel;
    }
    StreamedBundleDownload sentinel;
    Mutex mutex;
};

namespace
{
StreamedBundleDownloadList& GetStreamedBundleDownloadList() noexcept
{
    static StreamedBundleDownloadList list;
    return list;
}

void StreamedBundleDownloadCleanup(void*)
{
    StreamedBundleDownload::ReleaseAllListed();
}

RuntimeInitializeAndCleanup s_StreamedBundleDownloadCleanup(nullptr, &StreamedBundleDownloadCleanup);

void CancelAndDeleteDecoder(AssetBundleLoadFromStreamAsyncOperation*& decoder) noexcept
{
    if (decoder == nullptr)
        return;
    decoder->Cancel();
    // A new decoder holds two references; this download owns both.
    decoder->Release();
    decoder->Release();
    decoder = nullptr;
}
} // namespace

StreamedBundleDownload* StreamedBundleDownload::Create(const core::string& url, uint32_t cacheVersion,
                                                       const Hash128& cacheHash, uint32_t crc,
                                                       bool cached) noexcept
{
    StreamedBundleDownload* download = VEMRO_NEW(StreamedBundleDownload, kMemFile)();
    download->m_Decoder = VEMRO_NEW(AssetBundleLoadFromStreamAsyncOperation, kMemFile)(url);
    if (cached)
    {
        const Hash128 key = cacheHash == Hash128() ? Hash128(cacheVersion, 0) : cacheHash;
        download->m_Decoder->SetCacheEntryPath(Cache::GetFolderNameForURL(url, key));
    }
    download->m_Decoder->SetExpectedCrc(crc);
    StreamedBundleDownloadList& list = GetStreamedBundleDownloadList();
    MutexAutoLock lock(list.mutex);
    download->m_RefCount = 1;
    download->m_Previous = list.sentinel.m_Previous;
    download->m_Next = &list.sentinel;
    list.sentinel.m_Previous->m_Next = download;
    list.sentinel.m_Previous = download;
    return download;
}

StreamedBundleDownload::~StreamedBundleDownload() noexcept
{
    CancelAndDeleteDecoder(m_Decoder);
    if (m_Owner != nullptr)
        m_Owner->Release();
}

void StreamedBundleDownload::AddRef() noexcept
{
    MutexAutoLock lock(GetStreamedBundleDownloadList().mutex);
    ++m_RefCount;
}

void StreamedBundleDownload::Release() noexcept
{
    MutexAutoLock lock(GetStreamedBundleDownloadList().mutex);
    if (--m_RefCount > 0)
        return;
    Unlink();
    StreamedBundleDownload* self = this;
    VEMRO_DELETE(self, kMemFile);
}

void StreamedBundleDownload::Unlink() noexcept
{
    if (m_Next == nullptr)
        return;
    m_Previous->m_Next = m_Next;
    m_Next->m_Previous = m_Previous;
    m_Previous = nullptr;
    m_Next = nullptr;
}

void StreamedBundleDownload::SetOwner(ThreadSharedObject* owner) noexcept
{
    if (owner != nullptr)
        owner->AddRef();
    if (m_Owner != nullptr)
        m_Owner->Release();
    m_Owner = owner;
}

void StreamedBundleDownload::TakeDecoderError() noexcept
{
    m_Error = m_Decoder->GetErrorMessage();
    m_Failed.store(true, std::memory_order_release);
}

void StreamedBundleDownload::Fail(const core::string& error) noexcept
{
    if (IsFailed())
        return;
    m_Error = error;
    m_Failed.store(true, std::memory_order_release);
}

void StreamedBundleDownload::Feed(const void* data, uint32_t length, bool isLast) noexcept
{
    if (m_Decoder == nullptr || IsFailed())
        return;
    m_BytesReceived.fetch_add(length, std::memory_order_relaxed);
    if (!m_Decoder->FeedData(data, length))
        TakeDecoderError();
    if (!IsFailed() && isLast)
    {
        if (m_Decoder->FinishData())
            m_HasAssetBundle.store(true, std::memory_order_release);
        else
            TakeDecoderError();
    }
    if (isLast)
        m_AllDataReceived.store(true, std::memory_order_release);
}

int32_t StreamedBundleDownload::GetAssetBundle() noexcept
{
    if (m_AssetBundleInstanceID != 0 || IsFailed())
        return m_AssetBundleInstanceID;
    if (m_Decoder == nullptr)
        return 0;
    if (m_Decoder->GetBundleInstanceID() == 0 && m_Decoder->GetError() == 0)
        m_Decoder->FinishSynchronously();
    if (AssetBundle* bundle = GetAssetBundleFromInstanceID(m_Decoder->GetBundleInstanceID()))
        m_AssetBundleInstanceID = bundle->GetInstanceID();
    CancelAndDeleteDecoder(m_Decoder);
    return m_AssetBundleInstanceID;
}

void StreamedBundleDownload::CompleteIfReady() noexcept
{
    if (IsFailed() || m_Decoder == nullptr || !m_AllDataReceived.load(std::memory_order_acquire))
        return;
    m_Completed.store(true, std::memory_order_release);
    MutexAutoLock lock(GetStreamedBundleDownloadList().mutex);
    if (m_Next == nullptr)
        return; // completed before
    Unlink();
    Release();
}

void StreamedBundleDownload::Abandon() noexcept
{
    MutexAutoLock lock(GetStreamedBundleDownloadList().mutex);
    if (m_Next == nullptr)
        return;
    Unlink();
    Release();
}

void StreamedBundleDownload::WaitForCompletion() noexcept
{
    // A download that failed before its last chunk never receives it.
    while (!m_AllDataReceived.load(std::memory_order_acquire) && !IsFailed())
        usleep(1000);
    CompleteIfReady();
}

void StreamedBundleDownload::SetPriority(int priority) noexcept
{
    if (m_Decoder != nullptr)
        m_Decoder->SetPriority(priority);
}

float StreamedBundleDownload::GetProgress() const noexcept
{
    return m_Decoder != nullptr ? m_Decoder->GetProgress() : 0.0f;
}

bool StreamedBundleDownload::IsDone() const noexcept
{
    return IsFailed() || (m_AllDataReceived.load(std::memory_order_acquire) && IsCompleted());
}

size_t StreamedBundleDownload::GetListedCount() noexcept
{
    StreamedBundleDownloadList& list = GetStreamedBundleDownloadList();
    MutexAutoLock lock(list.mutex);
    size_t count = 0;
    for (StreamedBundleDownload* it = list.sentinel.m_Next; it != &list.sentinel; it = it->m_Next)
        ++count;
    return count;
}

void StreamedBundleDownload::ReleaseAllListed() noexcept
{
    StreamedBundleDownloadList& list = GetStreamedBundleDownloadList();
    MutexAutoLock lock(list.mutex);
    while (list.sentinel.m_Next != &list.sentinel)
    {
        StreamedBundleDownload* download = list.sentinel.m_Next;
        // Unlinked first: the list's reference is the one given back, whoever else holds one.
        download->Unlink();
        download->Release();
    }
}

void StreamedBundleDownload::CompleteAllReady() noexcept
{
    StreamedBundleDownloadList& list = GetStreamedBundleDownloadList();
    MutexAutoLock lock(list.mutex);
    for (StreamedBundleDownload* it = list.sentinel.m_Next; it != &list.sentinel;)
    {
        StreamedBundleDownload* next = it->m_Next;
        it->CompleteIfReady();
        it = next;
    }
}

namespace PlayerLoopStep
{
void UpdateStreamedBundleDownloads()
{
    StreamedBundleDownload::CompleteAllReady();
}
} // namespace PlayerLoopStep
