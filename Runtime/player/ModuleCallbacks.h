#pragma once
// The lists into which engine modules put their start-up and clean-up functions, so that no module
// calls another at start-up or shut-down. Main thread only, during start-up and shut-down.
#include "Runtime/core/callbacks/CallbackArray.h"

struct ModuleCallbacks;
// Registration entries receive the callbacks object (or, when registered with one, their user data
// before it).
typedef CallbackArrayWithArgs<ModuleCallbacks&> ModuleRegistrationCallbackArray;

struct ModuleCallbacks
{
    ModuleCallbacks() noexcept = default;
    ModuleCallbacks(const ModuleCallbacks&) = delete;
    ModuleCallbacks& operator=(const ModuleCallbacks&) = delete;

    CallbackArray initialize;                     // fired by the engine's initialisation without graphics
    CallbackArray unusedList;                     // modules register here; no engine step fires it
    CallbackArray cleanup;                        // fired by the engine's clean-up
    ModuleRegistrationCallbackArray registration; // fired once by RegisterModulesOnce
    bool modulesInitialized = false;
};
static_assert(sizeof(ModuleRegistrationCallbackArray) == sizeof(CallbackArray),
              "same entries, another signature");
static_assert(sizeof(ModuleCallbacks) == 4 * sizeof(CallbackArray) + 8, "four lists, then the flag");

// The one object, made and cleared on first use.
ModuleCallbacks& GetModuleLifecycleCallbacks() noexcept;

// The first call runs the module registration list, creates the statics made at start-up, then
// calls every entry of `registration` in order and marks the modules initialised. Later calls do
// nothing.
void RegisterModulesOnce(ModuleCallbacks& callbacks) noexcept;

// Each module's function that puts its callbacks into the lists; installed by the module layer
// before start-up. Null: no module registers anything.
typedef void (*RegisterModuleCallbacksFunction)(ModuleCallbacks& callbacks);
void SetModuleRegistrationList(RegisterModuleCallbacksFunction function) noexcept;

// The engine's two fixed points: RegisterModulesOnce, then fire `initialize` (or `cleanup`).
void FireModuleInitializeCallbacks() noexcept;
void FireModuleCleanupCallbacks() noexcept;
