#include "Runtime/serialize/PersistentManager.h"

#include <algorithm>

#include "Runtime/Mono/AwakeFromLoadQueue.h"
#include "Runtime/content/FileSystem.h"
#include "Runtime/content/FileUtilities.h"
#include "Runtime/core/files/PathNameUtility.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/strings/StringUtility.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/Object.h"
#include "Runtime/objects/TypeManager.h"
#include "Runtime/serialize/PPtrConversion.h"
#include "Runtime/serialize/ResourceImage.h"
#include "Runtime/serialize/TransferConversions.h"
#include "Runtime/serialize/TransferOptions.h"

namespace
{
PersistentManager* gPersistentManager = nullptr;

bool IsBuiltInResourcePath(const core::string& pathName)
{
    return StrICmp(pathName.c_str(), "library/vemro default resources") == 0 ||
           StrICmp(pathName.c_str(), "library/vemro editor resources") == 0;
}

struct RemapLess
{
    bool operator()(const std::pair<core::string, core::string>& pair,
                    const core::string& name) const noexcept
    {
        return StrICmp(pair.first.c_str(), name.c_str()) < 0;
    }
};

// A game manager's settings come from the file as they are: its consistency check brings them into
// range before its AfterLoad or any frame reads them (a fixed time step of 0 would never let a
// frame end).
void CheckLoadedGameManager(Object& object)
{
    if (object.GetType()->IsDerivedFrom(GameManager::GetTypeStatic()))
        object.CheckConsistency();
}

// Runs an object's AfterLoad for a load, outside any code the scripting bridge is running.
void AfterLoadIntegrated(Object& object)
{
    CheckLoadedGameManager(object);
    AwakeFromLoadSingle(object, kAfterLoadIntegrated);
}

// ---- Services handed to the layers below ----

Object* ServiceReadObject(int32_t instanceID)
{
    return gPersistentManager != nullptr ? gPersistentManager->ReadObject(instanceID) : nullptr;
}
Object* ServiceGetObjectLoadedByLoadingThread(int32_t instanceID)
{
    return gPersistentManager != nullptr ? gPersistentManager->GetObjectLoadedByLoadingThread(instanceID)
                                         : nullptr;
}
Object* ServiceGetObjectBeingLoaded(int32_t instanceID)
{
    return gPersistentManager != nullptr ? gPersistentManager->GetObjectBeingLoaded(instanceID) : nullptr;
}
void ServiceMakeObjectUnpersistent(int32_t instanceID, int mode)
{
    if (gPersistentManager != nullptr)
        gPersistentManager->MakeObjectUnpersistent(instanceID, mode);
}
bool ServiceIsObjectAvailable(int32_t instanceID)
{
    return gPersistentManager != nullptr && gPersistentManager->IsObjectAvailable(instanceID);
}

bool ConversionInstanceIDToLocal(void* context, int32_t instanceID, int32_t& fileID, int64_t& pathID)
{
    PersistentManager& manager = *static_cast<PersistentManager*>(context);
    const LocalObjectIdentifier local = manager.InstanceIDToLocalIdentifier(instanceID);
    fileID = local.fileID;
    pathID = local.pathID;
    return local.pathID != 0;
}

// Pointers read while the manager reads an object produce their targets at once, so the next pass
// of the load reads them; reading itself never recurses.
int32_t ConversionLocalToInstanceID(void* context, int32_t fileID, int64_t pathID)
{
    PersistentManager& manager = *static_cast<PersistentManager*>(context);
    const int32_t instanceID = manager.LocalIdentifierToInstanceID(LocalObjectIdentifier{fileID, pathID});
    if (instanceID != 0 && manager.GetActiveReadFileIndex() != -1)
        manager.GetObjectBeingLoaded(instanceID);
    return instanceID;
}

int32_t LoadServiceGetInstanceID(const char* path, int64_t localFileID)
{
    return gPersistentManager->GetInstanceIDFromPathAndFileID(core::string(path), localFileID);
}
void LoadServiceLoadObjectsThreaded(const int32_t* instanceIDs, size_t count)
{
    LoadProgress progress;
    gPersistentManager->LoadObjectsThreaded(instanceIDs, count, progress, true);
    gPersistentManager->Lock();
    gPersistentManager->LoadAndIntegrateAllPendingObjects();
    gPersistentManager->Unlock();
}
bool LoadServiceLoadFileCompletely(const char* path)
{
    return gPersistentManager->LoadFileCompletely(core::string(path)) == 0;
}
} // namespace

// ---- LoadProgress ----

void LoadProgress::Advance() noexcept
{
    done = std::min(done + 1.f, total);
    if (progress != nullptr)
        *progress = total == 0.f ? 1.f : done * scale / total;
}

void LoadProgress::Report(Object* object) const noexcept
{
    for (const std::pair<Callback, void*>& callback : callbacks)
        callback.first(object, callback.second);
}

// ---- Construction ----

PersistentManager::PersistentManager() noexcept
    : m_DeferredUnpersists(kMemSerialization), m_HasDeferredUnpersists(false), m_Streams(kMemDynamicArray),
      m_Remapper(VEMRO_NEW(InstanceIDRemapper, kMemSerialization)()), m_UnrequestedRecords(0),
      m_ActiveReadFileIndex(-1), m_ActiveWriteFileIndex(-1)
{
    m_IntegrationTable.set_empty_key(-1);
    m_IntegrationTable.set_deleted_key(-2);
    // A whole-file load holds every object of the file in the table at once: filled to 80% before
    // it grows, the table needs half the memory of the library's default.
    m_IntegrationTable.max_load_factor(0.8f);
    RegisterAllConversions();
}

PersistentManager::~PersistentManager() noexcept
{
    {
        MutexAutoLock lock(m_MainMutex);
        for (StreamEntry& entry : m_Streams)
            CleanupStream(entry, true);
        m_DeferredUnpersists.clear_dealloc();
        m_Remapper->clear();
        VEMRO_DELETE(m_Remapper, kMemSerialization);
        m_Remapper = nullptr;
        ClearConversions();
    }
    m_IntegrationTable.clear();
}

