#pragma once
// The one place that knows which serialized file holds which object: the table of every file the
// running system has referred to (by global file index), the files opened on demand, the mapping
// between file-backed instance identifiers and (file index, path identifier), and the loading of
// objects by identifier, on the calling thread or on the loading thread, with their integration.
//
// Threads: three recursive mutexes. The main mutex guards the path and stream tables, the per-file
// maps, the identifier mapping and the active file indices; the integration mutex guards the table
// of loaded objects that wait for integration; the set mutex guards only the explicitly loaded set.
// Lock order: main, integration, then the object registry, on every path; the set mutex and the
// queue of deferred unpersists come after main and take nothing inside. A thread that holds the
// registry never waits for main: MakeObjectUnpersistent queues its work instead, and every holder
// of main applies the queue before it looks identifiers up. Operations marked "caller holds main"
// take no lock of their own.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include <sparsehash/dense_hash_map>

#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/core/threads/Mutex.h"
#include "Runtime/objects/HashInteger32.h"
#include "Runtime/serialize/InstanceIDRemapper.h"
#include "Runtime/serialize/SerializedFile.h"

class AwakeFromLoadQueue;
class Object;
struct TypeRTTI;

typedef std::set<int32_t> InstanceIDSet;

struct StreamEntry
{
    SerializedFile* file;                     // null while the file is closed
    dynamic_array<int64_t>* destroyedPathIDs; // null until an object of the file is destroyed
    int32_t loadError;                        // result of the last attempt to open the file
};

// The object first: 16 bytes, so a table entry with its key takes 24 (whole-file loads put every
// object of the file in the table at once).
struct LoadedObjectRecord
{
    Object* object;     // not in the instance-identifier map while the record exists
    int32_t instanceID; // 4
    bool loaded;        // its data has been read
    bool readRequested; // false: only produced because another object points at it
};
static_assert(sizeof(LoadedObjectRecord) == 16, "object, identifier, two flags");

struct LoadItem
{
    int32_t serializedFileIndex; // 4, then 4 of padding
    int64_t pathID;              // 8
    int32_t instanceID;          // 4, then 4 of padding
};
static_assert(sizeof(LoadItem) == 24, "file index, path identifier, instance identifier");

struct LoadProgress
{
    typedef void (*Callback)(Object* object, void* userData);

    float* progress = nullptr; // receives the fraction done, or null
    float scale = 1.f;         // the value that stands for completion of this batch
    float total = 0.f;         // objects to load
    float done = 0.f;          // objects handled so far
    std::vector<std::pair<Callback, void*>> callbacks;

    void Advance() noexcept;
    void Report(Object* object) const noexcept;
};

class PersistentManager
{
public:
    enum : uint32_t
    {
        kCacheBlockSize = 7168,
        // Option bit of LoadFileCompletelyThreaded: one reserved block of identifiers for the file.
        kPreallocateInstanceIDs = 1,
    };

    PersistentManager() noexcept;
    virtual ~PersistentManager() noexcept;
    PersistentManager(const PersistentManager&) = delete;
    PersistentManager& operator=(const PersistentManager&) = delete;

    // ---- The path table (the concrete manager keeps it) ----
    virtual int InsertFileIdentifier(const ExternalFileEntry& entry, bool create) noexcept = 0;
    // Global file index of a path name (ASCII case ignored); -1 when it has none and create is false.
    virtual int InsertPathName(const core::string& pathName, bool create) noexcept = 0;
    virtual core::string GetPathNameForIndex(int fileIndex) noexcept = 0;
    virtual ExternalFileEntry GetFileIdentifier(int fileIndex) noexcept = 0;

    // ---- Files ----
    // Caller holds main. The entry, its file opened first when closed (the file may stay closed).
    // The reference is valid until the next operation that can add a file index.
    StreamEntry& GetStreamEntry(int fileIndex) noexcept;
    SerializedFile* GetSerializedFile(const core::string& pathName) noexcept;
    bool IsStreamOpen(const core::string& pathName) noexcept;
    bool LoadFileStream(const core::string& pathName, const core::string& realPath, uint32_t options,
                        uint64_t startOffset = 0, int64_t maximumSize = -1) noexcept;
    void UnloadStream(const core::string& pathName, bool freeDestroyed) noexcept;
    void UnloadUnusedStreams() noexcept;
    bool IsStreamLoaded(const core::string& pathName) noexcept;
    void SetPathRemap(const core::string& pathName, const core::string& realPath) noexcept;
    core::string ReportLoadError(const core::string& pathName) noexcept;
    size_t GetStreamCount() const noexcept { return m_Streams.size(); }

