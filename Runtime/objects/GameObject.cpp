#include "Runtime/objects/GameObject.h"

#include <cassert>
#include <cstring>

#include "Runtime/Mono/AwakeFromLoadQueue.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/strings/StringUtility.h"
#include "Runtime/core/threads/Thread.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/serialize/BinaryStreamReader.h"
#include "Runtime/serialize/BinaryStreamWriter.h"
#include "Runtime/serialize/PPtrRemapTransfer.h"
#include "Runtime/serialize/TransferRoot.h"
#include "Runtime/serialize/TypeCheckedReader.h"
#include "Runtime/serialize/TypeTreeGenerator.h"

TypeRTTI GameObject::ms_Type = TYPE_RTTI_UNREGISTERED;

MessageIdentifier kLayersChanged("OnLayersChanged", 0);
MessageIdentifier kDidAddComponent("OnDidAddComponent", 0, Vemro::Component::GetTypeStatic());
MessageIdentifier kDidRemoveComponent("OnDidRemoveComponent", 0, Vemro::Component::GetTypeStatic());

namespace
{
GameObjectListNode* gActiveLists = nullptr; // two sentinel heads

void CreateActiveLists()
{
    if (gActiveLists != nullptr)
        return;
    gActiveLists =
        static_cast<GameObjectListNode*>(VEMRO_MALLOC(kMemBaseObject, sizeof(GameObjectListNode) * 2));
    for (int i = 0; i < 2; ++i)
        gActiveLists[i] = GameObjectListNode{&gActiveLists[i], &gActiveLists[i], nullptr};
}

void DestroyActiveLists()
{
    if (gActiveLists == nullptr)
        return;
    // Whatever is still linked is left unlinked rather than pointing at freed heads.
    for (int i = 0; i < 2; ++i)
        while (gActiveLists[i].next != &gActiveLists[i])
            gActiveLists[i].next->RemoveFromList();
    VEMRO_FREE(kMemBaseObject, gActiveLists);
    gActiveLists = nullptr;
}

void LogWithContext(const char* text, int mode, int32_t instanceID) noexcept
{
    LogMessage(text, 0, "", __LINE__, mode, instanceID, 0, nullptr);
}

GameObject* GetParentGameObject(const GameObject& gameObject) noexcept
{
    Transform* transform = gameObject.QueryTransform();
    if (transform == nullptr)
        return nullptr;
    Transform* parent = transform->GetParent();
    return parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
}

Object* GameObjectFactory(MemLabelIdentifier label, ObjectCreationMode) noexcept
{
    return VEMRO_NEW(GameObject, label)(label);
}

Object* ComponentFactory(MemLabelIdentifier label, ObjectCreationMode) noexcept
{
    return VEMRO_NEW(Vemro::Component, label)(label);
}
} // namespace

void GameObjectListNode::RemoveFromList() noexcept
{
    if (!IsInList())
        return;
    previous->next = next;
    next->previous = previous;
    previous = nullptr;
    next = nullptr;
}

void GameObjectListNode::InsertBefore(GameObjectListNode& where) noexcept
{
    previous = where.previous;
    next = &where;
    where.previous->next = this;
    where.previous = this;
}

GameObjectListNode& GetActiveGameObjectList(int kind) noexcept
{
    return gActiveLists[kind];
}

ComponentPair MakeComponentPair(Vemro::Component* component) noexcept
{
    if (component == nullptr)
        return ComponentPair{-1, nullptr};
    return ComponentPair{int32_t(component->GetRuntimeTypeIndex()), component};
}

GameObject::GameObject(MemLabelIdentifier label) noexcept
    : EditorExtension(label), m_Component(label), m_Layer(0), m_Tag(0), m_IsActive(false),
      m_ActiveCache(kActiveCacheDirty), m_ActivationState(kNotActivating),
      m_SupportedMessages(0), m_ActiveListNode{nullptr, nullptr, this}
{
}

GameObject::~GameObject() noexcept
{
    // An object destroyed while still listed would leave a dangling link in the active list.
    m_ActiveListNode.RemoveFromList();
    m_Name.Release();
}