void PersistentManager::AddStream() noexcept
{
    m_Streams.push_back(StreamEntry{nullptr, nullptr, 0});
    m_LocalToGlobalFileIndex.emplace_back();
    m_GlobalToLocalFileIndex.emplace_back();
}

void PersistentManager::CleanupStream(StreamEntry& entry, bool freeDestroyed) noexcept
{
    if (freeDestroyed && entry.destroyedPathIDs != nullptr)
    {
        VEMRO_DELETE(entry.destroyedPathIDs, kMemSerialization);
        entry.destroyedPathIDs = nullptr;
    }
    if (entry.file != nullptr)
    {
        entry.file->Release();
        entry.file = nullptr;
    }
}

bool PersistentManager::IsPathIDDestroyed(const StreamEntry& entry, int64_t pathID) const noexcept
{
    if (entry.destroyedPathIDs == nullptr)
        return false;
    return std::find(entry.destroyedPathIDs->begin(), entry.destroyedPathIDs->end(), pathID) !=
           entry.destroyedPathIDs->end();
}

// ---- Files ----

core::string PersistentManager::FindRealPath(const core::string& pathName) noexcept
{
    std::vector<std::pair<core::string, core::string>>::const_iterator found =
        std::lower_bound(m_PathRemap.begin(), m_PathRemap.end(), pathName, RemapLess());
    if (found != m_PathRemap.end() && StrICmp(found->first.c_str(), pathName.c_str()) == 0)
        return found->second;
    FileSystem* fileSystem = GetFileSystem();
    return fileSystem != nullptr ? fileSystem->ResolvePathOf(pathName) : pathName;
}

StreamEntry& PersistentManager::GetStreamEntry(int fileIndex) noexcept
{
    if (m_Streams[fileIndex].file != nullptr)
        return m_Streams[fileIndex];
    const core::string pathName = GetPathNameForIndex(fileIndex);
    if (pathName.empty())
        return m_Streams[fileIndex];
    const core::string realPath = FindRealPath(pathName);
    if (!IsFileCreated(realPath))
        return m_Streams[fileIndex];

    const uint32_t options = IsBuiltInResourcePath(pathName) ? uint32_t(kBuiltInResourceFile) : 0u;
    SerializedFile* file = VEMRO_NEW(SerializedFile, kMemSerialization)(kMemSerialization);
    ResourceImage* images[kSerializedFileResourceImageCount] = {};
    static const char* const kImageExtensions[] = {"resG", "res"};
    for (int i = 0; i < 2; ++i)
    {
        const core::string imagePath = AppendPathExtension(realPath, core::string(kImageExtensions[i]));
        if (IsFileCreated(imagePath))
            images[i] = VEMRO_NEW(ResourceImage, kMemFile)(imagePath.c_str());
    }
    const int result = file->InitializeRead(realPath.c_str(), images, kCacheBlockSize, options, 0, -1);
    m_Streams[fileIndex].loadError = result;
    if (result != kSerializedFileOK)
    {
        file->Release();
        m_Streams[fileIndex].file = nullptr;
        return m_Streams[fileIndex];
    }
    m_Streams[fileIndex].file = file;
    PostOpenRegistration(fileIndex);
    return m_Streams[fileIndex];
}

void PersistentManager::PostOpenRegistration(int fileIndex) noexcept
{
    SerializedFile& file = *m_Streams[fileIndex].file;
    const ExternalFileList& externals = file.GetExternals();
    for (size_t i = 0; i < externals.size(); ++i)
    {
        ExternalFileEntry copy;
        copy.pathName = externals[i].pathName;
        copy.type = externals[i].type;
        for (int g = 0; g < 4; ++g)
            copy.guid[g] = externals[i].guid[g];
        const int global = InsertFileIdentifier(copy, true);
        // The per-file vectors may have grown: index them only now.
        m_GlobalToLocalFileIndex[fileIndex][global] = int32_t(i + 1);
        m_LocalToGlobalFileIndex[fileIndex][int32_t(i + 1)] = global;
    }
    m_GlobalToLocalFileIndex[fileIndex][fileIndex] = 0;
    m_LocalToGlobalFileIndex[fileIndex][0] = fileIndex;
}

SerializedFile* PersistentManager::GetSerializedFile(const core::string& pathName) noexcept
{
    const int fileIndex = InsertPathName(pathName, true);
    return GetStreamEntry(fileIndex).file;
}

bool PersistentManager::IsStreamOpen(const core::string& pathName) noexcept
{
    MainLock lock(*this);
    const int fileIndex = InsertPathName(pathName, false);
    return fileIndex != -1 && m_Streams[fileIndex].file != nullptr;
}

bool PersistentManager::LoadFileStream(const core::string& pathName, const core::string& realPath,
                                       uint32_t options, uint64_t startOffset, int64_t maximumSize) noexcept
{
    MainLock lock(*this);
    const int fileIndex = InsertPathName(pathName, true);
    if (m_Streams[fileIndex].file != nullptr)
    {
        ErrorString("Tryng to load a stream which is already loaded.");
        return false;
    }
    if (!IsFileCreated(realPath))
        return false;
    SerializedFile* file = VEMRO_NEW(SerializedFile, kMemSerialization)(kMemSerialization);
    const int result =
        file->InitializeRead(realPath.c_str(), nullptr, kCacheBlockSize, options, startOffset, maximumSize);
    m_Streams[fileIndex].loadError = result;
    if (result != kSerializedFileOK)
    {
        file->Release();
        m_Streams[fileIndex].file = nullptr;
        return false;
    }
    file->SetExplicitlyLoaded(true);
    m_Streams[fileIndex].file = file;
    PostOpenRegistration(fileIndex);
    MutexAutoLock setLock(m_LoadedSetMutex);
    m_ExplicitlyLoaded.insert(pathName);
    return true;
}

