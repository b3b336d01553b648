#include "Runtime/content/AssetBundleLoadOperations.h"

#include "Runtime/content/ArchiveStorageReader.h"
#include "Runtime/content/AssetBundle.h"
#include "Runtime/content/AssetBundleFileSystem.h"
#include "Runtime/content/AssetBundleManager.h"
#include "Runtime/content/CachingManager.h"
#include "Runtime/content/FileSystem.h"
#include "Runtime/content/FileUtilities.h"
#include "Runtime/content/LocalFileSystemiPhone.h"
#include "Runtime/content/MemoryFileSystem.h"
#include "Runtime/core/files/PathNameUtility.h"
#include "Runtime/core/jobs/BackgroundJobQueue.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/strings/StringUtility.h"
#include "Runtime/core/utilities/Crc32.h"
#include "Runtime/objects/TypeManager.h"
#include "Runtime/player/BuildSettings.h"
#include "Runtime/serialize/PersistentManager.h"
#include "Runtime/serialize/SerializedFile.h"

namespace
{
const char* BundleErrorFormat(int code)
{
    switch (code)
    {
    case kAssetBundleLoadCancelled:
        return "Cancelled loading AssetBundle '%s'.";
    case kAssetBundleLoadInvalidCrc:
        return "AssetBundle '%s' has invalid crc!";
    case kAssetBundleLoadCacheFailed:
        return "Failed to initialize cache for the AssetBundle '%s'.";
    case kAssetBundleLoadNotValid:
        return "The '%s' file is not a valid AssetBundle.";
    case kAssetBundleLoadNoSerializedData:
        return "The AssetBundle '%s' can't be loaded because it doesn't have serialized data.";
    case kAssetBundleLoadIncompatible:
        return "The AssetBundle '%s' can't be loaded because it was not built with the right version or "
               "build target.";
    case kAssetBundleLoadAlreadyLoaded:
        return "The AssetBundle '%s' can't be loaded because another AssetBundle with the same files is "
               "already loaded.";
    case kAssetBundleLoadReadFailed:
        return "Failed to read data for the AssetBundle '%s'.";
    case kAssetBundleLoadDecompressFailed:
        return "Failed to decompress data for the AssetBundle '%s'.";
    default:
        return "The AssetBundle '%s' can't be loaded because of internal error.";
    }
}

bool IsZeroHash(const uint32_t words[4])
{
    return words[0] == 0 && words[1] == 0 && words[2] == 0 && words[3] == 0;
}

Hash128 HashOfWords(const uint32_t words[4])
{
    Hash128 hash;
    std::memcpy(hash.u64, words, 16);
    return hash;
}
} // namespace

// ---- AssetBundleLoadFromAsyncOperation ----

AssetBundleLoadFromAsyncOperation::AssetBundleLoadFromAsyncOperation(const core::string& displayName) noexcept
    : PreloadManagerOperation(kMemFile), m_OutputIsCacheEntry(false), m_Reader(nullptr),
      m_BundleInstanceID(0), m_ExpectedCrc(0), m_CompressedSize(0), m_ErrorCode(0),
      m_DisplayName(displayName), m_CompatibilityChecks(true), m_UsesMemoryFileSystem(false)
{
    AddRef(); // a new operation holds two references
}

AssetBundleLoadFromAsyncOperation::~AssetBundleLoadFromAsyncOperation() noexcept
{
    if (m_Reader != nullptr)
        m_Reader->Release();
    if (!m_OutputPath.empty() && m_OutputIsCacheEntry && IsDirectoryCreated(m_OutputPath) &&
        !StrBeginsWith(m_OutputPath.c_str(),
                       AppendPathName(GetCacheRootPath(), core::string("Temp")).c_str()))
        GetCachingManager().ReleaseInUse(m_OutputPath);
    else if (!m_OutputPath.empty() && GetFileSystem() != nullptr)
        GetFileSystem()->Delete(m_OutputPath.c_str(), true);
    if (m_UsesMemoryFileSystem && GetFileSystem() != nullptr)
        GetFileSystem()->UnmountMemoryFileSystem();
}

void AssetBundleLoadFromAsyncOperation::SetError(int code, const char* message) noexcept
{
    int expected = 0;
    if (code == 0 || !m_ErrorCode.compare_exchange_strong(expected, code, std::memory_order_acq_rel))
        return;
    MutexAutoLock lock(m_Mutex);
    m_ErrorMessage = message != nullptr ? core::string(message)
                                        : FormatString(BundleErrorFormat(code), m_DisplayName.c_str());
}

