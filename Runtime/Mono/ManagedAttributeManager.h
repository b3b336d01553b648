#pragma once
// What a managed class says about itself through its attributes, asked of the engine assembly's
// attribute helper (each question is one managed call with the class's type object). Made when
// the engine starts and freed at shut-down. Main thread.
#include <cstdint>

#include "Platform/morlat/MorlatApi.h"

class ManagedAttributeManager
{
public:
    ManagedAttributeManager() noexcept = default;
    ManagedAttributeManager(const ManagedAttributeManager&) = delete;
    ManagedAttributeManager& operator=(const ManagedAttributeManager&) = delete;

    // The class of the base that forbids a second component of its kind on one game object, or
    // null.
    MorlatClass* GetParentTypeDisallowingMultipleInclusion(MorlatClass* klass) noexcept;
    // The array of type objects the class requires beside it, or null.
    MorlatArray* GetRequiredComponents(MorlatClass* klass) noexcept;
    // The execution order the class asks for; 0 when it asks for none or the question threw.
    int32_t GetDefaultExecutionOrderFor(MorlatClass* klass) noexcept;
};

// Null before the engine starts and after it shuts down.
ManagedAttributeManager* GetManagedAttributeManager() noexcept;

// The array of type objects the script class requires beside it, asked of the attribute helper
// whether or not the manager exists; null when the helper answers none or throws (it is logged).
MorlatArray* ScriptingClassGetRequiredComponents(MorlatClass* klass) noexcept;
