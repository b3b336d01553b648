#include "Runtime/player/GraphicsSettings.h"

#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/serialize/BinaryStreamReader.h"
#include "Runtime/serialize/BinaryStreamWriter.h"
#include "Runtime/serialize/PPtrRemapTransfer.h"
#include "Runtime/serialize/TransferRoot.h"

TypeRTTI GraphicsSettings::ms_Type = TYPE_RTTI_UNREGISTERED;

namespace
{
Object* GraphicsSettingsFactory(MemLabelIdentifier label, ObjectCreationMode) noexcept
{
    return VEMRO_NEW(GraphicsSettings, label)(label);
}
} // namespace

void GraphicsSettings::TransferVirtual(BinaryStreamWriter& transfer) noexcept
{
    TransferRoot(*this, transfer);
}

void GraphicsSettings::TransferVirtual(BinaryStreamReaderT<false>& transfer) noexcept
{
    TransferRoot(*this, transfer);
}

void GraphicsSettings::TransferVirtual(PPtrRemapTransfer& transfer) noexcept
{
    TransferRoot(*this, transfer);
}

void GraphicsSettings::TransferVirtual(BinaryStreamReaderT<true>& transfer) noexcept
{
    TransferRoot(*this, transfer);
}

void GraphicsSettings::TransferVirtual(TypeTreeGenerator& transfer) noexcept
{
    TransferRoot(*this, transfer);
}

void GraphicsSettings::TransferVirtual(TypeCheckedReader& transfer) noexcept
{
    TransferRoot(*this, transfer);
}

void RegisterGraphicsSettingsClass() noexcept
{
    GetTypeManager().RegisterType(TypeRegistrationDesc{
        {GlobalGameManager::GetTypeStorage(), &GraphicsSettingsFactory, "GraphicsSettings", "", 30,
         int32_t(sizeof(GraphicsSettings)), kRuntimeTypeIndexUnassigned, 0, false, false},
        ClassTypeStorage<GraphicsSettings>(),
        {}});
}

GraphicsSettings* GetGraphicsSettingsPtr() noexcept
{
    return static_cast<GraphicsSettings*>(ManagerTableGet(ManagerContext::kGraphicsSettings));
}
