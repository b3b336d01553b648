#include "Runtime/objects/Object.h"
#include "Runtime/objects/Behaviour.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/NamedObject.h"
#include "Runtime/objects/RectTransform.h"
#include "Runtime/objects/TagManager.h"
#include "Runtime/objects/Transform.h"

#include <algorithm>
#include <atomic>

#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/threads/Mutex.h"

TypeRTTI Object::ms_Type = TYPE_RTTI_UNREGISTERED;
TypeRTTI EditorExtension::ms_Type = TYPE_RTTI_UNREGISTERED;
InstanceIDMap* Object::ms_InstanceIDMap = nullptr;

namespace
{
Mutex gObjectRegistryMutex;
// How often this thread has locked the registry: the lock is recursive, and code below the
// registry must know whether it may still take locks that are ordered before it.
thread_local int t_ObjectRegistryLockDepth = 0;
std::atomic<int64_t> gRuntimeInstanceIDCounter{-10};
std::atomic<uint32_t> gDisableImmediateDestructionFlags{0};
bool gIsWorldPlaying = true;
ObjectPersistenceServices gPersistence = {};

enum : size_t
{
    kInstanceIDMapInitialBuckets = 131072,
};

template <class T>
Object* AbstractFactory(MemLabelIdentifier, ObjectCreationMode) noexcept
{
    return nullptr;
}

void RemoveFromMapLockedAndDestroy(Object* object) noexcept
{
    Object::RemoveFromInstanceIDMap(object);
    DestroyUnregisteredObject(object);
}
} // namespace

Object::Object(MemLabelIdentifier label) noexcept
    : m_InstanceID(0), m_Header((uint32_t(label) & kLabelMask) | (kTypeIndexUnset << kTypeIndexShift)),
      m_EventList(nullptr)
{
}

Object::~Object() noexcept {}

void Object::SetHideFlags(int flags) noexcept
{
    m_Header = (m_Header & ~(kHideFlagsMask << kHideFlagsShift)) |
               ((uint32_t(flags) & kHideFlagsMask) << kHideFlagsShift);
}

void Object::SetIsPersistent(bool persistent) noexcept
{
    m_Header = persistent ? (m_Header | kPersistentBit) : (m_Header & ~kPersistentBit);
}

void Object::SetCachedTypeIndex() noexcept
{
    const uint32_t index = GetType()->runtimeTypeIndex & kTypeIndexUnset;
    m_Header = (m_Header & ~(kTypeIndexUnset << kTypeIndexShift)) | (index << kTypeIndexShift);
}

const char* Object::GetClassName() const noexcept
{
    const uint32_t index = GetRuntimeTypeIndex();
    if (index >= gRuntimeTypeArray.count)
        return GetType()->className;
    return gRuntimeTypeArray.Types[index]->className;
}

void Object::SetManagedTwin(ScriptingObjectPtr* twin) noexcept
{
    if (twin != nullptr)
    {
        m_ManagedTwin.AcquireStrong(twin);
        return;
    }
    if (!m_ManagedTwin.HasTarget())
        return;
    // Managed code sees a twin without native pointer as a destroyed engine object.
    if (ScriptingObjectPtr* current = m_ManagedTwin.Resolve())
        SetTwinNativePointer(current, nullptr);
    m_ManagedTwin.Release();
}

void Object::AllocateAndAssignInstanceID(Object* object) noexcept
{
    LockObjectRegistry();
    AllocateAndAssignInstanceIDNoLock(object);
    UnlockObjectRegistry();
}

void Object::AllocateAndAssignInstanceIDNoLock(Object* object) noexcept
{
    object->m_InstanceID = ReserveRuntimeInstanceID();
    object->SetCachedTypeIndex();
    InsertInInstanceIDMap(object);
}

void Object::InsertInInstanceIDMap(Object* object) noexcept
{
    ms_InstanceIDMap->insert(std::make_pair(object->m_InstanceID, object));
}

void Object::InsertInInstanceIDMapWithLock(Object* object) noexcept
{
    LockObjectRegistry();
    InsertInInstanceIDMap(object);
    UnlockObjectRegistry();
}

void Object::InsertInInstanceIDMapSetTypeIndex(Object* object) noexcept
{
    object->SetCachedTypeIndex();
    InsertInInstanceIDMap(object);
}

void Object::RemoveFromInstanceIDMap(Object* object) noexcept
{
    if (object->m_EventList != nullptr)
    {
        object->InvokeEvent(kEventObjectDestroying);
        ReleaseEventList(object->m_EventList);
    }
    ms_InstanceIDMap->erase(object->m_InstanceID);
    object->PrepareDestroy();
    object->m_InstanceID = 0;
    if (object->m_ManagedTwin.HasTarget())
        object->SetManagedTwin(nullptr);
}