core::string AssetBundleLoadFromAsyncOperation::GetErrorMessage() noexcept
{
    MutexAutoLock lock(m_Mutex);
    return m_ErrorMessage;
}

void AssetBundleLoadFromAsyncOperation::ReportError() noexcept
{
    const int code = GetError();
    if (code == 0 || code == kAssetBundleLoadCancelled)
        return;
    ErrorString(GetErrorMessage().c_str());
}

void AssetBundleLoadFromAsyncOperation::FinishOnMainThread() noexcept
{
    if (!CreateBundle())
        ReportError();
}

bool AssetBundleLoadFromAsyncOperation::CheckCrc(ArchiveStorageReader& reader) noexcept
{
    if (m_ExpectedCrc == 0)
        return true;
    uint32_t crc = Crc32Begin();
    const uint64_t total = reader.GetUncompressedSize();
    dynamic_array<uint8_t> buffer(kMemTempAlloc);
    buffer.resize_uninitialized(32768);
    for (uint64_t at = 0; at < total;)
    {
        uint64_t count = 0;
        const uint64_t want = total - at < buffer.size() ? total - at : buffer.size();
        if (!reader.Read(at, want, buffer.data(), &count) || count == 0)
            break;
        crc = Crc32Update(crc, buffer.data(), size_t(count));
        at += count;
    }
    crc = Crc32End(crc);
    if (crc == m_ExpectedCrc)
        return true;
    SetError(
        kAssetBundleLoadInvalidCrc,
        FormatString("CRC Mismatch. Provided %x, calculated %x from data. Will not load AssetBundle '%s'",
                     m_ExpectedCrc, crc, m_DisplayName.c_str())
            .c_str());
    return false;
}

int AssetBundleLoadFromAsyncOperation::OpenArchive(const core::string& path, uint64_t offset) noexcept
{
    ArchiveStorageReader* reader = VEMRO_NEW(ArchiveStorageReader, kMemFile)();
    if (reader->Initialize(FileEntry(path.c_str()), offset, true) != kArchiveReadDone)
    {
        reader->Release();
        return -1;
    }
    if (!reader->IsDirectoryRead() || reader->HasStreamedCompressedBlocks())
    {
        reader->CloseFile();
        reader->Release();
        return 1;
    }
    if (!CheckCrc(*reader))
    {
        reader->CloseFile();
        reader->Release();
        return -1;
    }
    m_CompressedSize = 0;
    for (const StorageBlock& block : reader->GetBlocks())
        m_CompressedSize += block.compressedSize;
    reader->CloseFile();
    if (m_Reader != nullptr)
        m_Reader->Release();
    m_Reader = reader;
    return 0;
}

bool AssetBundleLoadFromAsyncOperation::CheckRuntimeCompatibility(AssetBundle& bundle) noexcept
{
    if (bundle.GetRuntimeCompatibility() != 0)
        return true;
    SetError(kAssetBundleLoadIncompatible,
             FormatString("The AssetBundle '%s' could not be loaded because it is not compatible with this "
                          "newer version of "
                          "the Vemro runtime. Rebuild the AssetBundle to fix this error.",
                          m_DisplayName.c_str())
                 .c_str());
    return false;
}

