#pragma once
// The bridge's own names for the runtime operations engine code needs to build managed values.
// Callers run on a thread attached to the managed runtime (the main thread during a frame).
#include <cstddef>
#include <cstdint>

#include "Runtime/Mono/ScriptingGCHandle.h"

namespace morlat
{
struct Class;
}
namespace System
{
class String;
class Array;
} // namespace System

typedef morlat::Class ScriptingClass;
typedef System::String ScriptingString;
typedef System::Array ScriptingArray;

// The managed classes engine code boxes values into; looked up in the core library on first use.
struct CommonScriptingClasses
{
    ScriptingClass* int_32;      // System.Int32
    ScriptingClass* floatSingle; // System.Single
    ScriptingClass* object;      // System.Object
    ScriptingClass* string;      // System.String
    ScriptingClass* boolean;     // System.Boolean
};
const CommonScriptingClasses& GetCommonScriptingClasses() noexcept;

// A boxed copy of the value at `value`, of the value-type class.
ScriptingObjectPtr* ScriptingValueBox(ScriptingClass* klass, const void* value) noexcept;
// A managed string from `length` bytes of UTF-8 (no terminator needed).
ScriptingString* ScriptingStringNewLen(const char* bytes, uint32_t length) noexcept;
// A string is a managed object like any other; engine code passes it on as one.
ScriptingObjectPtr* ScriptingWrapString(ScriptingString* string) noexcept;

// A one-dimensional managed array of `length` elements of the class, each `elementSize` bytes.
ScriptingArray* ScriptingArrayNew(ScriptingClass* elementClass, uint32_t elementSize,
                                  uintptr_t length) noexcept;
uintptr_t ScriptingArraySize(ScriptingArray* array) noexcept;
// Address of element `index` of an array whose elements are `elementSize` bytes.
void* ScriptingArrayElementAddress(ScriptingArray* array, uint32_t elementSize, uintptr_t index) noexcept;
// Stores an object reference into element `index` of an array of references.
void ScriptingArraySetElementPointer(ScriptingArray* array, uintptr_t index,
                                     ScriptingObjectPtr* element) noexcept;
