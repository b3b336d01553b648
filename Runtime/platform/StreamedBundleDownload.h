#pragma once
// An asset bundle downloaded with caching is decoded as its bytes arrive instead of being kept
// whole: each download owns a streaming decoder and the download's state, and every live download
// sits in one process-wide list. Once per frame the player loop completes the downloads whose data
// has all arrived and drops them from the list; a failed download stays listed until its last
// reference goes.
//
// Threads: Feed runs on the thread that receives the data; the flags it writes are atomic. The list,
// its links and every reference count are touched only under the list's one mutex. The per-frame
// completion, GetAssetBundle and the queries run on the main thread.
#include <atomic>
#include <cstdint>

#include "Runtime/core/hash/Hash128.h"
#include "Runtime/core/strings/String.h"

class AssetBundleLoadFromStreamAsyncOperation;
class ThreadSharedObject;

class StreamedBundleDownload
{
public:
    // Listed, with one reference (the list's). A cached download decodes into its entry of the
    // download cache, named after the URL and the hash (or, without a hash, the version).
    static StreamedBundleDownload* Create(const core::string& url, uint32_t cacheVersion,
                                          const Hash128& cacheHash, uint32_t crc, bool cached) noexcept;

    StreamedBundleDownload(const StreamedBundleDownload&) = delete;
    StreamedBundleDownload& operator=(const StreamedBundleDownload&) = delete;

    void AddRef() noexcept;
    // The last reference unlinks a listed download and destroys it.
    void Release() noexcept;

    // The web download this one belongs to; one reference is kept and given back on destruction.
    void SetOwner(ThreadSharedObject* owner) noexcept;

    // Hands the bytes to the decoder; a refusal, or a failed finish after the last chunk, marks the
    // download failed with the decoder's error text.
    void Feed(const void* data, uint32_t length, bool isLast) noexcept;
    // The web download gave up before its last chunk (its connection failed): the download is
    // failed with that error, and no more data is taken.
    void Fail(const core::string& error) noexcept;
    // The bundle's instance identifier: finishes the decoder on first call (main thread). 0 for a
    // failed download, without waiting.
    int32_t GetAssetBundle() noexcept;
    void CompleteIfReady() noexcept;
    // The owning web download goes: a download still listed (cancelled, failed or not yet
    // completed) leaves the list with the list's reference, since nothing would complete it now.
    void Abandon() noexcept;
    // Blocks with 1 ms sleeps until all data arrived or the download failed, then completes it.
    void WaitForCompletion() noexcept;
    void SetPriority(int priority) noexcept;
    float GetProgress() const noexcept;

    // What the cached web download asks.
    bool IsDone() const noexcept;
    bool HasAssetBundle() const noexcept { return m_HasAssetBundle.load(std::memory_order_acquire); }
    bool IsFailed() const noexcept { return m_Failed.load(std::memory_order_acquire); }
    bool IsCompleted() const noexcept { return m_Completed.load(std::memory_order_acquire); }
    uint32_t GetBytesReceived() const noexcept { return m_BytesReceived.load(std::memory_order_relaxed); }
    // Valid once failed.
    const core::string& GetError() const noexcept { return m_Error; }

    // The number of listed downloads.
    static size_t GetListedCount() noexcept;
    // Releases every listed download once (the program's clean-up).
    static void ReleaseAllListed() noexcept;
    // CompleteIfReady for every listed download, under the list's mutex.
    static void CompleteAllReady() noexcept;

    // Only through Release (the memory is the engine's, label "File").
    ~StreamedBundleDownload() noexcept;

private:
    StreamedBundleDownload() noexcept = default;
    void Unlink() noexcept;
    void TakeDecoderError() noexcept;
    friend struct StreamedBundleDownloadList;

    StreamedBundleDownload* m_Previous = nullptr;
    StreamedBundleDownload* m_Next = nullptr;
    int32_t m_RefCount = 0;
    std::atomic<uint32_t> m_BytesReceived{0};
    std::atomic<bool> m_Completed{false};
    std::atomic<bool> m_AllDataReceived{false};
    std::atomic<bool> m_Failed{false};
    std::atomic<bool> m_HasAssetBundle{false};
    core::string m_Error;
    ThreadSharedObject* m_Owner = nullptr;
    AssetBundleLoadFromStreamAsyncOperation* m_Decoder = nullptr;
    int32_t m_AssetBundleInstanceID = 0;
};

namespace PlayerLoopStep
{
// Step 18: completes every listed download whose data has all arrived.
void UpdateStreamedBundleDownloads();
} // namespace PlayerLoopStep
