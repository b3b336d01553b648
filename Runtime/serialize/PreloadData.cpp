#include "Runtime/serialize/PreloadData.h"

#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/serialize/BinaryStreamReader.h"
#include "Runtime/serialize/BinaryStreamWriter.h"
#include "Runtime/serialize/PPtrRemapTransfer.h"
#include "Runtime/serialize/TransferRoot.h"

TypeRTTI PreloadData::ms_Type = TYPE_RTTI_UNREGISTERED;

namespace
{
Object* PreloadDataFactory(MemLabelIdentifier label, ObjectCreationMode) noexcept
{
    return VEMRO_NEW(PreloadData, label)(label);
}
} // namespace

PreloadData::PreloadData(MemLabelIdentifier label) noexcept
    : NamedObject(label), m_Assets(label), m_Dependencies(label)
{
}

// The dependency names are shared constant strings in memory and plain strings in the stream.
template <class TransferFunction>
void PreloadData::Transfer(TransferFunction& transfer) noexcept
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_Assets, "m_Assets");
    dynamic_array<core::string> dependencies(kMemTempAlloc);
    if (transfer.IsWriting())
        for (const ConstantString& name : m_Dependencies)
            dependencies.push_back(core::string(name.c_str()));
    transfer.Transfer(dependencies, "m_Dependencies");
    if (transfer.IsReading())
    {
        m_Dependencies.clear();
        for (const core::string& name : dependencies)
            m_Dependencies.push_back(ConstantString(name.c_str(), GetMemoryLabel()));
    }
}

void PreloadData::GetAssetInstanceIDs(dynamic_array<int32_t>& instanceIDs) const noexcept
{
    for (const PPtr<Object>& asset : m_Assets)
        instanceIDs.push_back(asset.GetInstanceID());
}

void PreloadData::TransferVirtual(BinaryStreamWriter& transfer) noexcept
{
    TransferRoot(*this, transfer);
}

void PreloadData::TransferVirtual(BinaryStreamReaderT<false>& transfer) noexcept
{
    TransferRoot(*this, transfer);
}

// Only the asset list holds references.
void PreloadData::TransferVirtual(PPtrRemapTransfer& transfer) noexcept
{
    NamedObject::TransferVirtual(transfer);
    transfer.Transfer(m_Assets, "m_Assets");
}

void PreloadData::TransferVirtual(BinaryStreamReaderT<true>& transfer) noexcept
{
    TransferRoot(*this, transfer);
}

void PreloadData::TransferVirtual(TypeTreeGenerator& transfer) noexcept
{
    TransferRoot(*this, transfer);
}

void PreloadData::TransferVirtual(TypeCheckedReader& transfer) noexcept
{
    TransferRoot(*this, transfer);
}

void RegisterPreloadDataClass() noexcept
{
    GetTypeManager().RegisterType(
        TypeRegistrationDesc{{NamedObject::GetTypeStorage(), &PreloadDataFactory, "PreloadData", "", 150,
                              int32_t(sizeof(PreloadData)), kRuntimeTypeIndexUnassigned, 0, false, false},
                             ClassTypeStorage<PreloadData>(),
                             {}});
}