void PersistentManager::UnloadStream(const core::string& pathName, bool freeDestroyed) noexcept
{
    MainLock lock(*this);
    const int fileIndex = InsertPathName(pathName, false);
    if (fileIndex == -1 || m_Streams[fileIndex].file == nullptr)
        return;
    CleanupStream(m_Streams[fileIndex], freeDestroyed);
    m_LocalToGlobalFileIndex[fileIndex].clear();
    m_GlobalToLocalFileIndex[fileIndex].clear();
    // The file may have been loaded under another letter case of its name than the one it is
    // unloaded with: every spelling of this file leaves the set, or it would answer as loaded
    // while it is closed.
    const core::string key = ToLower(pathName);
    MutexAutoLock setLock(m_LoadedSetMutex);
    for (std::set<core::string>::iterator i = m_ExplicitlyLoaded.begin(); i != m_ExplicitlyLoaded.end();)
    {
        if (ToLower(*i) == key)
            i = m_ExplicitlyLoaded.erase(i);
        else
            ++i;
    }
}

void PersistentManager::UnloadUnusedStreams() noexcept
{
    MainLock lock(*this);
    int closed = 0;
    int kept = 0;
    for (size_t i = 0; i < m_Streams.size(); ++i)
    {
        StreamEntry& entry = m_Streams[i];
        if (entry.file == nullptr)
            continue;
        if (entry.file->IsExplicitlyLoaded() ||
            (entry.destroyedPathIDs != nullptr && !entry.destroyedPathIDs->empty()))
        {
            ++kept;
            continue;
        }
        CleanupStream(entry, true);
        m_LocalToGlobalFileIndex[i].clear();
        m_GlobalToLocalFileIndex[i].clear();
        ++closed;
    }
    PrintfConsole("Unloading %d Unused Serialized files (Serialized files now loaded: %d)\n", closed, kept);
}

bool PersistentManager::IsStreamLoaded(const core::string& pathName) noexcept
{
    MutexAutoLock setLock(m_LoadedSetMutex);
    return m_ExplicitlyLoaded.count(pathName) != 0;
}

void PersistentManager::SetPathRemap(const core::string& pathName, const core::string& realPath) noexcept
{
    std::vector<std::pair<core::string, core::string>>::iterator found =
        std::lower_bound(m_PathRemap.begin(), m_PathRemap.end(), pathName, RemapLess());
    const bool present = found != m_PathRemap.end() && StrICmp(found->first.c_str(), pathName.c_str()) == 0;
    if (realPath.empty())
    {
        if (present)
            m_PathRemap.erase(found);
        return;
    }
    if (!present)
        m_PathRemap.insert(found, std::make_pair(pathName, realPath));
}

core::string PersistentManager::ReportLoadError(const core::string& pathName) noexcept
{
    const int fileIndex = InsertPathName(pathName, true);
    const int error = m_Streams[fileIndex].loadError;
    if (error == kSerializedFileNewerVersion)
        return FormatString(
            "Failed to load '%s' because its serialized file version is higher than what this "
            "version of Vemro supports.",
            pathName.c_str());
    if (error == kSerializedFileInvalid)
        return FormatString("Unknown error occurred while loading '%s'.", pathName.c_str());
    return core::string();
}

// ---- Identifiers ----

int32_t PersistentManager::GetInstanceIDFromPathAndFileID(const core::string& pathName,
                                                          int64_t pathID) noexcept
{
    MainLock lock(*this);
    const int fileIndex = InsertPathName(pathName, true);
    return m_Remapper->GetOrGenerateInstanceID(FileObjectIdentifier{fileIndex, pathID});
}

int32_t PersistentManager::LocalIdentifierToInstanceID(const LocalObjectIdentifier& local) noexcept
{
    if (local.pathID == 0)
        return 0;
    const int fileIndex = m_ActiveReadFileIndex;
    if (fileIndex < 0 || size_t(fileIndex) >= m_LocalToGlobalFileIndex.size())
        return 0;
    int32_t global = fileIndex;
    if (local.fileID != 0)
    {
        const FileIndexMap& map = m_LocalToGlobalFileIndex[fileIndex];
        FileIndexMap::const_iterator found = map.find(local.fileID);
        if (found == map.end())
            return 0;
        global = found->second;
    }
    return m_Remapper->GetOrGenerateInstanceID(FileObjectIdentifier{global, local.pathID});
}

LocalObjectIdentifier PersistentManager::InstanceIDToLocalIdentifier(int32_t instanceID) noexcept
{
    LocalObjectIdentifier result = {0, 0};
    FileObjectIdentifier identifier;
    if (instanceID == 0 || !m_Remapper->InstanceIDToFileObjectIdentifier(instanceID, identifier))
        return result;
    // Only a file being written has per-file maps to extend; without one nothing is local.
    const int fileIndex = m_ActiveWriteFileIndex;
    if (fileIndex < 0 || size_t(fileIndex) >= m_Streams.size())
        return result;
    FileIndexMap& globalToLocal = m_GlobalToLocalFileIndex[fileIndex];
    FileIndexMap::const_iterator found = globalToLocal.find(identifier.serializedFileIndex);
    int32_t local;
    if (found != globalToLocal.end())
        local = found->second;
    else
    {
        SerializedFile* file = m_Streams[fileIndex].file;
        if (file == nullptr)
            return result;
        file->AddExternalRef(GetFileIdentifier(identifier.serializedFileIndex));
        local = int32_t(file->GetExternals().size());
        globalToLocal[identifier.serializedFileIndex] = local;
        m_LocalToGlobalFileIndex[fileIndex][local] = identifier.serializedFileIndex;
    }
    result.fileID = local;
    result.pathID = identifier.pathID;
    return result;
}

bool PersistentManager::InstanceIDToFileObjectIdentifier(int32_t instanceID,
                                                         FileObjectIdentifier& out) noexcept
{
    MainLock lock(*this);
    return m_Remapper->InstanceIDToFileObjectIdentifier(instanceID, out);
}

