#pragma once
// Describes a set of asset bundles: their names, which are variants, and per bundle a 128-bit hash
// and the bundles it depends on, all keyed by a bundle index. Loaded like any asset and kept; the
// engine itself queries nothing of it.
#include <cstdint>

#include "Runtime/objects/NamedObject.h"
#include "Runtime/serialize/TransferHash128.h"
#include "Runtime/serialize/TransferTraits.h"

struct AssetBundleInfo
{
    Hash128Field hash;
    TransferSet<int32_t> dependencies;

    static const char* GetTypeString() noexcept { return "AssetBundleInfo"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept
    {
        transfer.Transfer(hash, "AssetBundleHash");
        transfer.Transfer(dependencies, "AssetBundleDependencies");
    }
};

class AssetBundleManifest : public NamedObject
{
public:
    static constexpr int32_t kClassID = 290;

    explicit AssetBundleManifest(MemLabelIdentifier label) noexcept;
    ~AssetBundleManifest() noexcept override = default;

    const TypeRTTI* GetType() const noexcept override { return &ms_Type; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept;
    void TransferVirtual(BinaryStreamWriter& transfer) noexcept override;
    void TransferVirtual(BinaryStreamReaderT<false>& transfer) noexcept override;
    void TransferVirtual(PPtrRemapTransfer& transfer) noexcept override;
    void TransferVirtual(BinaryStreamReaderT<true>& transfer) noexcept override;
    void TransferVirtual(TypeTreeGenerator& transfer) noexcept override;
    void TransferVirtual(TypeCheckedReader& transfer) noexcept override;

    TransferMap<int32_t, AssetBundleInfo>& GetInfos() noexcept { return m_Infos; }
    TransferMap<int32_t, core::string>& GetNames() noexcept { return m_Names; }
    TransferSet<int32_t>& GetVariants() noexcept { return m_Variants; }

    static const TypeRTTI* GetTypeStatic() noexcept { return &ms_Type; }
    static TypeRTTI* GetTypeStorage() noexcept { return &ms_Type; }

private:
    TransferMap<int32_t, AssetBundleInfo> m_Infos;
    TransferMap<int32_t, core::string> m_Names;
    TransferSet<int32_t> m_Variants;

    static TypeRTTI ms_Type;
};

void RegisterAssetBundleManifestClass() noexcept;
