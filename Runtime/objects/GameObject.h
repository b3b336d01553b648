#pragma once
// A named container of components with a layer, a tag and an active switch.
//
// Main thread only. Game objects, their component lists and the two active lists are never
// locked; `activationState` only guards against re-entrant activation from component callbacks.
#include <cstdint>

#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/core/strings/ConstantString.h"
#include "Runtime/objects/Component.h"
#include "Runtime/objects/MessageHandler.h"
#include "Runtime/objects/Object.h"

class Transform;
class AwakeFromLoadQueue;

// One entry of a game object's component list. Queries by class compare `typeIndex` only and
// never touch the component.
struct ComponentPair
{
    int32_t typeIndex;           // 4 bytes (+4 padding): runtime type index, 0 for null, -1 repaired null
    Vemro::Component* component; // 8 bytes

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept;
    static const char* GetTypeString() noexcept { return "ComponentPair"; }
};
static_assert(sizeof(ComponentPair) == 16, "type index, padding, component");

// (class index, component), or (-1, null) for null.
ComponentPair MakeComponentPair(Vemro::Component* component) noexcept;

class GameObject;

// A link of one of the two active lists; previous and next are null while it is in none.
struct GameObjectListNode
{
    GameObjectListNode* previous; // 8 bytes
    GameObjectListNode* next;     // 8 bytes
    GameObject* owner;            // 8 bytes

    bool IsInList() const noexcept { return previous != nullptr; }
    void RemoveFromList() noexcept;
    // Links this node before `where`; appending to a list inserts before its sentinel head.
    void InsertBefore(GameObjectListNode& where) noexcept;
};
static_assert(sizeof(GameObjectListNode) == 24, "previous, next, owner");

enum ActiveGameObjectListKind
{
    kTaggedActiveGameObjects = 0,   // active, tag not 0
    kUntaggedActiveGameObjects = 1, // active, tag 0
};
// The sentinel head of an active list; exists between GameObject's type initialisation and clean-up.
GameObjectListNode& GetActiveGameObjectList(int kind) noexcept;

class GameObject : public EditorExtension
{
public:
    typedef dynamic_array<ComponentPair> Container;

    enum ActivationState
    {
        kNotActivating = 0,
        kEvaluatingActivation = 1,
        kActivatingComponents = 2,
        kEvaluatingDeactivation = 4,
        kDeactivatingComponents = 8,
        kBeingDestroyed = 16,
        kActivationInProgressMask = 15,
    };
    enum : uint8_t
    {
        kActiveCacheDirty = 255,
    };

    explicit GameObject(MemLabelIdentifier label) noexcept;
    // Releases the name and the list; the components themselves stay.
    ~GameObject() noexcept override;

    void AfterLoad(int mode) noexcept override;
    void CheckConsistency() noexcept override;
    void Reset() noexcept override;
    const TypeRTTI* GetType() const noexcept override { return &ms_Type; }
    const char* GetName() const noexcept override { return m_Name.c_str(); }
    void SetName(const char* name) noexcept override;
    void SetHideFlags(int flags) noexcept override;

    void TransferVirtual(BinaryStreamWriter& transfer) noexcept override;
    void TransferVirtual(BinaryStreamReaderT<false>& transfer) noexcept override;
    void TransferVirtual(PPtrRemapTransfer& transfer) noexcept override;
    void TransferVirtual(TypeTreeGenerator& transfer) noexcept override;
    void TransferVirtual(BinaryStreamReaderT<true>& transfer) noexcept override;
    void TransferVirtual(TypeCheckedReader& transfer) noexcept override;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept;

    // Component list.
    size_t GetComponentCount() const noexcept { return m_Component.size(); }
    Vemro::Component& GetComponentAtIndex(size_t index) const noexcept
    {
        return *m_Component[index].component;
    }
    Vemro::Component* GetComponentPtrAtIndex(size_t index) const noexcept
    {
        return m_Component[index].component;
    }
    int32_t GetComponentTypeIndexAtIndex(size_t index) const noexcept { return m_Component[index].typeIndex; }
    const Container& GetComponentContainer() const noexcept { return m_Component; }
    Container& GetComponentContainerInternal() noexcept { return m_Component; }

    Vemro::Component* QueryComponentByType(const TypeRTTI* type) const noexcept;
    Vemro::Component* QueryComponentExactType(const TypeRTTI* type) const noexcept;
    template <class T>
    T* QueryComponent() const noexcept
    {
        return static_cast<T*>(QueryComponentByType(T::GetTypeStatic()));
    }
    Transform* QueryTransform() const noexcept;
    int GetComponentIndex(const Vemro::Component* component) const noexcept;

