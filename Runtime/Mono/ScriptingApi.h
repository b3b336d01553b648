#pragma once
// The bridge's own names for the runtime operations engine code needs to build managed values.
// Callers run on a thread attached to the managed runtime (the main thread during a frame).
#include <cstddef>
#include <cstdint>

#include "Platform/morlat/MorlatApi.h"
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

// The managed classes and methods engine code reaches most often, looked up once. Entries stay
// null when the runtime lacks them; users test before use.
struct CommonScriptingClasses
{
    MorlatImage* engineImage;            // the engine assembly ("VemroEngine.dll")
    ScriptingClass* enumClass;           // System.Enum
    ScriptingClass* iEnumerator;         // System.Collections.IEnumerator
    ScriptingClass* object;              // System.Object
    ScriptingClass* valueType;           // System.ValueType
    ScriptingClass* attribute;           // System.Attribute
    ScriptingClass* intptr;              // System.IntPtr
    ScriptingClass* uInt16;              // System.UInt16
    ScriptingClass* uInt32;              // System.UInt32
    ScriptingClass* uInt64;              // System.UInt64
    ScriptingClass* int_16;              // System.Int16
    ScriptingClass* int_32;              // System.Int32
    ScriptingClass* int_64;              // System.Int64
    ScriptingClass* boolean;             // System.Boolean
    ScriptingClass* multicastDelegate;   // System.MulticastDelegate
    ScriptingClass* attributeUsage;      // System.AttributeUsageAttribute
    ScriptingClass* hashtable;           // System.Collections.Hashtable
    ScriptingClass* arrayList;           // System.Collections.ArrayList
    ScriptingClass* dateTime;            // System.DateTime
    ScriptingClass* iDictionary;         // System.Collections.IDictionary
    ScriptingClass* iList;               // System.Collections.IList
    ScriptingClass* sByte;               // System.SByte
    ScriptingClass* byte;                // System.Byte
    ScriptingClass* charType;            // System.Char
    ScriptingClass* string;              // System.String
    ScriptingClass* floatSingle;         // System.Single
    ScriptingClass* floatSingleArray;    // System.Single[]
    ScriptingClass* floatDouble;         // System.Double
    MorlatMethod* iEnumeratorMoveNext;   // IEnumerator.MoveNext
    MorlatMethod* iEnumeratorGetCurrent; // IEnumerator.get_Current
    MorlatMethod* iDisposableDispose;    // System.IDisposable.Dispose
};
// Filled by the script manager at its start (again for each new domain); on first use otherwise.
const CommonScriptingClasses& GetCommonScriptingClasses() noexcept;
void FillCommonScriptingClasses(MorlatImage* engineImage) noexcept;

// A new object of the class; no constructor runs. Null when the runtime cannot allocate.
ScriptingObjectPtr* ScriptingObjectNew(ScriptingClass* klass) noexcept;
ScriptingClass* ScriptingObjectGetClass(ScriptingObjectPtr* object) noexcept;
// A new object whose parameterless constructor has run. A constructor that throws is logged and
// the object is returned all the same: its fields hold what the constructor set before it threw.
ScriptingObjectPtr* ScriptingObjectNewAndConstruct(ScriptingClass* klass) noexcept;
// Runs the parameterless constructor of an existing object, logging what it throws.
void ScriptingObjectConstruct(ScriptingObjectPtr* object) noexcept;

// A full collection of the managed heap (after unreferenced assets were unloaded).
void ScriptingGCCollect() noexcept;

// A boxed copy of the value at `value`, of the value-type class.
ScriptingObjectPtr* ScriptingValueBox(ScriptingClass* klass, const void* value) noexcept;
// A managed string from zero-terminated UTF-8.
ScriptingString* ScriptingStringNew(const char* utf8) noexcept;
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
ScriptingObjectPtr* ScriptingArrayGetElementPointer(ScriptingArray* array, uintptr_t index) noexcept;
// A new array of the class holding the references in order; null when the runtime cannot
// allocate.
ScriptingArray* ScriptingArrayFromPointers(ScriptingObjectPtr* const* pointers, uintptr_t count,
                                           ScriptingClass* elementClass) noexcept;