void PersistentManager::MakeObjectUnpersistent(int32_t instanceID, int mode) noexcept
{
    InstanceIDMap* map = Object::GetInstanceIDMap();
    Object* object = nullptr;
    if (map != nullptr)
    {
        InstanceIDMap::const_iterator found = map->find(instanceID);
        if (found != map->end())
            object = found->second;
    }
    if (object != nullptr && !object->IsPersistent())
        return;

    if (IsObjectRegistryLockedByCurrentThread())
    {
        // The registry is the innermost lock: this thread may not wait for the main mutex now,
        // which a loading thread may hold while it waits for the registry. The location is
        // forgotten by the next holder of the main mutex, before it looks any identifier up.
        {
            MutexAutoLock deferredLock(m_DeferredMutex);
            m_DeferredUnpersists.push_back(DeferredUnpersist{instanceID, mode});
            m_HasDeferredUnpersists.store(true, std::memory_order_release);
        }
        if (object != nullptr)
            object->SetIsPersistent(false);
        return;
    }

    MainLock lock(*this);
    ForgetFileLocation(instanceID, mode);
    if (object != nullptr)
        object->SetIsPersistent(false);
}

void PersistentManager::ForgetFileLocation(int32_t instanceID, int mode) noexcept
{
    if (mode == 1)
    {
        FileObjectIdentifier identifier;
        if (m_Remapper->InstanceIDToFileObjectIdentifier(instanceID, identifier) &&
            identifier.serializedFileIndex >= 0 && size_t(identifier.serializedFileIndex) < m_Streams.size())
        {
            StreamEntry& entry = GetStreamEntry(identifier.serializedFileIndex);
            if (entry.file != nullptr)
            {
                if (entry.destroyedPathIDs == nullptr)
                    entry.destroyedPathIDs =
                        VEMRO_NEW(dynamic_array<int64_t>, kMemSerialization)(kMemSerialization);
                entry.destroyedPathIDs->push_back(identifier.pathID);
            }
        }
    }
    m_Remapper->Remove(instanceID);
}

void PersistentManager::LockMain() noexcept
{
    m_MainMutex.Lock();
    ApplyDeferredUnpersists();
}

void PersistentManager::ApplyDeferredUnpersists() noexcept
{
    if (!m_HasDeferredUnpersists.load(std::memory_order_acquire))
        return;
    dynamic_array<DeferredUnpersist> pending(kMemTempAlloc);
    {
        MutexAutoLock deferredLock(m_DeferredMutex);
        pending.swap(m_DeferredUnpersists);
        m_HasDeferredUnpersists.store(false, std::memory_order_relaxed);
    }
    for (const DeferredUnpersist& item : pending)
        ForgetFileLocation(item.instanceID, item.mode);
}

bool PersistentManager::RemoveObjectsFromPath(const core::string& pathName) noexcept
{
    MainLock lock(*this);
    const int fileIndex = InsertPathName(pathName, false);
    if (fileIndex == -1)
        return false;
    dynamic_array<int32_t> removed(kMemTempAlloc);
    m_Remapper->RemoveCompleteSerializedFile(fileIndex, removed);
    return true;
}

void PersistentManager::GetLoadedInstanceIDsAtPath(const core::string& pathName, InstanceIDSet& out) noexcept
{
    MainLock lock(*this);
    const int fileIndex = InsertPathName(pathName, false);
    InstanceIDMap* map = Object::GetInstanceIDMap();
    if (fileIndex == -1 || map == nullptr)
        return;
    for (const std::pair<const int32_t, Object*>& entry : *map)
    {
        FileObjectIdentifier identifier;
        if (entry.first > 0 && m_Remapper->InstanceIDToFileObjectIdentifier(entry.first, identifier) &&
            identifier.serializedFileIndex == fileIndex)
            out.insert(entry.first);
    }
}

// ---- What files hold ----

SerializedFile* PersistentManager::GetSerializedFileIfObjectAvailable(int fileIndex, int64_t pathID) noexcept
{
    if (fileIndex < 0 || size_t(fileIndex) >= m_Streams.size())
        return nullptr;
    StreamEntry& entry = GetStreamEntry(fileIndex);
    if (entry.file == nullptr || !entry.file->IsAvailable(pathID) || IsPathIDDestroyed(entry, pathID))
        return nullptr;
    return entry.file;
}

const TypeRTTI* PersistentManager::GetSerializedTypeOf(const FileObjectIdentifier& identifier) noexcept
{
    SerializedFile* file =
        GetSerializedFileIfObjectAvailable(identifier.serializedFileIndex, identifier.pathID);
    return file != nullptr ? file->GetTypeOf(identifier.pathID) : nullptr;
}

const TypeRTTI* PersistentManager::GetSerializedType(int32_t instanceID) noexcept
{
    MainLock lock(*this);
    FileObjectIdentifier identifier;
    if (!m_Remapper->InstanceIDToFileObjectIdentifier(instanceID, identifier))
        return nullptr;
    return GetSerializedTypeOf(identifier);
}

const TypeRTTI* PersistentManager::GetSerializedTypeAtPath(const core::string& pathName,
                                                           int64_t pathID) noexcept
{
    MainLock lock(*this);
    return GetSerializedTypeOf(FileObjectIdentifier{InsertPathName(pathName, true), pathID});
}

void PersistentManager::GetSerializedTypes(const dynamic_array<int32_t>& instanceIDs,
                                           dynamic_array<const TypeRTTI*>& out) noexcept
{
    MainLock lock(*this);
    for (int32_t instanceID : instanceIDs)
    {
        FileObjectIdentifier identifier;
        out.push_back(m_Remapper->InstanceIDToFileObjectIdentifier(instanceID, identifier)
                          ? GetSerializedTypeOf(identifier)
                          : nullptr);
    }
}

void PersistentManager::GetSerializedTypesAndIdentifiers(
    const dynamic_array<int32_t>& instanceIDs, dynamic_array<const TypeRTTI*>& types,
    dynamic_array<FileObjectIdentifier>& identifiers) noexcept
{
    MainLock lock(*this);
    for (int32_t instanceID : instanceIDs)
    {
        FileObjectIdentifier identifier;
        const bool fileBacked = m_Remapper->InstanceIDToFileObjectIdentifier(instanceID, identifier);
        types.push_back(fileBacked ? GetSerializedTypeOf(identifier) : nullptr);
        identifiers.push_back(identifier);
    }
}

