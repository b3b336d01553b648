#pragma once
// The object, stored first in a shared-assets file, that lists what has to be loaded before a
// scene's (or the global managers') own objects, and the asset bundles whose preload lists come
// with it.
#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/core/strings/ConstantString.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/objects/NamedObject.h"

class PreloadData : public NamedObject
{
public:
    explicit PreloadData(MemLabelIdentifier label) noexcept;
    ~PreloadData() noexcept override {}

    const TypeRTTI* GetType() const noexcept override { return &ms_Type; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept;
    void TransferVirtual(BinaryStreamWriter& transfer) noexcept override;
    void TransferVirtual(BinaryStreamReaderT<false>& transfer) noexcept override;
    void TransferVirtual(PPtrRemapTransfer& transfer) noexcept override;
    void TransferVirtual(BinaryStreamReaderT<true>& transfer) noexcept override;
    void TransferVirtual(TypeTreeGenerator& transfer) noexcept override;
    void TransferVirtual(TypeCheckedReader& transfer) noexcept override;

    const dynamic_array<PPtr<Object>>& GetAssets() const noexcept { return m_Assets; }
    dynamic_array<PPtr<Object>>& GetAssetsForEdit() noexcept { return m_Assets; }
    const dynamic_array<ConstantString>& GetDependencies() const noexcept { return m_Dependencies; }
    // The instance identifiers of the assets, in stored order.
    void GetAssetInstanceIDs(dynamic_array<int32_t>& instanceIDs) const noexcept;

    static const TypeRTTI* GetTypeStatic() noexcept { return &ms_Type; }
    static TypeRTTI* GetTypeStorage() noexcept { return &ms_Type; }

private:
    dynamic_array<PPtr<Object>> m_Assets;
    dynamic_array<ConstantString> m_Dependencies; // asset bundle names

    static TypeRTTI ms_Type;
};

// Registers PreloadData (150) with its factory.
void RegisterPreloadDataClass() noexcept;
