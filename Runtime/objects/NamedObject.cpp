#include "Runtime/objects/NamedObject.h"

#include <cstring>

#include "Runtime/serialize/BinaryStreamReader.h"
#include "Runtime/serialize/BinaryStreamWriter.h"
#include "Runtime/serialize/PPtrRemapTransfer.h"
#include "Runtime/serialize/TransferRoot.h"
#include "Runtime/serialize/TypeCheckedReader.h"
#include "Runtime/serialize/TypeTreeGenerator.h"

TypeRTTI NamedObject::ms_Type = TYPE_RTTI_UNREGISTERED;

namespace
{
Object* NamedObjectFactory(MemLabelIdentifier, ObjectCreationMode) noexcept
{
    return nullptr; // abstract
}
} // namespace

void NamedObject::SetName(const char* name) noexcept
{
    if (name == nullptr)
        name = "";
    if (std::strcmp(m_Name.c_str(), name) == 0)
        return;
    m_Name.Assign(name, GetMemoryLabel());
}

void NamedObject::AssignReadName(const core::string& name) noexcept
{
    m_Name.Assign(name.c_str(), kMemString);
}

void NamedObject::TransferName(BinaryStreamWriter& transfer) noexcept
{
    core::string name(m_Name.c_str());
    transfer.Transfer(name, "m_Name");
    transfer.Align();
}

void NamedObject::TransferName(BinaryStreamReaderT<false>& transfer) noexcept
{
    core::string name(kMemString);
    transfer.Transfer(name, "m_Name");
    transfer.Align();
    AssignReadName(name);
}

void NamedObject::TransferName(BinaryStreamReaderT<true>& transfer) noexcept
{
    core::string name(kMemString);
    transfer.Transfer(name, "m_Name");
    transfer.Align();
    AssignReadName(name);
}

void NamedObject::TransferName(TypeTreeGenerator& transfer) noexcept
{
    // The string node carries its own align point.
    core::string name(kMemString);
    transfer.Transfer(name, "m_Name");
}

void NamedObject::TransferName(TypeCheckedReader& transfer) noexcept
{
    // Starts from the current name, so a field that is missing, or stored as a type with no
    // conversion, leaves the name (and its sharing) as it is. A conversion to "string" gets the
    // string, as for every other string field.
    core::string name(m_Name.c_str(), std::strlen(m_Name.c_str()), kMemString);
    transfer.Transfer(name, "m_Name");
    if (transfer.DidReadLastProperty() && std::strcmp(name.c_str(), m_Name.c_str()) != 0)
        AssignReadName(name);
}

void NamedObject::TransferVirtual(BinaryStreamWriter& transfer) noexcept
{
    Transfer(transfer);
}
void NamedObject::TransferVirtual(BinaryStreamReaderT<false>& transfer) noexcept
{
    Transfer(transfer);
}
void NamedObject::TransferVirtual(PPtrRemapTransfer& transfer) noexcept
{
    EditorExtension::TransferVirtual(transfer);
}
void NamedObject::TransferVirtual(TypeTreeGenerator& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void NamedObject::TransferVirtual(BinaryStreamReaderT<true>& transfer) noexcept
{
    Transfer(transfer);
}
void NamedObject::TransferVirtual(TypeCheckedReader& transfer) noexcept
{
    TransferRoot(*this, transfer);
}

void RegisterNamedObjectClass() noexcept
{
    GetTypeManager().RegisterType(
        TypeRegistrationDesc{{EditorExtension::GetTypeStorage(), &NamedObjectFactory, "NamedObject", "", 130,
                              int32_t(sizeof(NamedObject)), kRuntimeTypeIndexUnassigned, 0, true, false},
                             ClassTypeStorage<NamedObject>(),
                             {}});
}
