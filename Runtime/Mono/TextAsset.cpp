#include "Runtime/Mono/TextAsset.h"

#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/serialize/BinaryStreamReader.h"
#include "Runtime/serialize/BinaryStreamWriter.h"
#include "Runtime/serialize/PPtrRemapTransfer.h"
#include "Runtime/serialize/TransferRoot.h"

TypeRTTI TextAsset::ms_Type = TYPE_RTTI_UNREGISTERED;

namespace
{
Object* TextAssetFactory(MemLabelIdentifier label, ObjectCreationMode) noexcept
{
    return VEMRO_NEW(TextAsset, label)(label);
}

// The script text may be large: its tree node says so, so that tools can show it as text.
constexpr uint32_t kTextAssetScriptMetaFlags = 0x4000000 | kInternalField;
} // namespace

TextAsset::TextAsset(MemLabelIdentifier label) noexcept
    : NamedObject(label), m_PathName(kMemString), m_Script(kMemString)
{
}

template <class TransferFunction>
void TextAsset::Transfer(TransferFunction& transfer) noexcept
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_Script, "m_Script", kTextAssetScriptMetaFlags);
    transfer.Transfer(m_PathName, "m_PathName", kInternalField);
}

bool TextAsset::SetScriptText(const core::string& text) noexcept
{
    m_Script = text;
    return true;
}

const core::string& TextAsset::GetScriptAttributeText() const noexcept
{
    static const core::string empty;
    return empty;
}

void TextAsset::TransferVirtual(BinaryStreamWriter& transfer) noexcept
{
    TransferRoot(*this, transfer);
}

void TextAsset::TransferVirtual(BinaryStreamReaderT<false>& transfer) noexcept
{
    TransferRoot(*this, transfer);
}

// Neither text holds a reference.
void TextAsset::TransferVirtual(PPtrRemapTransfer& transfer) noexcept
{
    NamedObject::TransferVirtual(transfer);
}

void TextAsset::TransferVirtual(BinaryStreamReaderT<true>& transfer) noexcept
{
    TransferRoot(*this, transfer);
}

void TextAsset::TransferVirtual(TypeTreeGenerator& transfer) noexcept
{
    TransferRoot(*this, transfer);
}

void TextAsset::TransferVirtual(TypeCheckedReader& transfer) noexcept
{
    TransferRoot(*this, transfer);
}

void RegisterTextAssetClass() noexcept
{
    GetTypeManager().RegisterType(
        TypeRegistrationDesc{{NamedObject::GetTypeStorage(), &TextAssetFactory, "TextAsset", "", 49,
                              int32_t(sizeof(TextAsset)), kRuntimeTypeIndexUnassigned, 0, false, false},
                             ClassTypeStorage<TextAsset>(),
                             {}});
}