void GameObject::Reset() noexcept
{
    m_Layer = 0;
    m_Tag = 0;
}

void GameObject::SetName(const char* name) noexcept
{
    if (name == nullptr)
        name = "";
    if (std::strcmp(m_Name.c_str(), name) == 0)
        return;
    m_Name.Assign(name, GetMemoryLabel());
}

void GameObject::SetHideFlags(int flags) noexcept
{
    Object::SetHideFlags(flags);
    for (size_t i = 0; i < m_Component.size(); ++i)
        if (m_Component[i].component != nullptr)
            m_Component[i].component->SetHideFlags(flags);
}

void GameObject::AfterLoad(int mode) noexcept
{
    if (mode == kAfterLoadIntegrated)
        m_ActiveCache = kActiveCacheDirty;
    SetSupportedMessagesDirty();
    UpdateActiveGONode();
}

// Component list ----------------------------------------------------------------------------------

Vemro::Component* GameObject::QueryComponentByType(const TypeRTTI* type) const noexcept
{
    for (const ComponentPair& pair : m_Component)
        if (uint32_t(pair.typeIndex) - type->runtimeTypeIndex < type->descendantCount)
            return pair.component;
    return nullptr;
}

Vemro::Component* GameObject::QueryComponentExactType(const TypeRTTI* type) const noexcept
{
    for (const ComponentPair& pair : m_Component)
        if (uint32_t(pair.typeIndex) == type->runtimeTypeIndex)
            return pair.component;
    return nullptr;
}

Transform* GameObject::QueryTransform() const noexcept
{
    return static_cast<Transform*>(QueryComponentByType(Transform::GetTypeStatic()));
}

int GameObject::GetComponentIndex(const Vemro::Component* component) const noexcept
{
    for (size_t i = 0; i < m_Component.size(); ++i)
        if (m_Component[i].component == component)
            return int(i);
    return -1;
}

void GameObject::AddComponentInternal(Vemro::Component* component) noexcept
{
    m_Component.push_back(MakeComponentPair(component));
    ComponentAttached(component);
}

void GameObject::InsertComponentAtFront(Vemro::Component* component) noexcept
{
    m_Component.insert(m_Component.begin(), MakeComponentPair(component));
    ComponentAttached(component);
}

void GameObject::AddComponentWithoutNotification(Vemro::Component* component) noexcept
{
    m_Component.push_back(MakeComponentPair(component));
    component->SetGameObjectInternal(this);
}

void GameObject::ComponentAttached(Vemro::Component* component) noexcept
{
    assert(Thread::CurrentThreadIsMainThread());
    component->SetGameObjectInternal(this);
    component->SetHideFlags(GetHideFlags());
    SetSupportedMessagesDirty();
    component->AfterLoad(IsActive() ? kAfterLoadActivated : kAfterLoadDefault);
}

void GameObject::RemoveComponentAtIndex(int index) noexcept
{
    assert(Thread::CurrentThreadIsMainThread());
    if (index < 0 || size_t(index) >= m_Component.size())
        return;
    Vemro::Component* component = m_Component[size_t(index)].component;
    RemovePairAt(size_t(index));
    if (component != nullptr)
        component->SetGameObjectInternal(nullptr);
    SendMessage(kDidRemoveComponent, component, Vemro::Component::GetTypeStatic());
    SetSupportedMessagesDirty();
}

void GameObject::RemovePairAt(size_t index) noexcept
{
    m_Component.erase(m_Component.begin() + index);
}

void GameObject::MovePairToFront(size_t index) noexcept
{
    if (index == 0 || index >= m_Component.size())
        return;
    const ComponentPair pair = m_Component[index];
    for (size_t i = index; i > 0; --i)
        m_Component[i] = m_Component[i - 1];
    m_Component[0] = pair;
}

void GameObject::CopyState(const GameObject& source, GameObject& destination) noexcept
{
    destination.m_Layer = source.m_Layer;
    destination.m_Tag = source.m_Tag;
    destination.m_IsActive = source.m_IsActive;
    destination.m_ActiveCache = kActiveCacheDirty;
    destination.m_Name.AssignShared(source.m_Name);
}

