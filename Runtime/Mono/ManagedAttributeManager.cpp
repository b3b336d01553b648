#include "Runtime/Mono/ManagedAttributeManager.h"

#include "Platform/morlat/Array.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/utilities/RuntimeInitializeAndCleanup.h"

namespace
{
ManagedAttributeManager* gManagedAttributeManager = nullptr;

void CreateManagedAttributeManager(void*)
{
    gManagedAttributeManager = VEMRO_NEW(ManagedAttributeManager, kMemManagedAttributeManager)();
}

void DestroyManagedAttributeManager(void*)
{
    VEMRO_DELETE(gManagedAttributeManager, kMemManagedAttributeManager);
    gManagedAttributeManager = nullptr;
}

RuntimeInitializeAndCleanup sManagedAttributeManagerLifetime(&CreateManagedAttributeManager,
                                                             &DestroyManagedAttributeManager);

MorlatObject* AskAttributeHelper(ScriptingMethodPtr method, MorlatClass* klass) noexcept
{
    if (method.IsNull() || klass == nullptr)
        return nullptr;
    ScriptingInvocation invocation(method);
    invocation.AddObject(morlat_class_get_type_object(klass));
    return invocation.Invoke();
}
} // namespace

MorlatClass* ManagedAttributeManager::GetParentTypeDisallowingMultipleInclusion(MorlatClass* klass) noexcept
{
    MorlatObject* type =
        AskAttributeHelper(GetCoreScriptingClasses().getParentTypeDisallowingMultipleInclusion, klass);
    return type != nullptr ? morlat_class_from_system_type(type) : nullptr;
}

MorlatArray* ManagedAttributeManager::GetRequiredComponents(MorlatClass* klass) noexcept
{
    return ScriptingClassGetRequiredComponents(klass);
}

int32_t ManagedAttributeManager::GetDefaultExecutionOrderFor(MorlatClass* klass) noexcept
{
    MorlatObject* order = AskAttributeHelper(GetCoreScriptingClasses().getDefaultExecutionOrderFor, klass);
    const void* value = morlat_object_unbox(order);
    return value != nullptr ? *static_cast<const int32_t*>(value) : 0;
}

ManagedAttributeManager* GetManagedAttributeManager() noexcept
{
    return gManagedAttributeManager;
}

MorlatArray* ScriptingClassGetRequiredComponents(MorlatClass* klass) noexcept
{
    return static_cast<MorlatArray*>(
        AskAttributeHelper(GetCoreScriptingClasses().getRequiredComponents, klass));
}
