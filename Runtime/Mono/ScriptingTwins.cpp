#include "Runtime/Mono/ScriptingTwins.h"

#include "Runtime/Mono/ScriptingGCHandle.h"
#include "Runtime/objects/Object.h"

void* ScriptingObjectGetCachedPtr(MorlatObject* object) noexcept
{
    return object != nullptr ? GetTwinNativePointer(object) : nullptr;
}

void ScriptingObjectSetCachedPtr(MorlatObject* object, void* pointer) noexcept
{
    if (object != nullptr)
        SetTwinNativePointer(object, pointer);
}

int32_t ScriptingObjectGetInstanceID(MorlatObject* object) noexcept
{
    const Object* native = static_cast<const Object*>(ScriptingObjectGetCachedPtr(object));
    return native != nullptr ? native->GetInstanceID() : 0;
}

MorlatObject* BindManagedTwin(MorlatObject* fresh, Object* native) noexcept
{
    LockObjectRegistry();
    MorlatObject* twin = native->GetManagedTwinHandle().Resolve();
    if (twin == nullptr)
    {
        SetTwinNativePointer(fresh, native);
        native->SetManagedTwin(fresh);
        twin = fresh;
    }
    UnlockObjectRegistry();
    return twin;
}

MorlatObject* CreateManagedWrapperForClass(MorlatClass* klass, Object* native) noexcept
{
    if (klass == nullptr || native == nullptr)
        return nullptr;
    MorlatObject* fresh = morlat_object_new(klass);
    if (fresh == nullptr)
        return nullptr;
    return BindManagedTwin(fresh, native);
}

MorlatObject* GetOrCreateHandleWrapper(ScriptingGCHandle& handle, MorlatClass* klass) noexcept
{
    if (MorlatObject* live = handle.Resolve())
        return live;
    handle.Release();
    if (klass == nullptr)
        return nullptr;
    MorlatObject* wrapper = morlat_object_new(klass);
    if (wrapper == nullptr)
        return nullptr;
    SetTwinNativePointer(wrapper, &handle);
    handle.AcquireStrong(wrapper);
    return wrapper;
}
