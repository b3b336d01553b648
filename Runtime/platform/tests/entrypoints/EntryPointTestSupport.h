#pragma once
// A stand-in for the build settings, whose class is not built yet: focus and pause changes only
// reach scripts once the build settings are loaded.
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/TypeManager.h"
#include "Runtime/platform/EngineStartup.h"

class BuildSettingsStandIn : public GlobalGameManager
{
public:
    explicit BuildSettingsStandIn(MemLabelIdentifier label) noexcept : GlobalGameManager(label) {}
    const TypeRTTI* GetType() const noexcept override { return &ms_Type; }
    static const TypeRTTI* GetTypeStatic() noexcept { return &ms_Type; }
    static void Register()
    {
        GetTypeManager().RegisterType(TypeRegistrationDesc{
            {GlobalGameManager::GetTypeStorage(), &Produce, "BuildSettings", "", 141,
             int32_t(sizeof(BuildSettingsStandIn)), kRuntimeTypeIndexUnassigned, 0, false, false},
            &ms_Type,
            {}});
    }

private:
    static Object* Produce(MemLabelIdentifier label, ObjectCreationMode) noexcept
    {
        return VEMRO_NEW(BuildSettingsStandIn, label)(label);
    }
    static TypeRTTI ms_Type;
};
inline TypeRTTI BuildSettingsStandIn::ms_Type = TYPE_RTTI_UNREGISTERED;

inline void RegisterEntryPointTestClasses()
{
    RegisterEngineModuleClasses();
    BuildSettingsStandIn::Register();
}