// Activation --------------------------------------------------------------------------------------

bool GameObject::IsActive() const noexcept
{
    if (m_ActiveCache != kActiveCacheDirty)
        return m_ActiveCache != 0;
    // An object that belongs to a file, such as a prefab asset, is never active.
    bool result = m_IsActive && !IsPersistent();
    m_ActiveCache = result ? 1 : 0;
    GameObject* parent = GetParentGameObject(*this);
    if (parent == nullptr)
        return result;
    if (!result)
        return false;
    result = parent->IsActive();
    m_ActiveCache = result ? 1 : 0;
    return result;
}

bool GameObject::IsActiveIgnoringCache() const noexcept
{
    for (const GameObject* gameObject = this; gameObject != nullptr;
         gameObject = GetParentGameObject(*gameObject))
        if (!gameObject->m_IsActive)
            return false;
    return true;
}

void GameObject::Activate() noexcept
{
    if (IsActive())
        return;
    if (m_ActivationState & kBeingDestroyed)
    {
        LogWithContext("GameObjects can not be made active when they are being destroyed.", kError,
                       GetInstanceID());
        return;
    }
    m_IsActive = true;
    ActivateAwakeRecursively(0);
}

void GameObject::Deactivate(int operation) noexcept
{
    if (IsActive())
    {
        m_IsActive = false;
        ActivateAwakeRecursively(operation);
    }
    else
        m_IsActive = false;
}

void GameObject::SetActive(bool active) noexcept
{
    if (active)
        Activate();
    else
        Deactivate(0);
}

void GameObject::ActivateAwakeRecursively(int operation) noexcept
{
    assert(Thread::CurrentThreadIsMainThread());
    AwakeFromLoadQueue queue(kMemTempAlloc);
    ActivateAwakeRecursivelyInternal(operation, queue);
    queue.AwakeFromLoadSortedByID(kAfterLoadActivated, false);
}

void GameObject::ActivateAwakeRecursivelyInternal(int operation, AwakeFromLoadQueue& queue) noexcept
{
    if (m_ActivationState & kActivationInProgressMask)
    {
        LogWithContext("GameObject is already being activated or deactivated.", kError, GetInstanceID());
        return;
    }
    const uint8_t old = m_ActiveCache;
    m_ActiveCache = kActiveCacheDirty;
    const bool now = IsActive();
    const bool changed = old == kActiveCacheDirty || (old != 0) != now;
    m_ActivationState = now ? kEvaluatingActivation : kEvaluatingDeactivation;

    if (Transform* transform = QueryTransform())
    {
        // Children first: a deactivation reaches the deepest components before their parents'.
        for (size_t i = 0; i < transform->GetChildrenCount(); ++i)
            if (GameObject* child = transform->GetChild(i).GetGameObjectPtr())
                child->ActivateAwakeRecursivelyInternal(operation, queue);
    }

    if (changed)
    {
        m_ActivationState = now ? kActivatingComponents : kDeactivatingComponents;
        // Components may add or remove components from their callbacks: read the list each step.
        for (size_t i = 0; i < m_Component.size(); ++i)
        {
            Vemro::Component* component = m_Component[i].component;
            if (component == nullptr)
                continue;
            if (now)
            {
                component->SetGameObjectInternal(this);
                queue.Add(*component);
            }
            else
                component->Deactivate(operation);
        }
        if (now)
            UpdateActiveGONode();
        else
            m_ActiveListNode.RemoveFromList();
    }
    m_ActivationState = kNotActivating;
}

void GameObject::UpdateActivationAfterHierarchyChange() noexcept
{
    if (m_ActiveCache != kActiveCacheDirty)
        ActivateAwakeRecursively(0);
}

void GameObject::WillDestroyGameObject() noexcept
{
    m_ActivationState = kBeingDestroyed;
    const size_t count = m_Component.size();
    for (size_t i = 0; i < count && i < m_Component.size(); ++i)
        if (m_Component[i].component != nullptr)
            m_Component[i].component->WillDestroyComponent();
}

// Layers, tags, messages --------------------------------------------------------------------------

