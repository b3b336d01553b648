#pragma once
// What every internal call does at the managed boundary: `this` to its native object, optional
// engine-object arguments to pointers or identifiers. A conversion that raises never returns, so
// an internal call holds its temporaries in RAII objects. Runs on its managed caller's thread.
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingTwins.h"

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
