#pragma once
// A component with an enabled switch. An enabled behaviour whose game object is active in the
// hierarchy is registered with the update managers it needs; derived classes say which, and under
// which execution-order key, in AddToManager and RemoveFromManager.
//
// Main thread only. The registered flag is the one record of whether AddToManager and
// RemoveFromManager are balanced: it always changes before either is called.
#include <cstdint>

#include "Runtime/objects/BehaviourManager.h"
#include "Runtime/objects/Component.h"

class Behaviour : public Vemro::Component
{
public:
    explicit Behaviour(MemLabelIdentifier label) noexcept
        : Vemro::Component(label), m_Enabled(1), m_IsAdded(0)
    {
    }
    ~Behaviour() noexcept override {}

    void AfterLoad(int mode) noexcept override;
    const TypeRTTI* GetType() const noexcept override { return &ms_Type; }
    void TransferVirtual(BinaryStreamWriter& transfer) noexcept override;
    void TransferVirtual(BinaryStreamReaderT<false>& transfer) noexcept override;
    void TransferVirtual(PPtrRemapTransfer& transfer) noexcept override;
    void TransferVirtual(TypeTreeGenerator& transfer) noexcept override;
    void TransferVirtual(BinaryStreamReaderT<true>& transfer) noexcept override;
    void TransferVirtual(TypeCheckedReader& transfer) noexcept override;

    void Deactivate(int operation) noexcept override;
    bool HasEnabledFlag() const noexcept override { return true; }
    bool GetEnabled() const noexcept override { return m_Enabled != 0; }
    void SetEnabled(bool enabled) noexcept override;

    virtual void Update() noexcept {}
    virtual void FixedUpdate() noexcept {}
    virtual void LateUpdate() noexcept {}
    virtual void AddToManager() noexcept = 0;
    virtual void RemoveFromManager() noexcept = 0;

    // Registers or unregisters so that the registration matches "enabled and active".
    void UpdateEnabledState(bool gameObjectActive) noexcept;
    bool IsAddedToManager() const noexcept { return m_IsAdded != 0; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept;

    static const TypeRTTI* GetTypeStatic() noexcept { return &ms_Type; }
    static TypeRTTI* GetTypeStorage() noexcept { return &ms_Type; }

private:
    uint8_t m_Enabled; // 1 byte, serialized as "m_Enabled"
    uint8_t m_IsAdded; // 1 byte, not serialized

    static TypeRTTI ms_Type;
};
static_assert(sizeof(Behaviour) == 64, "Component, the switch and the registered flag, padding");

// Registers Behaviour (class ID 8, abstract) with the managers' creation as its class set-up.
void RegisterBehaviourClass() noexcept;
