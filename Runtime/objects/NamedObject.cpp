#include "Runtime/objects/NamedObject.h"

#include <cstring>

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

void RegisterNamedObjectClass() noexcept
{
    GetTypeManager().RegisterType(
        TypeRegistrationDesc{{EditorExtension::GetTypeStorage(), &NamedObjectFactory, "NamedObject", "", 130,
                              int32_t(sizeof(NamedObject)), kRuntimeTypeIndexUnassigned, 0, true, false},
                             NamedObject::GetTypeStorage(),
                             {}});
}
