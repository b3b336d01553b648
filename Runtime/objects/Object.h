#pragma once
// The root of every engine object, its instance identifier and the object registry.
//
// Identifier allocation, insertion into and removal from the instance-identifier map and deletion
// take the object-registry lock. The plain PPtr dereference and the searches by type read the map
// without it and are main-thread operations; other threads use InstanceIDToObjectThreadSafe.
#include <cstddef>
#include <cstdint>

#include <sparsehash/dense_hash_map>

#include "Runtime/Mono/ScriptingGCHandle.h"
#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/core/memory/MemLabels.h"
#include "Runtime/objects/EventEntry.h"
#include "Runtime/objects/HashInteger32.h"
#include "Runtime/objects/ObjectDefines.h"
#include "Runtime/objects/TransferKinds.h"
#include "Runtime/objects/TypeManager.h"

typedef google::dense_hash_map<int32_t, Object*, HashInteger32Functor> InstanceIDMap;

// AfterLoad modes in use.
enum AfterLoadMode
{
    kAfterLoadDefault = 0,
    kAfterLoadIntegrated = 3,
    kAfterLoadCreated = 4,
    kAfterLoadActivated = 8,
    kAfterLoadAnimated = 16,
};

void ObjectModelRuntimeInitialize() noexcept;
void ObjectModelRuntimeCleanup() noexcept;

class Object
{
public:
    explicit Object(MemLabelIdentifier label) noexcept;
    virtual ~Object() noexcept;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Runs while the object is being taken out of the registry.
    virtual void PrepareDestroy() noexcept {}
    virtual void AfterLoad(int mode) noexcept {}
    virtual void AfterLoadOnLoaderThread() noexcept {}
    virtual void CheckConsistency() noexcept {}
    virtual void Reset() noexcept {}
    // Runs right after Reset when a component is added, so defaults can come from the surroundings.
    virtual void ResetInContext() noexcept {}
    virtual const TypeRTTI* GetType() const noexcept { return &ms_Type; }
    virtual const char* GetName() const noexcept { return ""; }
    virtual void SetName(const char* name) noexcept {}
    virtual bool ClassPropertyFlag() const noexcept { return false; }
    virtual void SetHideFlags(int flags) noexcept;
    virtual size_t GetOwnedMemorySize() const noexcept { return 0; }
    virtual void SetManagedTwin(ScriptingObjectPtr* twin) noexcept;
    virtual bool HasPerObjectTypeTree() const noexcept { return false; }
    // One per transfer kind (serialization module); a class overrides all six or none.
    virtual void TransferVirtual(BinaryStreamWriter& transfer) noexcept {}
    virtual void TransferVirtual(BinaryStreamReaderT<false>& transfer) noexcept {}
    virtual void TransferVirtual(PPtrRemapTransfer& transfer) noexcept {}
    virtual void TransferVirtual(TypeTreeGenerator& transfer) noexcept {}
    virtual void TransferVirtual(BinaryStreamReaderT<true>& transfer) noexcept {}
    virtual void TransferVirtual(TypeCheckedReader& transfer) noexcept {}

    int32_t GetInstanceID() const noexcept { return m_InstanceID; }
    void SetInstanceID(int32_t instanceID) noexcept { m_InstanceID = instanceID; }

    MemLabelIdentifier GetMemoryLabel() const noexcept { return MemLabelIdentifier(m_Header & kLabelMask); }
    int GetHideFlags() const noexcept { return int((m_Header >> kHideFlagsShift) & kHideFlagsMask); }
    bool IsPersistent() const noexcept { return (m_Header & kPersistentBit) != 0; }
    void SetIsPersistent(bool persistent) noexcept;
    uint32_t GetRuntimeTypeIndex() const noexcept { return m_Header >> kTypeIndexShift; }
    void SetCachedTypeIndex() noexcept;
    const char* GetClassName() const noexcept;
    bool IsDerivedFrom(const TypeRTTI* type) const noexcept
    {
        return GetRuntimeTypeIndex() - type->runtimeTypeIndex < type->descendantCount;
    }

    // Main thread only. A listener added twice is two nodes; removal takes the newest first.
    void AddEventListener(ObjectEventCallback callback, void* userData) noexcept;
    void RemoveEventListener(ObjectEventCallback callback, void* userData) noexcept;
    bool HasEventListener(ObjectEventCallback callback, void* userData) const noexcept;
    void InvokeEvent(int eventKind) noexcept;
    ScriptingGCHandle& GetManagedTwinHandle() noexcept { return m_ManagedTwin; }

    static const TypeRTTI* GetTypeStatic() noexcept { return &ms_Type; }
    static TypeRTTI* GetTypeStorage() noexcept { return &ms_Type; }

    static void AllocateAndAssignInstanceID(Object* object) noexcept;
    static void AllocateAndAssignInstanceIDNoLock(Object* object) noexcept;
    static void InsertInInstanceIDMap(Object* object) noexcept;
    static void InsertInInstanceIDMapWithLock(Object* object) noexcept;
    static void InsertInInstanceIDMapSetTypeIndex(Object* object) noexcept;
    static void RemoveFromInstanceIDMap(Object* object) noexcept;
    static Object* Produce(const TypeRTTI* type, int32_t instanceID, MemLabelIdentifier label,
                           ObjectCreationMode mode) noexcept;
    static Object* ResolveInstanceID(int32_t instanceID) noexcept;
    static InstanceIDMap* GetInstanceIDMap() noexcept { return ms_InstanceIDMap; }

