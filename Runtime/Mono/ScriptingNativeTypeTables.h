#pragma once
// Which managed class stands for each engine type, and which engine type a managed class stands
// for: built once when the scripting domain is up, read by every twin creation afterwards.
// Built and read on the main thread; twin creation elsewhere reads the finished tables.
#include <cstdint>

#include "Runtime/Mono/ScriptingClassLookup.h"
#include "Runtime/core/containers/dynamic_array.h"

struct TypeRTTI;
class Object;

struct ScriptingNativeTypePair
{
    ScriptingClass* klass; // 8 bytes
    const TypeRTTI* type;  // 8 bytes
};

struct ScriptingNativeTypeTables
{
    ScriptingNativeTypeTables() noexcept
        : classByTypeIndex(kMemScriptManager), nativeTypeByClass(kMemScriptManager)
    {
    }

    // One entry per runtime type index; an engine type without a managed class of its own holds
    // its nearest base's.
    dynamic_array<ScriptingClass*> classByTypeIndex;
    // Sorted by class, no class twice; only types whose own name found a class.
    dynamic_array<ScriptingNativeTypePair> nativeTypeByClass;
};

// The engine's own tables.
ScriptingNativeTypeTables& GetScriptingNativeTypeTables() noexcept;

// Fills `tables` from the engine assembly among `images` ("VemroEngine.dll").
void BuildScriptingNativeTypeTables(ScriptingImageList images, ScriptingNativeTypeTables& tables) noexcept;
ScriptingClass* NativeTypeToScriptingClass(const ScriptingNativeTypeTables& tables,
                                           const TypeRTTI* type) noexcept;
const TypeRTTI* ScriptingClassToNativeType(const ScriptingNativeTypeTables& tables,
                                           ScriptingClass* klass) noexcept;

// The engine type a managed class stands for: its own name's type, or its nearest base's, whose
// derivation from the behaviour type agrees with the class's derivation from the managed
// behaviour or scriptable-object class. A scriptable object counts as a behaviour. Null for a
// class that is no engine object.
const TypeRTTI* ScriptingClassToEngineType(ScriptingImageList images, ScriptingClass* klass) noexcept;

// The native object's live twin, or a new one of the class its engine type (or nearest base)
// maps to; null for null, for a behaviour (whose twin is its script instance) and for a type
// with no class.
MorlatObject* GetOrCreateManagedWrapper(const ScriptingNativeTypeTables& tables, Object* native) noexcept;

// The twin of the object with that instance identifier, loading the object when it is not in
// memory yet; null for 0 and for an identifier that names nothing.
MorlatObject* ScriptingWrapperForInstanceID(int32_t instanceID) noexcept;
