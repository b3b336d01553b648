#include "Runtime/content/SceneManagerClasses.h"

#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/objects/TransferKinds.h"
#include "Runtime/serialize/BinaryStreamReader.h"
#include "Runtime/serialize/BinaryStreamWriter.h"
#include "Runtime/serialize/PPtrRemapTransfer.h"
#include "Runtime/serialize/TransferRoot.h"
#include "Runtime/serialize/TypeCheckedReader.h"
#include "Runtime/serialize/TypeTreeGenerator.h"

TypeRTTI OcclusionCullingSettings::ms_Type = TYPE_RTTI_UNREGISTERED;
TypeRTTI LightmapSettings::ms_Type = TYPE_RTTI_UNREGISTERED;
TypeRTTI NavMeshSettings::ms_Type = TYPE_RTTI_UNREGISTERED;

void OcclusionCullingSettings::TransferVirtual(BinaryStreamWriter& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void OcclusionCullingSettings::TransferVirtual(BinaryStreamReaderT<false>& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void OcclusionCullingSettings::TransferVirtual(PPtrRemapTransfer& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void OcclusionCullingSettings::TransferVirtual(BinaryStreamReaderT<true>& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void OcclusionCullingSettings::TransferVirtual(TypeTreeGenerator& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void OcclusionCullingSettings::TransferVirtual(TypeCheckedReader& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void LightmapSettings::TransferVirtual(BinaryStreamWriter& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void LightmapSettings::TransferVirtual(BinaryStreamReaderT<false>& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void LightmapSettings::TransferVirtual(PPtrRemapTransfer& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void LightmapSettings::TransferVirtual(BinaryStreamReaderT<true>& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void LightmapSettings::TransferVirtual(TypeTreeGenerator& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void LightmapSettings::TransferVirtual(TypeCheckedReader& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void NavMeshSettings::TransferVirtual(BinaryStreamWriter& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void NavMeshSettings::TransferVirtual(BinaryStreamReaderT<false>& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void NavMeshSettings::TransferVirtual(PPtrRemapTransfer& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void NavMeshSettings::TransferVirtual(BinaryStreamReaderT<true>& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void NavMeshSettings::TransferVirtual(TypeTreeGenerator& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void NavMeshSettings::TransferVirtual(TypeCheckedReader& transfer) noexcept
{
    TransferRoot(*this, transfer);
}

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
    RegisterOneSceneManagerClass<LightmapSettings>("LightmapSettings", 157);
    RegisterOneSceneManagerClass<NavMeshSettings>("NavMeshSettings", 196);
}
