#pragma once
// What every internal call does at the managed boundary: `this` to its native object, optional
// engine-object arguments to pointers or identifiers. A conversion that raises never returns, so
// an internal call holds its temporaries in RAII objects. Runs on its managed caller's thread.
#include <cstdint>

#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingTwins.h"
#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/core/strings/String.h"

// The native object of a managed `this`; a null reference or a destroyed object raises an empty
// NullReferenceException.
template <class T>
T* ObjectBindingsTwinToNative(MorlatObject* self)
{
    void* native = ScriptingObjectGetCachedPtr(self);
    if (native == nullptr)
        RaiseNullReferenceExceptionEmpty();
    return static_cast<T*>(native);
}

// The native item of a pointer wrapper (a managed class that is not an engine object but keeps a
// native pointer first); null raises NullReferenceException "GetRef".
template <class T>
T* PointerWrapperToNative(MorlatObject* self)
{
    void* native = ScriptingObjectGetCachedPtr(self);
    if (native == nullptr)
        RaiseNullReferenceException("GetRef");
    return static_cast<T*>(native);
}

// A managed string array holding the engine strings in order.
MorlatArray* StringVectorToScriptingStringArray(const dynamic_array<core::string>& strings) noexcept;

// An array argument the call fills from index 0 with `count` references: a null array raises
// NullReferenceException "(null)", one shorter than `count` ArgumentException with `shortMessage`.
// Returns the count.
int32_t FillScriptingArrayWithPointers(MorlatArray* array, MorlatObject* const* items, uint32_t count,
                                       const char* shortMessage);

// A managed List`1 the call fills with `count` elements of `elementSize` bytes each (references
// are pointer-sized elements): a new items array of exactly `count` only when the list's is
// shorter, elements written from index 0, the size set to `count` and the version raised by one.
// Items past `count` in a longer array stay as they were. A null list raises "(null)".
void FillScriptingList(MorlatObject* list, const void* elements, uint32_t elementSize, uint32_t count);