Object* Object::Produce(const TypeRTTI* type, int32_t instanceID, MemLabelIdentifier label,
                        ObjectCreationMode mode) noexcept
{
    if (type == nullptr || type->factory == nullptr)
        return nullptr;
    Object* object = type->factory(label, mode);
    if (object == nullptr)
        return nullptr;
    if (instanceID == 0)
    {
        if (mode == kCreateOnMainThreadLocked)
            AllocateAndAssignInstanceIDNoLock(object);
        else
            AllocateAndAssignInstanceID(object);
        return object;
    }
    object->m_InstanceID = instanceID;
    object->SetCachedTypeIndex();
    if (mode == kCreateOnMainThread)
        InsertInInstanceIDMapWithLock(object);
    else if (mode == kCreateOnMainThreadLocked)
        InsertInInstanceIDMap(object);
    return object;
}

Object* Object::ResolveInstanceID(int32_t instanceID) noexcept
{
    if (instanceID == 0)
        return nullptr;
    InstanceIDMap::const_iterator found = ms_InstanceIDMap->find(instanceID);
    if (found != ms_InstanceIDMap->end())
        return found->second;
    return ReadObjectFromPersistentManager(instanceID);
}

int GetOffsetOfInstanceIDInCPlusPlusObject() noexcept
{
    return 8;
}

const ObjectPersistenceServices& GetObjectPersistenceServices() noexcept
{
    return gPersistence;
}

void SetObjectPersistenceServices(const ObjectPersistenceServices& services) noexcept
{
    gPersistence = services;
}

void LockObjectRegistry() noexcept
{
    gObjectRegistryMutex.Lock();
    ++t_ObjectRegistryLockDepth;
}

void UnlockObjectRegistry() noexcept
{
    --t_ObjectRegistryLockDepth;
    gObjectRegistryMutex.Unlock();
}

bool IsObjectRegistryLockedByCurrentThread() noexcept
{
    return t_ObjectRegistryLockDepth > 0;
}

int32_t ReserveRuntimeInstanceID() noexcept
{
    return int32_t(gRuntimeInstanceIDCounter.fetch_sub(2) - 2);
}

Object* ReadObjectFromPersistentManager(int32_t instanceID) noexcept
{
    if (instanceID <= 0 || gPersistence.readObject == nullptr)
        return nullptr;
    // A load takes the persistent manager's locks, which come before the registry's: starting one
    // here could wait for a loading thread that itself waits for this thread's registry lock.
    if (IsObjectRegistryLockedByCurrentThread())
    {
        ErrorString(
            "Objects cannot be loaded while the object registry is locked; the pointer reads as null.");
        return nullptr;
    }
    return gPersistence.readObject(instanceID);
}

Object* InstanceIDToObjectThreadSafe(int32_t instanceID, int flags) noexcept
{
    if ((flags & 1) == 0)
        return Object::ResolveInstanceID(instanceID);
    LockObjectRegistry();
    InstanceIDMap* map = Object::GetInstanceIDMap();
    InstanceIDMap::const_iterator found = map->find(instanceID);
    Object* object = found != map->end() ? found->second : nullptr;
    UnlockObjectRegistry();
    if (object != nullptr)
        return object;
    // The loading thread's table is behind a lock that comes before the registry's.
    if (gPersistence.getObjectLoadedByLoadingThread == nullptr || IsObjectRegistryLockedByCurrentThread())
        return nullptr;
    return gPersistence.getObjectLoadedByLoadingThread(instanceID);
}

Object* InstanceIDToObjectForLoad(int32_t instanceID, bool threaded) noexcept
{
    if (!threaded)
        return Object::ResolveInstanceID(instanceID);
    if (gPersistence.getObjectBeingLoaded == nullptr)
        return nullptr;
    return gPersistence.getObjectBeingLoaded(instanceID);
}

bool IsObjectLoadedOrAvailable(int32_t instanceID) noexcept
{
    InstanceIDMap* map = Object::GetInstanceIDMap();
    InstanceIDMap::const_iterator found = map->find(instanceID);
    if (found != map->end() && found->second != nullptr)
        return true;
    // Asking the files takes the persistent manager's lock, which comes before the registry's.
    return gPersistence.isObjectAvailable != nullptr && !IsObjectRegistryLockedByCurrentThread() &&
           gPersistence.isObjectAvailable(instanceID);
}

void DropInstanceIDsInMap(int32_t* ids, size_t count) noexcept
{
    InstanceIDMap* map = Object::GetInstanceIDMap();
    for (size_t i = 0; i < count; ++i)
        if (map->find(ids[i]) != map->end())
            ids[i] = 0;
}

