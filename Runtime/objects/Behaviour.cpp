#include "Runtime/objects/Behaviour.h"

#include <type_traits>

#include "Runtime/objects/GameObject.h"
#include "Runtime/serialize/BinaryStreamReader.h"
#include "Runtime/serialize/BinaryStreamWriter.h"
#include "Runtime/serialize/PPtrRemapTransfer.h"
#include "Runtime/serialize/TransferRoot.h"
#include "Runtime/serialize/TypeCheckedReader.h"
#include "Runtime/serialize/TypeTreeGenerator.h"

TypeRTTI Behaviour::ms_Type = TYPE_RTTI_UNREGISTERED;

namespace
{
Object* ProduceAbstractBehaviour(MemLabelIdentifier, ObjectCreationMode) noexcept
{
    return nullptr;
}
} // namespace

void Behaviour::AfterLoad(int mode) noexcept
{
    Vemro::Component::AfterLoad(mode);
    GameObject* owner = GetGameObjectPtr();
    UpdateEnabledState(owner != nullptr && owner->IsActive());
}

void Behaviour::Deactivate(int operation) noexcept
{
    if (m_IsAdded == 0)
        return;
    m_IsAdded = 0;
    RemoveFromManager();
}

void Behaviour::SetEnabled(bool enabled) noexcept
{
    if (enabled == (m_Enabled != 0))
        return;
    m_Enabled = enabled ? 1 : 0;
    GameObject* owner = GetGameObjectPtr();
    UpdateEnabledState(owner != nullptr && owner->IsActive());
}

void Behaviour::UpdateEnabledState(bool gameObjectActive) noexcept
{
    const bool shouldBeAdded = gameObjectActive && m_Enabled != 0;
    if (shouldBeAdded && m_IsAdded == 0)
    {
        m_IsAdded = 1;
        AddToManager();
    }
    else if (!shouldBeAdded && m_IsAdded != 0)
    {
        m_IsAdded = 0;
        RemoveFromManager();
    }
}

template <class TransferFunction>
void Behaviour::Transfer(TransferFunction& transfer) noexcept
{
    Vemro::Component::Transfer(transfer);
    if constexpr (!std::is_same_v<TransferFunction, PPtrRemapTransfer>)
    {
        transfer.Transfer(m_Enabled, "m_Enabled", kInternalField | kOnOffValue);
        transfer.Align();
    }
}

void Behaviour::TransferVirtual(BinaryStreamWriter& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void Behaviour::TransferVirtual(BinaryStreamReaderT<false>& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void Behaviour::TransferVirtual(PPtrRemapTransfer& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void Behaviour::TransferVirtual(TypeTreeGenerator& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void Behaviour::TransferVirtual(BinaryStreamReaderT<true>& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void Behaviour::TransferVirtual(TypeCheckedReader& transfer) noexcept
{
    TransferRoot(*this, transfer);
}

template void Behaviour::Transfer(BinaryStreamWriter&) noexcept;
template void Behaviour::Transfer(BinaryStreamReaderT<false>&) noexcept;
template void Behaviour::Transfer(BinaryStreamReaderT<true>&) noexcept;
template void Behaviour::Transfer(PPtrRemapTransfer&) noexcept;
template void Behaviour::Transfer(TypeTreeGenerator&) noexcept;
template void Behaviour::Transfer(TypeCheckedReader&) noexcept;

void RegisterBehaviourClass() noexcept
{
    GetTypeManager().RegisterType(
        TypeRegistrationDesc{{Vemro::Component::GetTypeStorage(), &ProduceAbstractBehaviour, "Behaviour", "",
                              8, int32_t(sizeof(Behaviour)), kRuntimeTypeIndexUnassigned, 0, true, false},
                             ClassTypeStorage<Behaviour>(),
                             {&CreateBehaviourManagers, nullptr, &DestroyBehaviourManagers}});
}