    // Header word: label (0-10), temporary marks (11-12), hide flags (13-19), persistent (20),
    // runtime type index (21-31).
    enum : uint32_t
    {
        kLabelMask = 0x7ffu,
        kTemporaryMarksShift = 11,
        kHideFlagsShift = 13,
        kHideFlagsMask = 0x7fu,
        kPersistentBit = 1u << 20,
        kTypeIndexShift = 21,
        kTypeIndexUnset = 0x7ffu,
    };

private:
    int32_t m_InstanceID;            // 4 bytes, at offset 8: managed code reads it in place
    uint32_t m_Header;               // 4 bytes
    EventEntry* m_EventList;         // 8 bytes
    ScriptingGCHandle m_ManagedTwin; // 24 bytes

    static TypeRTTI ms_Type;
    static InstanceIDMap* ms_InstanceIDMap;

    friend void ObjectModelRuntimeInitialize() noexcept;
    friend void ObjectModelRuntimeCleanup() noexcept;
};
static_assert(sizeof(Object) == 48, "vtable, identifier, header, event list, managed twin");

class EditorExtension : public Object
{
public:
    explicit EditorExtension(MemLabelIdentifier label) noexcept : Object(label) {}
    ~EditorExtension() noexcept override {}
    const TypeRTTI* GetType() const noexcept override { return &ms_Type; }
    static const TypeRTTI* GetTypeStatic() noexcept { return &ms_Type; }
    static TypeRTTI* GetTypeStorage() noexcept { return &ms_Type; }

private:
    static TypeRTTI ms_Type;
};
static_assert(sizeof(EditorExtension) == 48, "adds no field");

// Byte offset of the instance identifier in every object; managed code reads identifiers there.
int GetOffsetOfInstanceIDInCPlusPlusObject() noexcept;

// What the object registry needs of the persistent manager, which lives above it. Unset entries
// behave as a manager that knows no file.
struct ObjectPersistenceServices
{
    Object* (*readObject)(int32_t instanceID);
    Object* (*getObjectLoadedByLoadingThread)(int32_t instanceID);
    Object* (*getObjectBeingLoaded)(int32_t instanceID);
    void (*makeObjectUnpersistent)(int32_t instanceID, int mode);
    bool (*isObjectAvailable)(int32_t instanceID);
};
void SetObjectPersistenceServices(const ObjectPersistenceServices& services) noexcept;
const ObjectPersistenceServices& GetObjectPersistenceServices() noexcept;

// The object registry's lock. Lock order, on every thread: the persistent manager's main mutex,
// then its integration mutex, then the registry; the registry is innermost. A thread that holds
// the registry therefore never waits for the persistent manager: what destruction under the lock
// asks of the manager (forgetting file locations) is queued and applied by the manager under its
// own lock, and a pointer to an object that is not in memory does not start a load.
void LockObjectRegistry() noexcept;
void UnlockObjectRegistry() noexcept;
// Whether the calling thread holds the registry's lock (at any depth).
bool IsObjectRegistryLockedByCurrentThread() noexcept;
int32_t ReserveRuntimeInstanceID() noexcept;

Object* ReadObjectFromPersistentManager(int32_t instanceID) noexcept;
Object* InstanceIDToObjectThreadSafe(int32_t instanceID, int flags) noexcept;
Object* InstanceIDToObjectForLoad(int32_t instanceID, bool threaded) noexcept;
bool IsObjectLoadedOrAvailable(int32_t instanceID) noexcept;
void DropInstanceIDsInMap(int32_t* ids, size_t count) noexcept;

void FindObjectsOfTypeInMap(const TypeRTTI* type, dynamic_array<Object*>& out, bool sort) noexcept;
void FindInstanceIDsOfTypeInMap(const TypeRTTI* type, dynamic_array<int32_t>& out, bool sort) noexcept;

void DeleteObjectInternal(Object* object) noexcept;
void DeleteObjectByInstanceID(int32_t instanceID) noexcept;
void DeleteObjectInternalNoLock(Object* object) noexcept;
void DestroyUnregisteredObject(Object* object) noexcept;

void ResetNewObject(Object* object, bool afterLoad) noexcept;

bool IsWorldPlaying() noexcept;
uint32_t GetDisableImmediateDestructionFlags() noexcept;
uint32_t SetDisableImmediateDestructionFlags(uint32_t flags) noexcept;

// The object model's part of the engine's start-up and shut-down, in this order:
// ObjectModelRuntimeInitialize at process start (type registry, identifier map, Object's type),
// then InitializeEngineNoGraphics's RegisterAllClasses and BuildRuntimeTypeIndices, and at
// process end ObjectModelRuntimeCleanup (map, then type registry).
void ObjectModelRuntimeInitialize() noexcept;
void ObjectModelRuntimeCleanup() noexcept;
// Registers the object model's own classes (EditorExtension, GameObject, Component, Transform,
// NamedObject and the game-manager bases) with the type registry.
void RegisterObjectModelClasses() noexcept;

// A persistent pointer: holds only an instance identifier, resolved through the registry.
template <class T>
class PPtr
{
public:
    PPtr() noexcept = default;
    explicit PPtr(int32_t instanceID) noexcept : m_InstanceID(instanceID) {}
    PPtr(const T* object) noexcept : m_InstanceID(object != nullptr ? object->GetInstanceID() : 0) {}

    int32_t GetInstanceID() const noexcept { return m_InstanceID; }
    void SetInstanceID(int32_t instanceID) noexcept { m_InstanceID = instanceID; }

    operator T*() const noexcept { return static_cast<T*>(Object::ResolveInstanceID(m_InstanceID)); }
    T* operator->() const noexcept { return *this; }

private:
    int32_t m_InstanceID = 0;
};
