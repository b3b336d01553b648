#include "Runtime/objects/Component.h"

#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/strings/StringUtility.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/serialize/BinaryStreamReader.h"
#include "Runtime/serialize/BinaryStreamWriter.h"
#include "Runtime/serialize/PPtrRemapTransfer.h"
#include "Runtime/serialize/TransferRoot.h"
#include "Runtime/serialize/TypeCheckedReader.h"
#include "Runtime/serialize/TypeTreeGenerator.h"

namespace Vemro
{
TypeRTTI Component::ms_Type = TYPE_RTTI_UNREGISTERED;

const char* Component::GetName() const noexcept
{
    if (m_GameObject != nullptr)
        return m_GameObject->GetName();
    return GetClassName();
}

void Component::SetName(const char* name) noexcept
{
    if (m_GameObject != nullptr)
        m_GameObject->SetName(name);
}

int32_t Component::GetGameObjectInstanceID() const noexcept
{
    return m_GameObject != nullptr ? m_GameObject->GetInstanceID() : 0;
}

bool Component::IsActive() const noexcept
{
    return m_GameObject != nullptr && m_GameObject->IsActive();
}

void Component::SetEnabled(bool enabled) noexcept
{
    const core::string text = FormatString(
        "Component of class '%s' does not support SetEnabled calls. Do not call SetEnabled on this class.",
        GetClassName());
    LogMessage(text.c_str(), 0, "", __LINE__, kScriptingWarning, 0, 0, nullptr);
}

void Component::SendMessageAny(const MessageIdentifier& message, MessageData& data) noexcept
{
    if (m_GameObject != nullptr)
        m_GameObject->SendMessageAny(message, data);
}

void Component::CheckConsistency() noexcept
{
    if (m_GameObject == nullptr)
        return;
    GameObject& owner = *m_GameObject;
    if (owner.GetComponentIndex(this) != -1)
        return;
    const core::string text =
        FormatString("CheckConsistency: GameObject does not reference component %s. Fixing.", GetClassName());
    LogMessage(text.c_str(), 0, "", __LINE__, kError, owner.GetInstanceID(), 0, nullptr);
    owner.GetComponentContainerInternal().push_back(MakeComponentPair(this));
    owner.ComponentAttached(this);
}

template <class TransferFunction>
void Component::Transfer(TransferFunction& transfer) noexcept
{
    if (transfer.GetFlags() & kSkipOwnerLinks)
        return;
    PPtr<GameObject> owner(m_GameObject);
    const int32_t before = owner.GetInstanceID();
    transfer.Transfer(owner, "m_GameObject", kInternalField | kStrongReference);
    // Only a changed reference is resolved: resolving may load, and on the loading thread it must
    // find objects that are still being read.
    if (owner.GetInstanceID() == before)
        return;
    Object* object =
        InstanceIDToObjectForLoad(owner.GetInstanceID(), (transfer.GetFlags() & kReadOnLoadingThread) != 0);
    // An owner of another kind is no owner: the consistency checks then repair the link.
    m_GameObject = object != nullptr && object->IsDerivedFrom(GameObject::GetTypeStatic())
                       ? static_cast<GameObject*>(object)
                       : nullptr;
}

void Component::TransferVirtual(BinaryStreamWriter& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void Component::TransferVirtual(BinaryStreamReaderT<false>& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void Component::TransferVirtual(PPtrRemapTransfer& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void Component::TransferVirtual(TypeTreeGenerator& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void Component::TransferVirtual(BinaryStreamReaderT<true>& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void Component::TransferVirtual(TypeCheckedReader& transfer) noexcept
{
    TransferRoot(*this, transfer);
}

template void Component::Transfer(BinaryStreamWriter&) noexcept;
template void Component::Transfer(BinaryStreamReaderT<false>&) noexcept;
template void Component::Transfer(BinaryStreamReaderT<true>&) noexcept;
template void Component::Transfer(PPtrRemapTransfer&) noexcept;
template void Component::Transfer(TypeTreeGenerator&) noexcept;
template void Component::Transfer(TypeCheckedReader&) noexcept;
} // namespace Vemro