void PersistentManager::GetAllFileIDs(const core::string& pathName, dynamic_array<int64_t>& out) noexcept
{
    MainLock lock(*this);
    const int fileIndex = InsertPathName(pathName, true);
    StreamEntry& entry = GetStreamEntry(fileIndex);
    if (entry.file == nullptr)
        return;
    const size_t first = out.size();
    entry.file->GetAllFileIDs(out);
    if (entry.destroyedPathIDs == nullptr)
        return;
    size_t kept = first;
    for (size_t i = first; i < out.size(); ++i)
        if (!IsPathIDDestroyed(entry, out[i]))
            out[kept++] = out[i];
    out.resize_uninitialized(kept);
}

void PersistentManager::GetAllFileIDsAndTypes(const core::string& pathName, dynamic_array<int64_t>& pathIDs,
                                              dynamic_array<const TypeRTTI*>& types) noexcept
{
    MainLock lock(*this);
    const int fileIndex = InsertPathName(pathName, true);
    StreamEntry& entry = GetStreamEntry(fileIndex);
    if (entry.file == nullptr)
        return;
    dynamic_array<int64_t> all(kMemTempAlloc);
    entry.file->GetAllFileIDs(all);
    for (int64_t pathID : all)
    {
        if (IsPathIDDestroyed(entry, pathID))
            continue;
        pathIDs.push_back(pathID);
        types.push_back(entry.file->GetTypeOf(pathID));
    }
}

bool PersistentManager::IsObjectAvailable(int32_t instanceID) noexcept
{
    MainLock lock(*this);
    FileObjectIdentifier identifier;
    if (!m_Remapper->InstanceIDToFileObjectIdentifier(instanceID, identifier))
        return false;
    SerializedFile* file =
        GetSerializedFileIfObjectAvailable(identifier.serializedFileIndex, identifier.pathID);
    if (file == nullptr)
        return false;
    const TypeRTTI* type = file->GetTypeOf(identifier.pathID);
    return type != nullptr && !type->isAbstract;
}

// ---- Loading ----

LoadItem PersistentManager::ResolveItem(int32_t instanceID) noexcept
{
    // An object destroyed under the registry lock since this thread took the main mutex must not
    // be read back from its file.
    ApplyDeferredUnpersists();
    FileObjectIdentifier identifier;
    if (instanceID == 0 || !m_Remapper->InstanceIDToFileObjectIdentifier(instanceID, identifier))
        return LoadItem{0, 0, 0};
    return LoadItem{identifier.serializedFileIndex, identifier.pathID, instanceID};
}

Object* PersistentManager::ReadObject(int32_t instanceID) noexcept
{
    m_IntegrationMutex.Lock();
    if (Object* integrated = IntegrateThreadedObject(instanceID))
        return integrated;

    MainLock lock(*this);
    if (m_ActiveReadFileIndex != -1)
    {
        ErrorString("Recursive Serialization is not supported. You can't dereference a PPtr while loading. "
                    "(Constructors of C# classes may not load objects either. See stacktrace.)");
        return nullptr;
    }
    Object* object = LoadObject(instanceID);
    if (object != nullptr)
        LoadAndIntegrateAllPendingObjects();
    return object;
}

Object* PersistentManager::LoadObject(int32_t instanceID) noexcept
{
    MainLock lock(*this);
    {
        MutexAutoLock integrationLock(m_IntegrationMutex);
        IntegrationTable::const_iterator found = m_IntegrationTable.find(instanceID);
        if (found != m_IntegrationTable.end() && found->second.readRequested)
            return found->second.object;
    }
    FileObjectIdentifier identifier;
    if (!m_Remapper->InstanceIDToFileObjectIdentifier(instanceID, identifier))
        return nullptr;
    return ReadObjectThreaded(
        instanceID, LoadItem{identifier.serializedFileIndex, identifier.pathID, instanceID}, nullptr, true);
}

Object* PersistentManager::GetObjectBeingLoaded(int32_t instanceID) noexcept
{
    {
        MutexAutoLock integrationLock(m_IntegrationMutex);
        LockObjectRegistry();
        InstanceIDMap* map = Object::GetInstanceIDMap();
        InstanceIDMap::const_iterator inMap = map->find(instanceID);
        Object* object = inMap != map->end() ? inMap->second : nullptr;
        UnlockObjectRegistry();
        if (object != nullptr)
            return object;
        IntegrationTable::const_iterator found = m_IntegrationTable.find(instanceID);
        if (found != m_IntegrationTable.end())
            return found->second.object;
    }
    MainLock lock(*this);
    FileObjectIdentifier identifier;
    if (!m_Remapper->InstanceIDToFileObjectIdentifier(instanceID, identifier))
        return nullptr;
    SerializedFile* file =
        GetSerializedFileIfObjectAvailable(identifier.serializedFileIndex, identifier.pathID);
    if (file == nullptr)
        return nullptr;
    LoadedObjectRecord* record =
        FindOrProduceForLoading(*file, identifier.serializedFileIndex, identifier.pathID, instanceID, false);
    return record != nullptr ? record->object : nullptr;
}

Object* PersistentManager::GetObjectLoadedByLoadingThread(int32_t instanceID) noexcept
{
    MutexAutoLock integrationLock(m_IntegrationMutex);
    IntegrationTable::const_iterator found = m_IntegrationTable.find(instanceID);
    return found != m_IntegrationTable.end() && found->second.loaded ? found->second.object : nullptr;
}