    // ---- Identifiers ----
    int32_t GetInstanceIDFromPathAndFileID(const core::string& pathName, int64_t pathID) noexcept;
    // Caller holds main; relative to the file being read (0 when none is).
    int32_t LocalIdentifierToInstanceID(const LocalObjectIdentifier& local) noexcept;
    // Caller holds main; relative to the file being written ({0, 0} when none is).
    LocalObjectIdentifier InstanceIDToLocalIdentifier(int32_t instanceID) noexcept;
    bool InstanceIDToFileObjectIdentifier(int32_t instanceID, FileObjectIdentifier& out) noexcept;
    // mode 1: the object was destroyed (its file no longer lists it); 0: only forget the location.
    void MakeObjectUnpersistent(int32_t instanceID, int mode) noexcept;
    bool RemoveObjectsFromPath(const core::string& pathName) noexcept;
    void GetLoadedInstanceIDsAtPath(const core::string& pathName, InstanceIDSet& out) noexcept;
    InstanceIDRemapper& GetRemapper() noexcept { return *m_Remapper; }

    // ---- What files hold ----
    const TypeRTTI* GetSerializedType(int32_t instanceID) noexcept;
    const TypeRTTI* GetSerializedTypeAtPath(const core::string& pathName, int64_t pathID) noexcept;
    void GetSerializedTypes(const dynamic_array<int32_t>& instanceIDs,
                            dynamic_array<const TypeRTTI*>& out) noexcept;
    void GetSerializedTypesAndIdentifiers(const dynamic_array<int32_t>& instanceIDs,
                                          dynamic_array<const TypeRTTI*>& types,
                                          dynamic_array<FileObjectIdentifier>& identifiers) noexcept;
    void GetAllFileIDs(const core::string& pathName, dynamic_array<int64_t>& out) noexcept;
    void GetAllFileIDsAndTypes(const core::string& pathName, dynamic_array<int64_t>& pathIDs,
                               dynamic_array<const TypeRTTI*>& types) noexcept;
    bool IsObjectAvailable(int32_t instanceID) noexcept;
    // Caller holds main.
    SerializedFile* GetSerializedFileIfObjectAvailable(int fileIndex, int64_t pathID) noexcept;

    void Lock() noexcept { LockMain(); }
    void Unlock() noexcept { m_MainMutex.Unlock(); }
    Mutex& GetIntegrationMutex() noexcept { return m_IntegrationMutex; }
    // Any thread. While set, a threaded batch load stops before its next object (a player that is
    // quitting does not wait for the rest).
    void SetAbortLoading(bool abort) noexcept { m_AbortLoading.store(abort, std::memory_order_release); }
    bool IsAbortLoading() const noexcept { return m_AbortLoading.load(std::memory_order_acquire); }

    // ---- Loading and integration ----
    // The synchronous load behind a pointer that finds no object in memory.
    Object* ReadObject(int32_t instanceID) noexcept;
    Object* LoadObject(int32_t instanceID) noexcept;
    // From a pointer read during a load: the object at once, produced empty when not read yet.
    Object* GetObjectBeingLoaded(int32_t instanceID) noexcept;
    Object* GetObjectLoadedByLoadingThread(int32_t instanceID) noexcept;
    // Caller holds main.
    Object* ReadObjectThreaded(int32_t instanceID, const LoadItem& item, SerializedFile* file,
                               bool persistent) noexcept;
    void LoadObjectsThreaded(const int32_t* instanceIDs, size_t count, LoadProgress& progress,
                             bool sort) noexcept;
    // 0 when loaded, 1 when the file cannot be opened. count -1 loads every object of the file.
    int LoadFileCompletelyThreaded(const core::string& pathName, const int64_t* pathIDs, int32_t* instanceIDs,
                                   int count, uint32_t options, LoadProgress& progress) noexcept;
    int LoadFileCompletely(const core::string& pathName) noexcept;
    void LoadRemainingProducedObjects() noexcept;
    void LoadAndIntegrateAllPendingObjects() noexcept;
    void IntegrateAllThreadedObjects() noexcept;
    // The caller has taken the integration mutex; this releases it.
    Object* IntegrateThreadedObject(int32_t instanceID) noexcept;
    void ExtractAwakeRecords(const int32_t* instanceIDs, size_t count, AwakeFromLoadQueue& queues) noexcept;
    // Appends the identifiers of every waiting object, by awake queue, then in table order.
    void CollectIntegrationInstanceIDs(dynamic_array<int32_t>& queue) noexcept;
    void DropAlreadyLoaded(int32_t* instanceIDs, size_t count) noexcept;
    bool ReloadFromDisk(Object* object) noexcept;
    size_t GetIntegrationTableSize() noexcept;

