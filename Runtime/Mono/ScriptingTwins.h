#pragma once
// Managed twins: the one managed object through which managed code sees an engine object.
//
// A twin's first field after the managed header points at its native object; null means the
// native object is gone (or was never made), which managed code reads as "== null". The native
// object holds its twin through a strong caching handle, so resolving costs one load and needs no
// lock. Binding takes the object-registry lock, so two threads that make a twin for one object at
// once agree on one, and the losing object is never attached to anything. Any attached thread.
#include <cstdint>

#include "Platform/morlat/MorlatApi.h"
#include "Runtime/objects/Object.h"

// The native pointer of a managed engine object; null for null.
void* ScriptingObjectGetCachedPtr(MorlatObject* object) noexcept;
void ScriptingObjectSetCachedPtr(MorlatObject* object, void* pointer) noexcept;
// Instance identifier of the twin's native object; 0 when either is null.
int32_t ScriptingObjectGetInstanceID(MorlatObject* object) noexcept;

// The twin that wins: `fresh` bound to `native` when it has no live twin yet, else the twin
// another thread bound first (and `fresh` stays unbound).
MorlatObject* BindManagedTwin(MorlatObject* fresh, Object* native) noexcept;
// A new object of the class, no constructor run, bound with BindManagedTwin; null when the
// runtime cannot allocate.
MorlatObject* CreateManagedWrapperForClass(MorlatClass* klass, Object* native) noexcept;
// The native object's live twin, or null. One load for a bound object: no lock, no call.
inline MorlatObject* GetLiveManagedTwin(Object* native) noexcept
{
    return native != nullptr ? native->GetManagedTwinHandle().Resolve() : nullptr;
}

// The wrapper a native item that is no engine object (an animation state) hands out through its
// own handle record: the handle's live object, or, after releasing a dead handle, a new object of
// the class (no constructor) held strongly, whose pointer field is the handle record's address.
// Such items keep the record as their first member, so that address is the item's own. Main
// thread: the item's record has no lock of its own.
MorlatObject* GetOrCreateHandleWrapper(ScriptingGCHandle& handle, MorlatClass* klass) noexcept;