void FindObjectsOfTypeInMap(const TypeRTTI* type, dynamic_array<Object*>& out, bool sort) noexcept
{
    if (type == nullptr)
        return;
    const size_t first = out.size();
    for (const auto& entry : *Object::GetInstanceIDMap())
        if (entry.second->IsDerivedFrom(type))
            out.push_back(entry.second);
    if (sort)
        std::sort(out.begin() + first, out.end(),
                  [](const Object* a, const Object* b) { return a->GetInstanceID() < b->GetInstanceID(); });
}

void FindInstanceIDsOfTypeInMap(const TypeRTTI* type, dynamic_array<int32_t>& out, bool sort) noexcept
{
    if (type == nullptr)
        return;
    const size_t first = out.size();
    for (const auto& entry : *Object::GetInstanceIDMap())
        if (entry.second->IsDerivedFrom(type))
            out.push_back(entry.first);
    if (sort)
        std::sort(out.begin() + first, out.end());
}

void DeleteObjectInternal(Object* object) noexcept
{
    if (object == nullptr)
        return;
    // Forgetting the file location comes first: it takes the persistent manager's locks, which
    // are ordered before the registry's.
    if (object->IsPersistent())
    {
        if (gPersistence.makeObjectUnpersistent != nullptr)
            gPersistence.makeObjectUnpersistent(object->GetInstanceID(), 1);
        object->SetIsPersistent(false);
    }
    LockObjectRegistry();
    RemoveFromMapLockedAndDestroy(object);
    UnlockObjectRegistry();
}

void DeleteObjectByInstanceID(int32_t instanceID) noexcept
{
    if (gPersistence.makeObjectUnpersistent != nullptr)
        gPersistence.makeObjectUnpersistent(instanceID, 0);
    InstanceIDMap* map = Object::GetInstanceIDMap();
    LockObjectRegistry();
    InstanceIDMap::const_iterator found = map->find(instanceID);
    if (found != map->end() && found->second != nullptr)
        RemoveFromMapLockedAndDestroy(found->second);
    UnlockObjectRegistry();
}

void DeleteObjectInternalNoLock(Object* object) noexcept
{
    if (object == nullptr)
        return;
    RemoveFromMapLockedAndDestroy(object);
}

void DestroyUnregisteredObject(Object* object) noexcept
{
    const MemLabelIdentifier label = object->GetMemoryLabel();
    object->~Object();
    FreeWithLabel(object, label);
}

void ResetNewObject(Object* object, bool afterLoad) noexcept
{
    object->Reset();
    object->ResetInContext();
    if (afterLoad)
        object->AfterLoad(kAfterLoadCreated);
}

bool IsWorldPlaying() noexcept
{
    return gIsWorldPlaying;
}

uint32_t GetDisableImmediateDestructionFlags() noexcept
{
    return gDisableImmediateDestructionFlags.load();
}

uint32_t SetDisableImmediateDestructionFlags(uint32_t flags) noexcept
{
    return gDisableImmediateDestructionFlags.exchange(flags);
}

void ObjectModelRuntimeInitialize() noexcept
{
    CreateEventEntryPool();
    CreateTypeManager();
    if (Object::ms_InstanceIDMap == nullptr)
    {
        Object::ms_InstanceIDMap = VEMRO_NEW(InstanceIDMap, kMemBaseObject)(kInstanceIDMapInitialBuckets);
        Object::ms_InstanceIDMap->set_empty_key(-1);
        Object::ms_InstanceIDMap->set_deleted_key(-2);
    }
    GetTypeManager().RegisterType(
        TypeRegistrationDesc{{nullptr, &AbstractFactory<Object>, "Object", "", 0, int32_t(sizeof(Object)),
                              kRuntimeTypeIndexUnassigned, 0, true, false},
                             ClassTypeStorage<Object>(),
                             {}});
}

void ObjectModelRuntimeCleanup() noexcept
{
    VEMRO_DELETE(Object::ms_InstanceIDMap, kMemBaseObject);
    DestroyTypeManager();
    DestroyEventEntryPool();
}

void RegisterObjectModelClasses() noexcept
{
    GetTypeManager().RegisterType(TypeRegistrationDesc{
        {Object::GetTypeStorage(), &AbstractFactory<EditorExtension>, "EditorExtension", "", 18,
         int32_t(sizeof(EditorExtension)), kRuntimeTypeIndexUnassigned, 0, true, false},
        ClassTypeStorage<EditorExtension>(),
        {}});
    RegisterGameObjectClasses();
    RegisterBehaviourClass();
    RegisterTransformClass();
    RegisterRectTransformClass();
    RegisterNamedObjectClass();
    RegisterGameManagerClasses();
    RegisterTagManagerClass();
}