bool AssetBundleLoadFromAsyncOperation::CreateBundle() noexcept
{
    if (GetError() != 0)
    {
        if (m_Reader != nullptr)
        {
            m_Reader->Release();
            m_Reader = nullptr;
        }
        return false;
    }
    if (m_Reader == nullptr)
        return false;
    ArchiveStorageReader* reader = m_Reader;
    const core::string folder =
        reader->GetNodes().empty() ? core::string() : GetAssetBundleMountFolder(reader->GetNodes()[0].path);
    reader->SetMountPrefix(folder);
    const core::string prefix = core::string("archive:/") + folder;
    std::vector<core::string> files;
    for (const ArchiveNode& node : reader->GetNodes())
    {
        if (node.flags & kArchiveNodeSerializedFile)
            files.push_back(AppendPathName(prefix, node.path));
    }
    if (files.empty())
    {
        SetError(kAssetBundleLoadNoSerializedData, nullptr);
        return false;
    }
    PersistentManager& manager = GetPersistentManager();
    manager.Lock();
    for (const core::string& file : files)
    {
        // Known means open now: a bundle unloaded before may load again.
        if (manager.IsStreamLoaded(file))
        {
            manager.Unlock();
            SetError(kAssetBundleLoadAlreadyLoaded, nullptr);
            return false;
        }
    }
    GetAssetBundleFileSystem()->MountArchive(reader);
    auto unwind = [&](size_t opened)
    {
        for (size_t i = 0; i < opened; ++i)
            manager.UnloadStream(files[i], true);
        GetAssetBundleFileSystem()->UnmountArchive(reader);
        manager.Unlock();
    };
    for (size_t i = 0; i < files.size(); ++i)
    {
        if (!manager.LoadFileStream(files[i], files[i], 0))
        {
            unwind(i);
            SetError(kAssetBundleLoadIncompatible, nullptr);
            return false;
        }
    }
    if (m_CompatibilityChecks)
    {
        const BuildSettings* settings = GetBuildSettingsPtr();
        const TypeRTTI* monoBehaviour = GetTypeManager().FindTypeByName("MonoBehaviour", false);
        for (const core::string& file : files)
        {
            SerializedFile* serialized = manager.GetSerializedFile(file);
            if (serialized == nullptr || serialized->IsExemptFromCompatibilityCheck())
                continue;
            for (const SerializedTypeEntry& type : serialized->GetTypes())
            {
                if (type.type == nullptr)
                    continue;
                const bool script = monoBehaviour != nullptr && type.type == monoBehaviour;
                Hash128 expected;
                if (settings != nullptr)
                    expected = script ? settings->GetScriptHash(HashOfWords(type.scriptID))
                                      : settings->GetRuntimeClassHash(type.type);
                const Hash128 stored = HashOfWords(type.typeHash);
                if (IsZeroHash(type.typeHash) && expected == Hash128())
                    continue;
                if (stored == expected)
                    continue;
                unwind(files.size());
                SetError(kAssetBundleLoadIncompatible,
                         FormatString(
                             script
                                 ? "The AssetBundle '%s' could not be loaded because it references scripts "
                                   "that are not compatible with the currently loaded ones. Rebuild the "
                                   "AssetBundle to fix this error."
                                 : "The AssetBundle '%s' could not be loaded because it contains run-time "
                                   "classes of incompatible version. Rebuild the AssetBundle to fix this "
                                   "error.",
                             m_DisplayName.c_str())
                             .c_str());
                return false;
            }
        }
    }
    manager.Unlock();

    AssetBundle* bundle = nullptr;
    for (int64_t localID : {int64_t(1), int64_t(2)})
    {
        if (manager.GetSerializedTypeAtPath(files[0], localID) == AssetBundle::GetTypeStatic())
        {
            bundle = static_cast<AssetBundle*>(static_cast<Object*>(
                PPtr<Object>(manager.GetInstanceIDFromPathAndFileID(files[0], localID))));
            break;
        }
    }
    if (bundle == nullptr)
    {
        bundle = static_cast<AssetBundle*>(
            Object::Produce(AssetBundle::GetTypeStatic(), 0, kMemBaseObject, kCreateOnMainThread));
        ResetNewObject(bundle, true);
        bundle->SetRuntimeCompatibility(0);
    }
    bundle->SetArchiveStorage(reader);
    m_Reader = nullptr;
    bundle->SetDataPath(m_OutputPath, m_OutputIsCacheEntry);
    m_OutputPath = core::string();
    if (m_UsesMemoryFileSystem)
        m_UsesMemoryFileSystem = false; // the bundle's unload gives the memory file system back
    if (m_CompatibilityChecks && !CheckRuntimeCompatibility(*bundle))
    {
        UnloadAssetBundle(bundle, true);
        return false;
    }
    GetAssetBundleManager().RegisterAssetBundle(bundle);
    m_BundleInstanceID.store(bundle->GetInstanceID(), std::memory_order_release);
    return true;
}

// ---- AssetBundleLoadFromStreamAsyncOperation ----

AssetBundleLoadFromStreamAsyncOperation::AssetBundleLoadFromStreamAsyncOperation(
    const core::string& displayName) noexcept
    : AssetBundleLoadFromAsyncOperation(displayName), m_Converter(nullptr), m_ConversionProgress(0.0f),
      m_AsyncConversion(false), m_LockFileOpen(false)
{
}

AssetBundleLoadFromStreamAsyncOperation::~AssetBundleLoadFromStreamAsyncOperation() noexcept
{
    if (m_Converter != nullptr)
        VEMRO_DELETE(m_Converter, kMemFile);
    if (m_LockFileOpen)
        m_LockFile.Close();
}