    int GetActiveReadFileIndex() const noexcept { return m_ActiveReadFileIndex; }

protected:
    // Appends an empty stream entry and empty per-file maps; the path table grew by one index.
    void AddStream() noexcept;

private:
    typedef google::dense_hash_map<int32_t, LoadedObjectRecord, HashInteger32Functor> IntegrationTable;

    // The main mutex, with the file locations that destruction under the registry lock asked to
    // forget applied first.
    class MainLock
    {
    public:
        explicit MainLock(PersistentManager& manager) noexcept : m_Manager(manager) { manager.LockMain(); }
        ~MainLock() noexcept { m_Manager.m_MainMutex.Unlock(); }
        MainLock(const MainLock&) = delete;
        MainLock& operator=(const MainLock&) = delete;

    private:
        PersistentManager& m_Manager;
    };
    struct DeferredUnpersist
    {
        int32_t instanceID;
        int mode;
    };
    void LockMain() noexcept;
    // Caller holds main.
    void ApplyDeferredUnpersists() noexcept;
    void ForgetFileLocation(int32_t instanceID, int mode) noexcept;
    typedef std::map<int32_t, int32_t> FileIndexMap;

    void PostOpenRegistration(int fileIndex) noexcept;
    void CleanupStream(StreamEntry& entry, bool freeDestroyed) noexcept;
    bool IsPathIDDestroyed(const StreamEntry& entry, int64_t pathID) const noexcept;
    core::string FindRealPath(const core::string& pathName) noexcept;
    LoadedObjectRecord* FindOrProduceForLoading(SerializedFile& file, int fileIndex, int64_t pathID,
                                                int32_t instanceID, bool readRequested) noexcept;
    Object* ProduceObject(SerializedFile& file, int fileIndex, int64_t pathID, int32_t instanceID) noexcept;
    LoadItem ResolveItem(int32_t instanceID) noexcept;
    // Caller holds the integration mutex. Every waiting object, by ascending instance identifier
    // where the identifiers allow placing them directly, else in table order.
    void CollectInIdentifierOrder(dynamic_array<Object*>& objects) noexcept;
    const TypeRTTI* GetSerializedTypeOf(const FileObjectIdentifier& identifier) noexcept;

    Mutex m_MainMutex;
    Mutex m_IntegrationMutex;
    std::atomic<bool> m_AbortLoading{false};
    Mutex m_LoadedSetMutex;
    // Taken last, under the registry or under main, with nothing taken inside it.
    Mutex m_DeferredMutex;
    dynamic_array<DeferredUnpersist> m_DeferredUnpersists;
    std::atomic<bool> m_HasDeferredUnpersists;
    dynamic_array<StreamEntry> m_Streams;
    std::vector<FileIndexMap> m_LocalToGlobalFileIndex;
    std::vector<FileIndexMap> m_GlobalToLocalFileIndex;
    InstanceIDRemapper* m_Remapper;
    std::vector<std::pair<core::string, core::string>> m_PathRemap; // by StrICmp of the name
    std::set<core::string> m_ExplicitlyLoaded;
    IntegrationTable m_IntegrationTable;
    // Records whose readRequested is false: LoadRemainingProducedObjects walks the table only when
    // there are any. Guarded by the integration mutex like the table.
    size_t m_UnrequestedRecords;
    int m_ActiveReadFileIndex;
    int m_ActiveWriteFileIndex;
};

class PathNamePersistentManager : public PersistentManager
{
public:
    PathNamePersistentManager() noexcept;
    ~PathNamePersistentManager() noexcept override;

    int InsertFileIdentifier(const ExternalFileEntry& entry, bool create) noexcept override;
    int InsertPathName(const core::string& pathName, bool create) noexcept override;
    core::string GetPathNameForIndex(int fileIndex) noexcept override;
    ExternalFileEntry GetFileIdentifier(int fileIndex) noexcept override;

private:
    std::map<core::string, int> m_PathToFileIndex; // keyed by the ASCII lower-case name
    std::vector<core::string> m_PathNames;         // as first inserted; position is the index
};

// The single manager; only valid between InitPathNamePersistentManager and CleanupPersistentManager.
PersistentManager& GetPersistentManager() noexcept;
bool HasPersistentManager() noexcept;
// Makes the manager and connects the object registry, the pointer transfers and the game-manager
// loading to it; the clean-up disconnects them again.
PersistentManager* InitPathNamePersistentManager() noexcept;
void CleanupPersistentManager() noexcept;