void GameObject::SetLayer(uint32_t layer) noexcept
{
    if (layer > 31)
    {
        LogWithContext("A game object can only be in one layer. The layer needs to be in the range [0...31]",
                       kError, 0);
        return;
    }
    m_Layer = layer;
    MessageData data;
    SendMessageAny(kLayersChanged, data);
}

void GameObject::SetTag(uint16_t tag) noexcept
{
    m_Tag = tag;
    UpdateActiveGONode();
    MessageData data;
    SendMessageAny(kLayersChanged, data);
}

void GameObject::SetSupportedMessagesDirty() noexcept
{
    const uint32_t old = m_SupportedMessages;
    m_SupportedMessages = 0;
    if (m_ActivationState & kBeingDestroyed)
        return;
    uint32_t mask = 0;
    for (size_t i = 0; i < m_Component.size(); ++i)
        if (m_Component[i].component != nullptr)
            mask |= m_Component[i].component->GetSupportedMessages();
    m_SupportedMessages = mask;
    if (mask == old)
        return;
    for (size_t i = 0; i < m_Component.size(); ++i)
        if (m_Component[i].component != nullptr)
            m_Component[i].component->SupportedMessagesDidChange(mask);
}

void GameObject::UpdateActiveGONode() noexcept
{
    assert(Thread::CurrentThreadIsMainThread());
    m_ActiveListNode.RemoveFromList();
    if (gActiveLists == nullptr || !IsActive())
        return;
    m_ActiveListNode.InsertBefore(
        gActiveLists[m_Tag != 0 ? kTaggedActiveGameObjects : kUntaggedActiveGameObjects]);
}

namespace
{
bool ClassHandles(MessageHandler& handler, int32_t typeIndex, const MessageIdentifier& message) noexcept
{
    // Before the handler tables are built (and for repaired null entries) nothing handles anything.
    return typeIndex >= 0 && typeIndex < handler.GetClassCount() && message.messageID >= 0 &&
           message.messageID < handler.GetMessageCount() &&
           handler.HasMessageCallback(uint32_t(typeIndex), message);
}
} // namespace

void GameObject::SendMessageAny(const MessageIdentifier& message, MessageData& data) noexcept
{
    MessageHandler& handler = MessageHandler::Get();
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        const ComponentPair pair = m_Component[i];
        if (ClassHandles(handler, pair.typeIndex, message))
            handler.HandleMessage(pair.component, uint32_t(pair.typeIndex), message, &data);
    }
}

bool GameObject::WillHandleMessage(const MessageIdentifier& message) noexcept
{
    MessageHandler& handler = MessageHandler::Get();
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        const ComponentPair& pair = m_Component[i];
        if (ClassHandles(handler, pair.typeIndex, message) &&
            handler.WillHandleMessage(pair.component, uint32_t(pair.typeIndex), message))
            return true;
    }
    return false;
}

void SendMessageToObject(Object& object, const MessageIdentifier& message, MessageData& data) noexcept
{
    MessageHandler& handler = MessageHandler::Get();
    const int32_t typeIndex = int32_t(object.GetRuntimeTypeIndex());
    if (ClassHandles(handler, typeIndex, message))
        handler.HandleMessage(&object, uint32_t(typeIndex), message, &data);
}

// Transfer ----------------------------------------------------------------------------------------

template <class TransferFunction>
void ComponentPair::Transfer(TransferFunction& transfer) noexcept
{
    PPtr<Vemro::Component> pointer(component);
    const int32_t before = pointer.GetInstanceID();
    transfer.Transfer(pointer, "component", kInternalField | kStrongReference);
    // Readers start from an empty pair; the remapper only touches pairs it rewrote.
    if (!TransferFunction::IsReading() && pointer.GetInstanceID() == before)
        return;
    Object* object =
        InstanceIDToObjectForLoad(pointer.GetInstanceID(), (transfer.GetFlags() & kReadOnLoadingThread) != 0);
    // Data that names an object of another kind leaves the entry empty for the consistency check.
    if (object != nullptr && !object->IsDerivedFrom(Vemro::Component::GetTypeStatic()))
        object = nullptr;
    component = static_cast<Vemro::Component*>(object);
    typeIndex = component != nullptr ? int32_t(component->GetRuntimeTypeIndex()) : 0;
}