float AssetBundleLoadFromStreamAsyncOperation::GetProgress() const noexcept
{
    if (GetBundleInstanceID() != 0)
        return 1.0f;
    return 0.1f * PreloadManagerOperation::GetProgress() + 0.9f * m_ConversionProgress.load();
}

void AssetBundleLoadFromStreamAsyncOperation::SetPriority(int priority) noexcept
{
    PreloadManagerOperation::SetPriority(priority);
    if (m_Converter != nullptr)
        m_Converter->SetThreadPriority(priority);
}

uint64_t AssetBundleLoadFromStreamAsyncOperation::GetAnnouncedSize() const noexcept
{
    return m_Converter != nullptr ? m_Converter->GetArchiveSize() : 0;
}

bool AssetBundleLoadFromStreamAsyncOperation::FeedData(const void* data, uint64_t length) noexcept
{
    if (GetError() != 0 || m_Reader != nullptr)
        return false;
    if (m_Converter == nullptr)
    {
        m_Converter = VEMRO_NEW(ArchiveStorageConverter, kMemFile)(this, m_AsyncConversion);
        m_Converter->SetThreadPriority(GetPriority());
    }
    if (data != nullptr && m_Converter->AddData(data, length) < 0)
    {
        SetError(kAssetBundleLoadDecompressFailed, nullptr);
        return false;
    }
    m_ConversionProgress.store(m_Converter->GetProgress());
    return true;
}

bool AssetBundleLoadFromStreamAsyncOperation::FinishData() noexcept
{
    if (GetError() != 0 || m_Reader != nullptr)
        return false;
    if (FinishConversion())
    {
        m_ConversionProgress.store(1.0f);
        return true;
    }
    SetError(kAssetBundleLoadDecompressFailed, nullptr);
    return false;
}

bool AssetBundleLoadFromStreamAsyncOperation::FinishConversion() noexcept
{
    if (m_Converter == nullptr)
        return false;
    uint32_t crc = 0;
    const bool finished = m_Converter->Finish(&crc);
    VEMRO_DELETE(m_Converter, kMemFile);
    if (!finished || m_OutputPath.empty())
        return false;
    const core::string data = AppendPathName(m_OutputPath, core::string("__data"));
    if (m_ExpectedCrc != 0)
    {
        if (crc != 0 && crc != m_ExpectedCrc)
        {
            SetError(kAssetBundleLoadInvalidCrc,
                     FormatString(
                         "CRC Mismatch. Provided %x, calculated %x from data. Will not load AssetBundle '%s'",
                         m_ExpectedCrc, crc, m_DisplayName.c_str())
                         .c_str());
            return false;
        }
    }
    if (m_ExpectedCrc != 0 && crc == 0)
    {
        // Without a checksum from the converter the written archive is read back once.
        if (OpenArchive(data, 0) != 0)
            return false;
        m_Reader->Release();
        m_Reader = nullptr;
    }
    m_ExpectedCrc = 0;
    if (!WriteToCache())
        return false;
    return OpenArchive(AppendPathName(m_OutputPath, core::string("__data")), 0) == 0;
}

bool AssetBundleLoadFromStreamAsyncOperation::WriteToCache() noexcept
{
    if (m_CacheEntryPath.empty() || !m_OutputIsCacheEntry)
        return true;
    const std::vector<core::string> names = {core::string("__data")};
    const size_t headerLength = WriteEntryInfoNow(m_OutputPath, names);
    if (headerLength == 0)
    {
        SetError(kAssetBundleLoadCacheFailed,
                 FormatString("Couldn't write cache header file when caching AssetBundle '%s'.",
                              m_DisplayName.c_str())
                     .c_str());
        return false;
    }
    const uint64_t dataSize = GetFileLength(AppendPathName(m_OutputPath, core::string("__data")));
    if (m_LockFileOpen)
    {
        m_LockFile.GetEntry().Lock(kFileLockUnlock, nullptr);
        m_LockFile.Close();
        m_LockFileOpen = false;
    }
    DeleteFileOrDirectory(AppendPathName(m_OutputPath, core::string("__lock")));
    Cache& cache = GetCachingManager().GetCurrentCache();
    if (cache.GetFolderPath(core::string(), true).empty())
    {
        SetError(kAssetBundleLoadCacheFailed,
                 FormatString("Couldn't create cache folder '%s' when caching AssetBundle '%s'.",
                              m_OutputPath.c_str(), m_DisplayName.c_str())
                     .c_str());
        return false;
    }
    const core::string destination = cache.GetFolderPath(m_CacheEntryPath, false);
    if (!MoveCacheFolder(m_OutputPath, destination))
    {
        SetError(kAssetBundleLoadCacheFailed,
                 FormatString("Couldn't move cache data '%s' into place '%s' when caching AssetBundle '%s'.",
                              m_OutputPath.c_str(), destination.c_str(), m_DisplayName.c_str())
                     .c_str());
        return false;
    }
    SetExcludedFromBackup(AppendPathName(destination, core::string("__data")).c_str(), true);
    cache.MarkInUse(destination);
    cache.AddEntry(destination, int64_t(headerLength + dataSize));
    m_OutputPath = destination;
    m_OutputIsCacheEntry = true;
    return true;
}