Object* PersistentManager::ProduceObject(SerializedFile& file, int fileIndex, int64_t pathID,
                                         int32_t instanceID) noexcept
{
    SerializedFile::ProduceData data;
    if (!file.GetProduceData(pathID, data))
        return nullptr;
    Object* object = Object::Produce(data.type, instanceID, data.label, kCreateOnLoadingThread);
    if (object == nullptr)
    {
        if (data.type == nullptr)
            ErrorString("Could not produce class with NULL type.");
        else
            ErrorString(
                FormatString("Could not produce class with ID %d.\nThis could be caused by a class being "
                             "stripped from the build even though it is needed. Try disabling 'Strip "
                             "Engine Code' in Player Settings.",
                             data.type->persistentTypeID)
                    .c_str());
        return nullptr;
    }
    return object;
}

LoadedObjectRecord* PersistentManager::FindOrProduceForLoading(SerializedFile& file, int fileIndex,
                                                               int64_t pathID, int32_t instanceID,
                                                               bool readRequested) noexcept
{
    MutexAutoLock integrationLock(m_IntegrationMutex);
    IntegrationTable::iterator found = m_IntegrationTable.find(instanceID);
    if (found != m_IntegrationTable.end())
    {
        if (readRequested && !found->second.readRequested)
        {
            found->second.readRequested = true;
            --m_UnrequestedRecords;
        }
        return &found->second;
    }
    Object* object = ProduceObject(file, fileIndex, pathID, instanceID);
    if (object == nullptr)
        return nullptr;
    std::pair<IntegrationTable::iterator, bool> inserted = m_IntegrationTable.insert(
        std::make_pair(instanceID, LoadedObjectRecord{object, instanceID, false, readRequested}));
    if (!readRequested)
        ++m_UnrequestedRecords;
    return &inserted.first->second;
}

Object* PersistentManager::ReadObjectThreaded(int32_t instanceID, const LoadItem& item, SerializedFile* file,
                                              bool persistent) noexcept
{
    if (file == nullptr)
        file = GetSerializedFileIfObjectAvailable(item.serializedFileIndex, item.pathID);
    if (file == nullptr)
        return nullptr;
    LoadedObjectRecord* record =
        FindOrProduceForLoading(*file, item.serializedFileIndex, item.pathID, instanceID, true);
    if (record == nullptr)
        return nullptr;
    // The table may grow while the data is read (pointers produce their targets): keep the object.
    Object* object = record->object;

    m_ActiveReadFileIndex = item.serializedFileIndex;
    file->ReadObject(item.pathID, 1, persistent, nullptr, nullptr, *object);
    m_ActiveReadFileIndex = -1;

    MutexAutoLock integrationLock(m_IntegrationMutex);
    object->AfterLoadOnLoaderThread();
    IntegrationTable::iterator found = m_IntegrationTable.find(instanceID);
    if (found != m_IntegrationTable.end())
        found->second.loaded = true;
    return object;
}

void PersistentManager::DropAlreadyLoaded(int32_t* instanceIDs, size_t count) noexcept
{
    {
        MutexAutoLock integrationLock(m_IntegrationMutex);
        for (size_t i = 0; i < count; ++i)
            if (m_IntegrationTable.find(instanceIDs[i]) != m_IntegrationTable.end())
                instanceIDs[i] = 0;
    }
    LockObjectRegistry();
    DropInstanceIDsInMap(instanceIDs, count);
    UnlockObjectRegistry();
}

namespace
{
bool LoadItemLess(const LoadItem& a, const LoadItem& b)
{
    if (a.serializedFileIndex != b.serializedFileIndex)
        return a.serializedFileIndex < b.serializedFileIndex;
    return a.pathID < b.pathID;
}
} // namespace

void PersistentManager::LoadObjectsThreaded(const int32_t* instanceIDs, size_t count, LoadProgress& progress,
                                            bool sort) noexcept
{
    if (count == 0)
        return;
    MainLock lock(*this);
    dynamic_array<int32_t> ids(kMemTempAlloc);
    ids.assign(instanceIDs, instanceIDs + count);
    DropAlreadyLoaded(ids.data(), ids.size());

    dynamic_array<LoadItem> items(kMemTempAlloc);
    items.reserve(count);
    for (int32_t instanceID : ids)
        items.push_back(ResolveItem(instanceID));
    if (sort)
        std::sort(items.begin(), items.end(), LoadItemLess);

    for (const LoadItem& item : items)
    {
        if (IsAbortLoading())
            break;
        progress.Advance();
        if (item.instanceID == 0)
            continue;
        if (Object* object = ReadObjectThreaded(item.instanceID, item, nullptr, true))
            progress.Report(object);
    }
    LoadRemainingProducedObjects();
}

int PersistentManager::LoadFileCompletelyThreaded(const core::string& pathName, const int64_t* pathIDs,
                                                  int32_t* instanceIDs, int count, uint32_t options,
                                                  LoadProgress& progress) noexcept
{
    MainLock lock(*this);
    const int fileIndex = InsertPathName(pathName, true);
    SerializedFile* file = GetStreamEntry(fileIndex).file;
    if (file == nullptr)
        return 1;

    dynamic_array<int64_t> ownPathIDs(kMemTempAlloc);
    dynamic_array<int32_t> ownInstanceIDs(kMemTempAlloc);
    if (count == -1)
    {
        GetAllFileIDs(pathName, ownPathIDs);
        count = int(ownPathIDs.size());
        progress.total += float(count);
        ownInstanceIDs.resize_initialized(size_t(count), 0);
        pathIDs = ownPathIDs.data();
        instanceIDs = ownInstanceIDs.data();
    }
    if (count <= 0)
    {
        LoadRemainingProducedObjects();
        return 0;
    }

    bool preallocated = false;
    if (options & kPreallocateInstanceIDs)
    {
        int64_t lowest = 0;
        int64_t highest = 0;
        for (int i = 0; i < count; ++i)
        {
            lowest = std::min(lowest, pathIDs[i]);
            highest = std::max(highest, pathIDs[i]);
        }
        // A block that would not fit is not worth the risk: identifiers are then handed out singly.
        preallocated = m_Remapper->PreallocateRange(fileIndex, lowest, highest);
    }
    if (preallocated)
    {
        for (int i = 0; i < count; ++i)
            instanceIDs[i] = int32_t(int64_t(m_Remapper->GetPreallocatedFirst()) + 2 * pathIDs[i]);
    }
    else
    {
        for (int i = 0; i < count; ++i)
            instanceIDs[i] = m_Remapper->GetOrGenerateInstanceID(FileObjectIdentifier{fileIndex, pathIDs[i]});
        DropAlreadyLoaded(instanceIDs, size_t(count));
    }

    {
        // One growth up front instead of a rehash every time the table doubles during the read.
        MutexAutoLock integrationLock(m_IntegrationMutex);
        m_IntegrationTable.resize(m_IntegrationTable.size() + size_t(count));
    }
    // Objects of a reserved block belong to no file once read, also when the block did not fit and
    // identifiers were handed out singly: a scene's objects must be destroyable by a scene change.
    const bool freshObjects = (options & kPreallocateInstanceIDs) != 0;
    for (int i = 0; i < count; ++i)
    {
        progress.Advance();
        if (instanceIDs[i] == 0)
            continue;
        if (Object* object = ReadObjectThreaded(
                instanceIDs[i], LoadItem{fileIndex, pathIDs[i], instanceIDs[i]}, file, !freshObjects))
            progress.Report(object);
    }
    LoadRemainingProducedObjects();
    if (preallocated)
        m_Remapper->ClearPreallocatedRange();
    else if (freshObjects)
    {
        // A second load of the same file then gets identifiers of its own.
        for (int i = 0; i < count; ++i)
            if (instanceIDs[i] != 0)
                m_Remapper->Remove(instanceIDs[i]);
    }
    return 0;
}