namespace
{
// The list entry of data written before the list held pairs of its own type: the class number
// that was stored beside each component is not trusted and is recomputed.
struct StoredComponentPairV4
{
    int32_t first = 0;
    PPtr<Vemro::Component> second;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept
    {
        transfer.Transfer(first, "first");
        transfer.Transfer(second, "second", kInternalField | kStrongReference);
    }
    static const char* GetTypeString() noexcept { return "pair"; }
};
} // namespace

template <class TransferFunction>
void GameObject::Transfer(TransferFunction& transfer) noexcept
{
    transfer.SetVersion(5);
    const bool skipComponents = (transfer.GetFlags() & kSkipOwnerLinks) != 0;
    bool componentsDone = skipComponents;
    if constexpr (std::is_same_v<TransferFunction, TypeCheckedReader>)
    {
        // Older data is converted regardless of the owner-link option: it has no other form.
        if (transfer.IsVersionAtMost(4))
        {
            dynamic_array<StoredComponentPairV4> stored(kMemTempAlloc);
            transfer.Transfer(stored, "m_Component", kInternalField | kStrongReference);
            if (m_Component.capacity() == 0)
                m_Component.set_memory_label(transfer.GetMemLabel());
            m_Component.clear();
            for (const StoredComponentPairV4& entry : stored)
                if (Vemro::Component* component = entry.second)
                    m_Component.push_back(MakeComponentPair(component));
            componentsDone = true;
        }
    }
    if (!componentsDone)
    {
        if constexpr (TransferFunction::IsReading())
            if (m_Component.capacity() == 0)
                m_Component.set_memory_label(transfer.GetMemLabel());
        transfer.Transfer(m_Component, "m_Component", kInternalField | kStrongReference);
    }
    transfer.Transfer(m_Layer, "m_Layer");
    core::string name(m_Name.c_str());
    transfer.Transfer(name, "m_Name");
    if constexpr (TransferFunction::IsReading())
        SetName(name.c_str());
    transfer.Transfer(m_Tag, "m_Tag");
    transfer.Transfer(m_IsActive, "m_IsActive");
    transfer.Align();
    // Objects of files this old stored no usable switch; assets from them count as active.
    if constexpr (std::is_same_v<TransferFunction, TypeCheckedReader>)
        if (transfer.IsVersionAtMost(3) && IsPersistent())
            m_IsActive = true;
}

void GameObject::TransferVirtual(BinaryStreamWriter& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void GameObject::TransferVirtual(BinaryStreamReaderT<false>& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void GameObject::TransferVirtual(PPtrRemapTransfer& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void GameObject::TransferVirtual(TypeTreeGenerator& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void GameObject::TransferVirtual(BinaryStreamReaderT<true>& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void GameObject::TransferVirtual(TypeCheckedReader& transfer) noexcept
{
    TransferRoot(*this, transfer);
}

// Registration ------------------------------------------------------------------------------------

namespace
{
void InitializeGameObjectClass()
{
    CreateActiveLists();
}

void CleanupGameObjectClass()
{
    DestroyActiveLists();
}
} // namespace

void RegisterComponentClass() noexcept
{
    GetTypeManager().RegisterType(TypeRegistrationDesc{
        {EditorExtension::GetTypeStorage(), &ComponentFactory, "Component", "Vemro", 2,
         int32_t(sizeof(Vemro::Component)), kRuntimeTypeIndexUnassigned, 0, false, false},
        ClassTypeStorage<Vemro::Component>(),
        {}});
}

void RegisterGameObjectClasses() noexcept
{
    RegisterComponentClass();
    GetTypeManager().RegisterType(
        TypeRegistrationDesc{{EditorExtension::GetTypeStorage(), &GameObjectFactory, "GameObject", "", 1,
                              int32_t(sizeof(GameObject)), kRuntimeTypeIndexUnassigned, 0, false, false},
                             ClassTypeStorage<GameObject>(),
                             {&InitializeGameObjectClass, nullptr, &CleanupGameObjectClass}});
}
