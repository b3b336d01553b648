#pragma once
// Turn the bytes of an asset-bundle archive into a loaded AssetBundle: from a local file, or from
// data arriving in pieces (a download). An archive the reader can use in place is opened directly;
// any other goes through the converter into "__data" of a memory folder under "mem:/". Every path
// ends the same way: the archive is mounted under "archive:/", its serialized files are opened and
// checked, and the bundle object is created and registered.
//
// Threads: the feed calls run on the feeding thread (the converter may call back on its own worker
// when the conversion is threaded); CreateBundle and the finish run on the main thread. The error
// code is written after a barrier and its message under the operation's mutex.
#include <atomic>
#include <cstdint>

#include "Runtime/content/ArchiveStorageConverter.h"
#include "Runtime/content/FileAccessor.h"
#include "Runtime/content/PreloadManager.h"
#include "Runtime/core/hash/Hash128.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/core/threads/Mutex.h"

class AssetBundle;
class ArchiveStorageReader;

enum AssetBundleLoadError : int
{
    kAssetBundleLoadNoError = 0,
    kAssetBundleLoadCancelled = 1,
    kAssetBundleLoadInvalidCrc = 2,
    kAssetBundleLoadCacheFailed = 3,
    kAssetBundleLoadNotValid = 4,
    kAssetBundleLoadNoSerializedData = 5,
    kAssetBundleLoadIncompatible = 6,
    kAssetBundleLoadAlreadyLoaded = 7,
    kAssetBundleLoadReadFailed = 8,
    kAssetBundleLoadDecompressFailed = 9,
};

class AssetBundleLoadFromAsyncOperation : public PreloadManagerOperation
{
public:
    explicit AssetBundleLoadFromAsyncOperation(const core::string& displayName) noexcept;
    ~AssetBundleLoadFromAsyncOperation() noexcept override;

    bool IsDone() const noexcept override { return GetError() != 0 || PreloadManagerOperation::IsDone(); }
    void PerformOnThread() noexcept override {}
    void FinishOnMainThread() noexcept override;

    // The first error wins; a null message takes the code's own text.
    void SetError(int code, const char* message) noexcept;
    void Cancel() noexcept { SetError(kAssetBundleLoadCancelled, nullptr); }
    int GetError() const noexcept { return m_ErrorCode.load(std::memory_order_acquire); }
    core::string GetErrorMessage() noexcept;
    // Logs the error, except none and a cancellation.
    void ReportError() noexcept;

    // 0 opened in place, 1 must be converted, -1 failed.
    int OpenArchive(const core::string& path, uint64_t offset) noexcept;
    bool CreateBundle() noexcept;
    // False (and error 6) for a bundle built for an older runtime.
    bool CheckRuntimeCompatibility(AssetBundle& bundle) noexcept;

    void SetExpectedCrc(uint32_t crc) noexcept { m_ExpectedCrc = crc; }
    void SetCompatibilityChecks(bool enabled) noexcept { m_CompatibilityChecks = enabled; }
    int32_t GetBundleInstanceID() const noexcept
    {
        return m_BundleInstanceID.load(std::memory_order_acquire);
    }
    uint64_t GetCompressedSize() const noexcept { return m_CompressedSize; }
    const core::string& GetDisplayName() const noexcept { return m_DisplayName; }

protected:
    bool CheckCrc(ArchiveStorageReader& reader) noexcept;

    core::string m_OutputPath;
    bool m_OutputIsCacheEntry;
    ArchiveStorageReader* m_Reader;
    std::atomic<int32_t> m_BundleInstanceID;
    uint32_t m_ExpectedCrc;
    uint64_t m_CompressedSize;
    std::atomic<int> m_ErrorCode;
    core::string m_ErrorMessage;
    Mutex m_Mutex;
    core::string m_DisplayName;
    bool m_CompatibilityChecks;
    bool m_UsesMemoryFileSystem;
};

class AssetBundleLoadFromStreamAsyncOperation : public AssetBundleLoadFromAsyncOperation,
                                                public IArchiveStorageConverterListener
{
public:
    explicit AssetBundleLoadFromStreamAsyncOperation(const core::string& displayName) noexcept;
    ~AssetBundleLoadFromStreamAsyncOperation() noexcept override;

    float GetProgress() const noexcept override;
    void SetPriority(int priority) noexcept override;

    bool FeedData(const void* data, uint64_t length) noexcept;
    bool FinishData() noexcept;
    uint64_t GetAnnouncedSize() const noexcept;
    void SetAsyncConversion(bool threaded) noexcept { m_AsyncConversion = threaded; }
    // CreateBundle, ReportError when it failed; the caller still releases the operation.
    AssetBundle* FinishSynchronously() noexcept;

    bool OnHeaderRead(ArchiveStorageConverter& converter, ArchiveStorageReader& reader) noexcept override;
    bool OnDirectoryRead(ArchiveStorageConverter& converter, ArchiveStorageReader& reader) noexcept override;

    // The entry of the download cache the data is written to (relative to the cache); empty: none.
    void SetCacheEntryPath(const core::string& path) noexcept { m_CacheEntryPath = path; }
    // Opens the cache entry in place when it is there and whole; a broken entry is deleted. False
    // when there was nothing to open (the data must be downloaded into the entry again).
    bool TryCacheEntry() noexcept;

private:
    bool FinishConversion() noexcept;
    bool WriteToCache() noexcept;
    bool PrepareCacheOutput(ArchiveStorageConverter& converter) noexcept;
    bool OpenOutput(ArchiveStorageConverter& converter) noexcept;

    ArchiveStorageConverter* m_Converter;
    std::atomic<float> m_ConversionProgress;
    bool m_AsyncConversion;
    core::string m_CacheEntryPath;
    FileAccessor m_LockFile; // "__lock" of the output folder while the archive is written
    bool m_LockFileOpen;
};

// A load from the download cache: the lookup runs as a background job, which queues the operation
// to the preload manager; it finishes there on the main thread, with a bundle when the entry was
// whole, else without a bundle and without an error (the data is then downloaded again).
class AssetBundleLoadFromCacheAsyncOperation : public AssetBundleLoadFromStreamAsyncOperation
{
public:
    AssetBundleLoadFromCacheAsyncOperation(const core::string& url, const Hash128& version) noexcept;
    void StartCacheLookup() noexcept;

private:
    static void CacheLookupJob(void* self);
    Hash128 m_Version;
};

// The download-cache form of a load: the bundle of a URL and version from its cache entry when one
// is there, else from the bytes given, which are written into the entry on the way. Null when it
// failed (logged).
AssetBundle* LoadAssetBundleThroughCache(const core::string& url, const Hash128& version, const void* bytes,
                                         uint64_t size, uint32_t crc) noexcept;

// Loads a bundle from a file on the calling thread: in place when the archive allows it, else
// converted into memory. Null when it failed (the error is logged).
AssetBundle* LoadAssetBundleFromFile(const core::string& path, uint32_t crc, uint64_t offset) noexcept;