int PersistentManager::LoadFileCompletely(const core::string& pathName) noexcept
{
    MainLock lock(*this);
    LoadProgress progress;
    const int result = LoadFileCompletelyThreaded(pathName, nullptr, nullptr, -1, 0, progress);
    IntegrateAllThreadedObjects();
    return result;
}

void PersistentManager::LoadRemainingProducedObjects() noexcept
{
    MainLock lock(*this);
    dynamic_array<LoadItem> items(kMemTempAlloc);
    for (;;)
    {
        items.clear();
        {
            MutexAutoLock integrationLock(m_IntegrationMutex);
            if (m_UnrequestedRecords == 0)
                return;
            for (IntegrationTable::iterator i = m_IntegrationTable.begin(); i != m_IntegrationTable.end();
                 ++i)
            {
                if (i->second.readRequested)
                    continue;
                // Asked for now: an object whose read fails must not be collected again forever.
                i->second.readRequested = true;
                items.push_back(LoadItem{0, 0, i->first});
            }
            m_UnrequestedRecords = 0;
        }
        if (items.empty())
            return;
        for (LoadItem& item : items)
            item = ResolveItem(item.instanceID);
        std::sort(items.begin(), items.end(), LoadItemLess);
        for (const LoadItem& item : items)
            if (item.instanceID != 0)
                ReadObjectThreaded(item.instanceID, item, nullptr, true);
    }
}

void PersistentManager::LoadAndIntegrateAllPendingObjects() noexcept
{
    MutexAutoLock integrationLock(m_IntegrationMutex);
    while (!m_IntegrationTable.empty())
    {
        LoadRemainingProducedObjects();
        IntegrateAllThreadedObjects();
    }
}

void PersistentManager::CollectInIdentifierOrder(dynamic_array<Object*>& objects) noexcept
{
    const size_t count = m_IntegrationTable.size();
    if (count == 0)
        return;
    int64_t lowest = INT64_MAX;
    int64_t highest = INT64_MIN;
    bool even = true;
    for (IntegrationTable::const_iterator i = m_IntegrationTable.begin(); i != m_IntegrationTable.end(); ++i)
    {
        lowest = std::min<int64_t>(lowest, i->first);
        highest = std::max<int64_t>(highest, i->first);
        even = even && (i->first & 1) == 0;
    }
    // File-backed identifiers are even and a batch's lie close together (a whole file's are one
    // reserved block): placed by identifier, the objects come out in the order the awake step
    // sorts them into and in the order they were made in, so the steps after this walk them
    // front to back instead of in hash order. Other batches keep the table's order.
    const int64_t slots = (highest - lowest) / 2 + 1;
    if (even && slots <= int64_t(count) * 2 + 64)
        objects.resize_initialized(size_t(slots), nullptr);
    if (objects.size() != size_t(slots))
    {
        objects.clear();
        objects.reserve(count);
        for (IntegrationTable::const_iterator i = m_IntegrationTable.begin(); i != m_IntegrationTable.end();
             ++i)
            objects.push_back(i->second.object);
        return;
    }
    for (IntegrationTable::const_iterator i = m_IntegrationTable.begin(); i != m_IntegrationTable.end(); ++i)
        objects[size_t((int64_t(i->first) - lowest) / 2)] = i->second.object;
    size_t kept = 0;
    for (size_t slot = 0; slot < objects.size(); ++slot)
        if (objects[slot] != nullptr)
            objects[kept++] = objects[slot];
    objects.resize_uninitialized(kept);
}

void PersistentManager::IntegrateAllThreadedObjects() noexcept
{
    AwakeFromLoadQueue queues(kMemTempAlloc);
    {
        MutexAutoLock integrationLock(m_IntegrationMutex);
        dynamic_array<Object*> objects(kMemTempAlloc);
        CollectInIdentifierOrder(objects);
        queues.AddAll(objects.data(), objects.size());
        m_IntegrationTable.clear();
        m_UnrequestedRecords = 0;
    }
    // Sorted first, the objects enter the map in the order they were made in, which is the order
    // they lie in memory; the awake step then finds its queues sorted.
    queues.SortByID();
    queues.RegisterObjects();
    for (int q = 0; q < AwakeFromLoadQueue::kQueueCount; ++q)
        for (const AwakeFromLoadQueue::Item& item : queues.GetQueue(q))
            CheckLoadedGameManager(*item.object);
    queues.AwakeFromLoadSortedByID(kAfterLoadIntegrated, false);
}

