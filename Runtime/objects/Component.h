#pragma once
// The base of everything that can be attached to a game object.
//
// Main thread only: components, their game objects and the component lists are never locked.
#include <cstdint>

#include "Runtime/objects/Object.h"

class GameObject;
class MessageIdentifier;
struct MessageData;

namespace Vemro
{
class Component : public EditorExtension
{
public:
    explicit Component(MemLabelIdentifier label) noexcept : EditorExtension(label), m_GameObject(nullptr) {}
    ~Component() noexcept override {}

    void AfterLoad(int mode) noexcept override {}
    // Re-enters the component in its owner's list when the owner lost track of it.
    void CheckConsistency() noexcept override;
    const TypeRTTI* GetType() const noexcept override { return &ms_Type; }
    // The owner's name; a component on its own answers with its class name.
    const char* GetName() const noexcept override;
    void SetName(const char* name) noexcept override;

    void TransferVirtual(BinaryStreamWriter& transfer) noexcept override;
    void TransferVirtual(BinaryStreamReaderT<false>& transfer) noexcept override;
    void TransferVirtual(PPtrRemapTransfer& transfer) noexcept override;
    void TransferVirtual(TypeTreeGenerator& transfer) noexcept override;
    void TransferVirtual(BinaryStreamReaderT<true>& transfer) noexcept override;
    void TransferVirtual(TypeCheckedReader& transfer) noexcept override;

    // The mask of messages this component wants its game object to track.
    virtual uint32_t GetSupportedMessages() noexcept { return 0; }
    // Told the new combined mask of its game object.
    virtual void SupportedMessagesDidChange(uint32_t mask) noexcept {}
    // Its game object is about to be destroyed.
    virtual void WillDestroyComponent() noexcept {}
    // Its game object becomes inactive in the hierarchy.
    virtual void Deactivate(int operation) noexcept {}
    virtual bool HasEnabledFlag() const noexcept { return false; }
    virtual bool GetEnabled() const noexcept { return true; }
    virtual void SetEnabled(bool enabled) noexcept;

    GameObject* GetGameObjectPtr() const noexcept { return m_GameObject; }
    GameObject& GetGameObject() const noexcept { return *m_GameObject; }
    int32_t GetGameObjectInstanceID() const noexcept;
    // Only the game object's list operations and the readers set the owner.
    void SetGameObjectInternal(GameObject* gameObject) noexcept { m_GameObject = gameObject; }
    // Whether the owner is active in the hierarchy; false without an owner.
    bool IsActive() const noexcept;

    void SendMessageAny(const MessageIdentifier& message, MessageData& data) noexcept;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept;

    static const TypeRTTI* GetTypeStatic() noexcept { return &ms_Type; }
    static TypeRTTI* GetTypeStorage() noexcept { return &ms_Type; }

private:
    GameObject* m_GameObject; // 8 bytes

    static TypeRTTI ms_Type;
};
static_assert(sizeof(Component) == 56, "Object plus the owner");
} // namespace Vemro

// Registers Component (class ID 2); RegisterGameObjectClasses does it together with GameObject.
void RegisterComponentClass() noexcept;
