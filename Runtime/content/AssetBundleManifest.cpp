#include "Runtime/content/AssetBundleManifest.h"

#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/objects/TypeManager.h"
#include "Runtime/serialize/BinaryStreamReader.h"
#include "Runtime/serialize/BinaryStreamWriter.h"
#include "Runtime/serialize/PPtrRemapTransfer.h"
#include "Runtime/serialize/TransferRoot.h"

TypeRTTI AssetBundleManifest::ms_Type = TYPE_RTTI_UNREGISTERED;

namespace
{
Object* AssetBundleManifestFactory(MemLabelIdentifier label, ObjectCreationMode) noexcept
{
    return VEMRO_NEW(AssetBundleManifest, label)(label);
}
} // namespace

AssetBundleManifest::AssetBundleManifest(MemLabelIdentifier label) noexcept : NamedObject(label)
{
    SetHideFlags(61);
}

template <class TransferFunction>
void AssetBundleManifest::Transfer(TransferFunction& transfer) noexcept
{
    NamedObject::Transfer(transfer);
    transfer.SetVersion(1);
    transfer.Transfer(m_Names, "AssetBundleNames");
    transfer.Transfer(m_Variants, "AssetBundlesWithVariant");
    transfer.Transfer(m_Infos, "AssetBundleInfos");
}

void AssetBundleManifest::TransferVirtual(BinaryStreamWriter& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void AssetBundleManifest::TransferVirtual(BinaryStreamReaderT<false>& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void AssetBundleManifest::TransferVirtual(PPtrRemapTransfer& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void AssetBundleManifest::TransferVirtual(BinaryStreamReaderT<true>& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void AssetBundleManifest::TransferVirtual(TypeTreeGenerator& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void AssetBundleManifest::TransferVirtual(TypeCheckedReader& transfer) noexcept
{
    TransferRoot(*this, transfer);
}

void RegisterAssetBundleManifestClass() noexcept
{
    GetTypeManager().RegisterType(TypeRegistrationDesc{
        {NamedObject::GetTypeStorage(), &AssetBundleManifestFactory, "AssetBundleManifest", "",
         AssetBundleManifest::kClassID, int32_t(sizeof(AssetBundleManifest)), kRuntimeTypeIndexUnassigned, 0,
         false, false},
        ClassTypeStorage<AssetBundleManifest>(),
        {}});
}