Object* PersistentManager::IntegrateThreadedObject(int32_t instanceID) noexcept
{
    IntegrationTable::iterator found = m_IntegrationTable.find(instanceID);
    if (found == m_IntegrationTable.end() || !found->second.loaded)
    {
        m_IntegrationMutex.Unlock();
        return nullptr;
    }
    Object* object = found->second.object;
    m_IntegrationTable.erase(found);
    Object::InsertInInstanceIDMapWithLock(object);
    m_IntegrationMutex.Unlock();
    AfterLoadIntegrated(*object);
    return object;
}

void PersistentManager::ExtractAwakeRecords(const int32_t* instanceIDs, size_t count,
                                            AwakeFromLoadQueue& queues) noexcept
{
    MutexAutoLock integrationLock(m_IntegrationMutex);
    for (size_t i = 0; i < count; ++i)
    {
        IntegrationTable::iterator found = m_IntegrationTable.find(instanceIDs[i]);
        if (found == m_IntegrationTable.end())
            continue;
        queues.Add(*found->second.object);
        if (!found->second.readRequested)
            --m_UnrequestedRecords;
        m_IntegrationTable.erase(found);
    }
}

void PersistentManager::CollectIntegrationInstanceIDs(dynamic_array<int32_t>& queue) noexcept
{
    MutexAutoLock integrationLock(m_IntegrationMutex);
    AwakeFromLoadQueue queues(kMemTempAlloc);
    for (IntegrationTable::iterator i = m_IntegrationTable.begin(); i != m_IntegrationTable.end(); ++i)
        queues.Add(*i->second.object);
    for (int q = 0; q < AwakeFromLoadQueue::kQueueCount; ++q)
        for (const AwakeFromLoadQueue::Item& item : queues.GetQueue(q))
            queue.push_back(item.instanceID);
}

bool PersistentManager::ReloadFromDisk(Object* object) noexcept
{
    MainLock lock(*this);
    const int32_t instanceID = object->GetInstanceID();
    FileObjectIdentifier identifier;
    if (!m_Remapper->InstanceIDToFileObjectIdentifier(instanceID, identifier))
    {
        LogMessage("Trying to reload asset from disk that is not stored on disk", 0, "", __LINE__, kError,
                   instanceID, 0, nullptr);
        return false;
    }
    SerializedFile* file =
        GetSerializedFileIfObjectAvailable(identifier.serializedFileIndex, identifier.pathID);
    if (file == nullptr)
    {
        LogMessage("Trying to reload asset but can't find object on disk", 0, "", __LINE__, kError,
                   instanceID, 0, nullptr);
        return false;
    }
    m_ActiveReadFileIndex = identifier.serializedFileIndex;
    file->ReadObject(identifier.pathID, 1, true, nullptr, nullptr, *object);
    object->AfterLoadOnLoaderThread();
    m_ActiveReadFileIndex = -1;
    AfterLoadIntegrated(*object);
    LoadAndIntegrateAllPendingObjects();
    return true;
}

size_t PersistentManager::GetIntegrationTableSize() noexcept
{
    MutexAutoLock integrationLock(m_IntegrationMutex);
    return m_IntegrationTable.size();
}

// ---- The path-name manager ----

PathNamePersistentManager::PathNamePersistentManager() noexcept {}

PathNamePersistentManager::~PathNamePersistentManager() noexcept
{
    m_PathToFileIndex.clear();
    m_PathNames.clear();
}

int PathNamePersistentManager::InsertFileIdentifier(const ExternalFileEntry& entry, bool create) noexcept
{
    return InsertPathName(entry.pathName, create);
}

int PathNamePersistentManager::InsertPathName(const core::string& pathName, bool create) noexcept
{
    const core::string key = ToLower(pathName);
    std::map<core::string, int>::const_iterator found = m_PathToFileIndex.find(key);
    if (found != m_PathToFileIndex.end())
        return found->second;
    if (!create)
        return -1;
    const int index = int(m_PathNames.size());
    m_PathToFileIndex.insert(std::make_pair(key, index));
    m_PathNames.push_back(pathName);
    AddStream();
    return index;
}

core::string PathNamePersistentManager::GetPathNameForIndex(int fileIndex) noexcept
{
    if (fileIndex < 0 || size_t(fileIndex) >= m_PathNames.size())
        return core::string();
    return m_PathNames[size_t(fileIndex)];
}

ExternalFileEntry PathNamePersistentManager::GetFileIdentifier(int fileIndex) noexcept
{
    ExternalFileEntry entry;
    entry.pathName = GetPathNameForIndex(fileIndex);
    return entry;
}

// ---- The single manager ----

PersistentManager& GetPersistentManager() noexcept
{
    return *gPersistentManager;
}

bool HasPersistentManager() noexcept
{
    return gPersistentManager != nullptr;
}

PersistentManager* InitPathNamePersistentManager() noexcept
{
    gPersistentManager = VEMRO_NEW(PathNamePersistentManager, kMemManager)();
    SetObjectPersistenceServices(ObjectPersistenceServices{
        &ServiceReadObject, &ServiceGetObjectLoadedByLoadingThread, &ServiceGetObjectBeingLoaded,
        &ServiceMakeObjectUnpersistent, &ServiceIsObjectAvailable});
    SetDefaultPPtrConversion(
        PPtrConversion{&ConversionInstanceIDToLocal, &ConversionLocalToInstanceID, gPersistentManager});
    SetGameManagerLoadServices(GameManagerLoadServices{
        &LoadServiceGetInstanceID, nullptr, &LoadServiceLoadObjectsThreaded, &LoadServiceLoadFileCompletely});
    return gPersistentManager;
}

void CleanupPersistentManager() noexcept
{
    SetGameManagerLoadServices(GameManagerLoadServices{});
    SetDefaultPPtrConversion(PPtrConversion{nullptr, nullptr, nullptr});
    SetObjectPersistenceServices(ObjectPersistenceServices{});
    VEMRO_DELETE(gPersistentManager, kMemManager);
    gPersistentManager = nullptr;
}