bool AssetBundleLoadFromStreamAsyncOperation::TryCacheEntry() noexcept
{
    if (m_CacheEntryPath.empty())
        return false;
    Cache& cache = GetCachingManager().GetCurrentCache();
    const core::string entry = cache.GetFolderPath(m_CacheEntryPath, false);
    std::vector<core::string> names;
    if (entry.empty() || !IsDirectoryCreated(entry) || !ReadEntryInfo(entry, nullptr, &names))
        return false;
    const int64_t now = GetCacheTime();
    WriteEntryInfo(entry, names, now);
    cache.UpdateEntryTime(entry, now);
    if (OpenArchive(AppendPathName(entry, core::string("__data")), 0) != 0)
    {
        DeleteFileOrDirectory(entry);
        return false;
    }
    cache.MarkInUse(entry);
    m_OutputPath = entry;
    m_OutputIsCacheEntry = true;
    return true;
}

bool AssetBundleLoadFromStreamAsyncOperation::PrepareCacheOutput(ArchiveStorageConverter& converter) noexcept
{
    Cache& cache = GetCachingManager().GetCurrentCache();
    const core::string entry = cache.GetFolderPath(m_CacheEntryPath, false);
    if (IsPathCreated(entry) && !DeleteFileOrDirectory(entry))
    {
        WarningString(FormatString("Couldn't remove existing cached file '%s'.", entry.c_str()).c_str());
        return false;
    }
    const uint64_t needed = converter.GetEstimatedArchiveSize();
    if (cache.GetSpaceFree() < needed && !cache.MakeRoom(needed))
    {
        WarningString("Not enough space in cache to write file.");
        return false;
    }
    const core::string folder = CreateCacheTempFolder();
    if (folder.empty())
    {
        WarningString(
            FormatString("Couldn't create temporary cache directory '%s'!", folder.c_str()).c_str());
        return false;
    }
    m_OutputPath = folder;
    m_OutputIsCacheEntry = true;
    return true;
}

bool AssetBundleLoadFromStreamAsyncOperation::OnHeaderRead(ArchiveStorageConverter& converter,
                                                           ArchiveStorageReader& reader) noexcept
{
    if (!m_CacheEntryPath.empty() && PrepareCacheOutput(converter))
        return OpenOutput(converter);
    FileSystem* fileSystem = GetFileSystem();
    if (fileSystem == nullptr)
    {
        SetError(kAssetBundleLoadCacheFailed, nullptr);
        return false;
    }
    fileSystem->MountMemoryFileSystem();
    m_UsesMemoryFileSystem = true;
    const char* first = reader.IsDirectoryRead() && !reader.GetNodes().empty()
                            ? reader.GetNodes()[0].path.c_str()
                            : "VemroAssetBundle";
    m_OutputPath =
        CreateUniqueTemporaryDirectory(AppendPathName(core::string("mem:/"), core::string(first)), 100);
    m_OutputIsCacheEntry = false;
    if (m_OutputPath.empty())
    {
        SetError(kAssetBundleLoadCacheFailed, nullptr);
        return false;
    }
    return OpenOutput(converter);
}

bool AssetBundleLoadFromStreamAsyncOperation::OpenOutput(ArchiveStorageConverter& converter) noexcept
{
    SetFileFlags(m_OutputPath, 3, 3);
    if (!m_LockFile.Open(AppendPathName(m_OutputPath, core::string("__lock")).c_str(), kFilePermissionWrite))
    {
        SetError(kAssetBundleLoadCacheFailed, nullptr);
        return false;
    }
    m_LockFileOpen = true;
    m_LockFile.GetEntry().Lock(kFileLockExclusive, nullptr); // the load goes on without the lock too
    const int kind = GetCachingManager().IsCompressionEnabled() ? kCompressionLz4 : kCompressionNone;
    if (!converter.SetOutput(AppendPathName(m_OutputPath, core::string("__data")).c_str(), kind, 0x20000))
    {
        SetError(kAssetBundleLoadDecompressFailed, nullptr);
        return false;
    }
    return true;
}

