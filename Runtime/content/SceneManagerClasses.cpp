#include "Runtime/content/SceneManagerClasses.h"

#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/objects/TransferKinds.h"

TypeRTTI OcclusionCullingSettings::ms_Type = TYPE_RTTI_UNREGISTERED;
TypeRTTI RenderSettings::ms_Type = TYPE_RTTI_UNREGISTERED;
TypeRTTI LightmapSettings::ms_Type = TYPE_RTTI_UNREGISTERED;
TypeRTTI NavMeshSettings::ms_Type = TYPE_RTTI_UNREGISTERED;

namespace
{
template <class T>
Object* ProduceSceneManagerObject(MemLabelIdentifier label, ObjectCreationMode) noexcept
{
    return VEMRO_NEW(T, label)(label);
}

template <class T>
void RegisterOneSceneManagerClass(const char* name, int32_t classID) noexcept
{
    GetTypeManager().RegisterType(
        TypeRegistrationDesc{{LevelGameManager::GetTypeStorage(), &ProduceSceneManagerObject<T>, name, "",
                              classID, int32_t(sizeof(T)), kRuntimeTypeIndexUnassigned, 0, false, false},
                             ClassTypeStorage<T>(),
                             {}});
}
} // namespace

void RegisterSceneManagerClasses() noexcept
{
    RegisterOneSceneManagerClass<OcclusionCullingSettings>("OcclusionCullingSettings", 29);
    RegisterOneSceneManagerClass<RenderSettings>("RenderSettings", 104);
    RegisterOneSceneManagerClass<LightmapSettings>("LightmapSettings", 157);
    RegisterOneSceneManagerClass<NavMeshSettings>("NavMeshSettings", 196);
}
