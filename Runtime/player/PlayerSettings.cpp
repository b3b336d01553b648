#include "Runtime/player/PlayerSettings.h"

#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/serialize/BinaryStreamReader.h"
#include "Runtime/serialize/BinaryStreamWriter.h"
#include "Runtime/serialize/PPtrRemapTransfer.h"
#include "Runtime/serialize/TransferRoot.h"

TypeRTTI PlayerSettings::ms_Type = TYPE_RTTI_UNREGISTERED;

namespace
{
constexpr int32_t kAutoRotation = 4;
constexpr int32_t kDefaultTargetDevice = 2;
constexpr int32_t kDefaultAccelerometerFrequency = 60;

Object* PlayerSettingsFactory(MemLabelIdentifier label, ObjectCreationMode) noexcept
{
    return VEMRO_NEW(PlayerSettings, label)(label);
}
} // namespace

// Everything starts empty or zero; Reset gives the defaults. An object read from a file is not
// reset first.
PlayerSettings::PlayerSettings(MemLabelIdentifier label) noexcept
    : GlobalGameManager(label), m_ProductGUID(), m_AndroidProfiler(false), m_DefaultScreenOrientation(0),
      m_TargetDevice(0), m_UseOnDemandResources(false), m_AccelerometerFrequency(0),
      m_CompanyName(kMemString), m_ProductName(kMemString)
{
}

void PlayerSettings::Reset() noexcept
{
    GlobalGameManager::Reset();
    m_ProductGUID = VemroGUID();
    m_AndroidProfiler = false;
    m_DefaultScreenOrientation = kAutoRotation;
    m_TargetDevice = kDefaultTargetDevice;
    m_UseOnDemandResources = false;
    m_AccelerometerFrequency = kDefaultAccelerometerFrequency;
    m_CompanyName = core::string();
    m_ProductName = core::string();
}

template <class TransferFunction>
void PlayerSettings::Transfer(TransferFunction& transfer) noexcept
{
    GlobalGameManager::Transfer(transfer);
    transfer.SetVersion(11);
    transfer.Transfer(m_ProductGUID, "productGUID");
    transfer.Transfer(m_AndroidProfiler, "AndroidProfiler");
    transfer.Align();
    transfer.Transfer(m_DefaultScreenOrientation, "defaultScreenOrientation");
    transfer.Transfer(m_TargetDevice, "targetDevice");
    transfer.Transfer(m_UseOnDemandResources, "useOnDemandResources");
    transfer.Align();
    transfer.Transfer(m_AccelerometerFrequency, "accelerometerFrequency");
    transfer.Align();
    transfer.Transfer(m_CompanyName, "companyName");
    transfer.Transfer(m_ProductName, "productName");
}

void PlayerSettings::TransferVirtual(BinaryStreamWriter& transfer) noexcept
{
    TransferRoot(*this, transfer);
}

void PlayerSettings::TransferVirtual(BinaryStreamReaderT<false>& transfer) noexcept
{
    TransferRoot(*this, transfer);
}

void PlayerSettings::TransferVirtual(PPtrRemapTransfer& transfer) noexcept
{
    TransferRoot(*this, transfer);
}

void PlayerSettings::TransferVirtual(BinaryStreamReaderT<true>& transfer) noexcept
{
    TransferRoot(*this, transfer);
}

void PlayerSettings::TransferVirtual(TypeTreeGenerator& transfer) noexcept
{
    TransferRoot(*this, transfer);
}

void PlayerSettings::TransferVirtual(TypeCheckedReader& transfer) noexcept
{
    TransferRoot(*this, transfer);
}

void RegisterPlayerSettingsClass() noexcept
{
    GetTypeManager().RegisterType(TypeRegistrationDesc{
        {GlobalGameManager::GetTypeStorage(), &PlayerSettingsFactory, "PlayerSettings", "", 129,
         int32_t(sizeof(PlayerSettings)), kRuntimeTypeIndexUnassigned, 0, false, false},
        ClassTypeStorage<PlayerSettings>(),
        {}});
}

PlayerSettings* GetPlayerSettingsPtr() noexcept
{
    return static_cast<PlayerSettings*>(ManagerTableGet(ManagerContext::kPlayerSettings));
}

int32_t GetActiveColorSpace() noexcept
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr ? settings->GetActiveColorSpace() : -1;
}