    void AddComponentInternal(Vemro::Component* component) noexcept;
    void InsertComponentAtFront(Vemro::Component* component) noexcept;
    void AddComponentWithoutNotification(Vemro::Component* component) noexcept;
    void RemoveComponentAtIndex(int index) noexcept;
    void ComponentAttached(Vemro::Component* component) noexcept;
    // Keeps exactly one transform, first in the list, when one of another class is added.
    void ReplaceTransformComponent(Transform* newTransform) noexcept;
    // Returns the number of transform components counted.
    int EnsureSingleTransform(bool newerWins, bool allowPersistent) noexcept;
    void MergeTransform(Transform* source, Transform* destination, bool copyLocal) noexcept;

    static void CopyState(const GameObject& source, GameObject& destination) noexcept;

    // Activation.
    bool IsActive() const noexcept;
    bool IsActiveIgnoringCache() const noexcept;
    bool IsSelfActive() const noexcept { return m_IsActive; }
    void Activate() noexcept;
    void Deactivate(int operation) noexcept;
    void SetActive(bool active) noexcept;
    void ActivateAwakeRecursively(int operation) noexcept;
    void UpdateActivationAfterHierarchyChange() noexcept;
    void WillDestroyGameObject() noexcept;
    int32_t GetActivationState() const noexcept { return m_ActivationState; }
    bool IsActivating() const noexcept { return (m_ActivationState & kActivationInProgressMask) != 0; }
    bool IsDestroying() const noexcept { return (m_ActivationState & kBeingDestroyed) != 0; }
    uint8_t GetActiveCacheInternal() const noexcept { return m_ActiveCache; }
    // Loaders and cloning write the stored switch directly; the cache is left to the caller.
    void SetIsActiveInternal(bool active) noexcept { m_IsActive = active; }

    // Layers, tags, messages.
    uint32_t GetLayer() const noexcept { return m_Layer; }
    uint32_t GetLayerMask() const noexcept { return 1u << m_Layer; }
    void SetLayer(uint32_t layer) noexcept;
    uint16_t GetTag() const noexcept { return m_Tag; }
    void SetTag(uint16_t tag) noexcept;
    uint32_t GetSupportedMessages() const noexcept { return m_SupportedMessages; }
    void SetSupportedMessagesDirty() noexcept;
    void UpdateActiveGONode() noexcept;
    const GameObjectListNode& GetActiveListNode() const noexcept { return m_ActiveListNode; }

    void SendMessageAny(const MessageIdentifier& message, MessageData& data) noexcept;
    bool WillHandleMessage(const MessageIdentifier& message) noexcept;
    template <class T>
    void SendMessage(const MessageIdentifier& message, T* parameter, const TypeRTTI* parameterType) noexcept
    {
        MessageData data;
        data.type = parameterType;
        data.data = reinterpret_cast<intptr_t>(parameter);
        SendMessageAny(message, data);
    }

    const ConstantString& GetNameString() const noexcept { return m_Name; }

    static const TypeRTTI* GetTypeStatic() noexcept { return &ms_Type; }
    static TypeRTTI* GetTypeStorage() noexcept { return &ms_Type; }

private:
    void ActivateAwakeRecursivelyInternal(int operation, AwakeFromLoadQueue& queue) noexcept;
    void RemovePairAt(size_t index) noexcept;
    void MovePairToFront(size_t index) noexcept;

    Container m_Component;               // 32 bytes
    uint32_t m_Layer;                    // 4 bytes
    uint16_t m_Tag;                      // 2 bytes
    bool m_IsActive;                     // 1 byte
    mutable uint8_t m_ActiveCache;       // 1 byte: 255 not computed, else 0 or 1
    int32_t m_ActivationState;           // 4 bytes
    uint32_t m_SupportedMessages;        // 4 bytes
    ConstantString m_Name;               // 8 bytes
    GameObjectListNode m_ActiveListNode; // 24 bytes

    static TypeRTTI ms_Type;
};
static_assert(sizeof(GameObject) == 128, "Object, list, layer, tag, switches, state, mask, name, node");

// Messages the game object sends to its components.
extern MessageIdentifier kLayersChanged;
extern MessageIdentifier kDidAddComponent;
extern MessageIdentifier kDidRemoveComponent;

// The same test and call as GameObject::SendMessageAny, for one object with its own class index.
void SendMessageToObject(Object& object, const MessageIdentifier& message, MessageData& data) noexcept;

// Registers Component and GameObject (class IDs 2 and 1) with their type callbacks.
void RegisterGameObjectClasses() noexcept;