bool AssetBundleLoadFromStreamAsyncOperation::OnDirectoryRead(ArchiveStorageConverter& converter,
                                                              ArchiveStorageReader&) noexcept
{
    const std::vector<ArchiveNode>* nodes = converter.GetNodes();
    if (nodes != nullptr)
    {
        for (const ArchiveNode& node : *nodes)
        {
            if (node.flags & kArchiveNodeSerializedFile)
                return true;
        }
    }
    SetError(kAssetBundleLoadNotValid, nullptr);
    return false;
}

AssetBundle* AssetBundleLoadFromStreamAsyncOperation::FinishSynchronously() noexcept
{
    if (!CreateBundle())
    {
        ReportError();
        return nullptr;
    }
    return static_cast<AssetBundle*>(static_cast<Object*>(PPtr<Object>(GetBundleInstanceID())));
}

AssetBundleLoadFromCacheAsyncOperation::AssetBundleLoadFromCacheAsyncOperation(
    const core::string& url, const Hash128& version) noexcept
    : AssetBundleLoadFromStreamAsyncOperation(url), m_Version(version)
{
    SetAsyncConversion(true);
}

void AssetBundleLoadFromCacheAsyncOperation::StartCacheLookup() noexcept
{
    SetCacheEntryPath(Cache::GetFolderNameForURL(GetDisplayName(), m_Version));
    AddRef(); // the job's reference
    if (BackgroundJobQueue* queue = GetBackgroundJobQueue())
        queue->ScheduleJob(&AssetBundleLoadFromCacheAsyncOperation::CacheLookupJob, this);
    else
        CacheLookupJob(this);
}

void AssetBundleLoadFromCacheAsyncOperation::CacheLookupJob(void* userData)
{
    AssetBundleLoadFromCacheAsyncOperation* self =
        static_cast<AssetBundleLoadFromCacheAsyncOperation*>(userData);
    if (self->GetError() != kAssetBundleLoadCancelled)
        self->TryCacheEntry();
    GetPreloadManager().AddToQueue(self);
    self->Release();
}

AssetBundle* LoadAssetBundleThroughCache(const core::string& url, const Hash128& version, const void* bytes,
                                         uint64_t size, uint32_t crc) noexcept
{
    AssetBundleLoadFromStreamAsyncOperation* operation =
        VEMRO_NEW(AssetBundleLoadFromStreamAsyncOperation, kMemFile)(url);
    operation->SetExpectedCrc(crc);
    operation->SetCacheEntryPath(Cache::GetFolderNameForURL(url, version));
    if (!operation->TryCacheEntry())
    {
        // Fed in download-sized pieces, as a download arrives.
        const uint8_t* data = static_cast<const uint8_t*>(bytes);
        bool fed = true;
        for (uint64_t at = 0; at < size && fed; at += 65536)
            fed = operation->FeedData(data + at, size - at < 65536 ? size - at : 65536);
        if (fed)
            operation->FinishData();
    }
    AssetBundle* bundle = operation->FinishSynchronously();
    operation->Release();
    operation->Release();
    return bundle;
}

AssetBundle* LoadAssetBundleFromFile(const core::string& path, uint32_t crc, uint64_t offset) noexcept
{
    AssetBundleLoadFromStreamAsyncOperation* operation =
        VEMRO_NEW(AssetBundleLoadFromStreamAsyncOperation, kMemFile)(path);
    operation->SetExpectedCrc(crc);
    const int opened = operation->OpenArchive(path, offset);
    if (opened == 1)
    {
        FileAccessor file;
        if (file.Open(path.c_str(), kFilePermissionRead) && file.Seek(int64_t(offset), kFileOriginBegin))
        {
            const uint64_t size = file.Size();
            dynamic_array<uint8_t> buffer(kMemTempAlloc);
            buffer.resize_uninitialized(size_t(size < 131072 ? (size > 0 ? size : 1) : 131072));
            for (;;)
            {
                uint64_t count = 0;
                if (!file.Read(buffer.size(), buffer.data(), &count) || count == 0)
                {
                    operation->FinishData();
                    break;
                }
                if (!operation->FeedData(buffer.data(), count))
                    break;
            }
        }
    }
    AssetBundle* bundle = operation->FinishSynchronously();
    operation->Release();
    operation->Release();
    return bundle;
}
