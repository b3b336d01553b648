#include "Runtime/player/ModuleCallbacks.h"

#include "Runtime/core/utilities/RuntimeInitializeAndCleanup.h"
#include "Runtime/player/RuntimeStatic.h"

namespace
{
RuntimeStatic<ModuleCallbacks> gModuleCallbacks(kMemManager, 16, "", "", kRuntimeStaticCreateOnFirstUse, 0);
RegisterModuleCallbacksFunction gRegistrationList = nullptr;
} // namespace

ModuleCallbacks& GetModuleLifecycleCallbacks() noexcept
{
    return *gModuleCallbacks.Get();
}

void SetModuleRegistrationList(RegisterModuleCallbacksFunction function) noexcept
{
    gRegistrationList = function;
}

void RegisterModulesOnce(ModuleCallbacks& callbacks) noexcept
{
    if (callbacks.modulesInitialized)
        return;
    if (gRegistrationList != nullptr)
        gRegistrationList(callbacks);
    ExecuteRuntimeInitializers();
    callbacks.registration.Invoke(callbacks);
    callbacks.modulesInitialized = true;
}

void FireModuleInitializeCallbacks() noexcept
{
    ModuleCallbacks& callbacks = GetModuleLifecycleCallbacks();
    RegisterModulesOnce(callbacks);
    callbacks.initialize.Invoke();
}

void FireModuleCleanupCallbacks() noexcept
{
    ModuleCallbacks& callbacks = GetModuleLifecycleCallbacks();
    RegisterModulesOnce(callbacks);
    callbacks.cleanup.Invoke();
}
