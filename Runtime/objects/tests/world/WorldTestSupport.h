#pragma once
// Start-up for the tests of behaviours, tags, cloning and rect transforms, with a behaviour that
// records its calls and game objects that the fixture destroys at the end of each test.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/objects/Behaviour.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/Transform.h"
#include "TestSupport/LogCapture.h"

// One entry per call that reached a recording behaviour: "<label>.<phase>".
std::vector<std::string>& Calls();

// Joins the update, fixed and late managers under `key`.
class RecordingBehaviour : public Behaviour
{
public:
    explicit RecordingBehaviour(MemLabelIdentifier label) noexcept
        : Behaviour(label), m_UpdateNode(this), m_FixedNode(this), m_LateNode(this)
    {
    }
    const TypeRTTI* GetType() const noexcept override { return &ms_Type; }

    void Update() noexcept override { Call("Update", onUpdate); }
    void FixedUpdate() noexcept override { Call("FixedUpdate", onFixedUpdate); }
    void LateUpdate() noexcept override { Call("LateUpdate", nullptr); }
    void AddToManager() noexcept override
    {
        ++adds;
        GetBehaviourManager()->AddBehaviour(m_UpdateNode, key);
        GetFixedBehaviourManager()->AddBehaviour(m_FixedNode, key);
        GetLateBehaviourManager()->AddBehaviour(m_LateNode, key);
    }
    void RemoveFromManager() noexcept override
    {
        ++removes;
        GetBehaviourManager()->RemoveBehaviour(m_UpdateNode);
        GetFixedBehaviourManager()->RemoveBehaviour(m_FixedNode);
        GetLateBehaviourManager()->RemoveBehaviour(m_LateNode);
    }

    std::string label;
    int32_t key = 0;
    int adds = 0;
    int removes = 0;
    std::function<void(RecordingBehaviour&)> onUpdate;
    std::function<void(RecordingBehaviour&)> onFixedUpdate;

    static Object* Factory(MemLabelIdentifier label, ObjectCreationMode) noexcept
    {
        return VEMRO_NEW(RecordingBehaviour, label)(label);
    }
    static const TypeRTTI* GetTypeStatic() noexcept { return &ms_Type; }
    static TypeRTTI ms_Type;

private:
    void Call(const char* phase, const std::function<void(RecordingBehaviour&)>& hook) noexcept
    {
        Calls().push_back(label + "." + phase);
        if (hook)
            hook(*this);
    }

    BehaviourListNode m_UpdateNode;
    BehaviourListNode m_FixedNode;
    BehaviourListNode m_LateNode;
};

// A component that holds references to two other objects, so cloning can be seen to remap them.
class ReferenceHolder : public Vemro::Component
{
public:
    explicit ReferenceHolder(MemLabelIdentifier label) noexcept : Vemro::Component(label) {}
    const TypeRTTI* GetType() const noexcept override { return &ms_Type; }
    void AfterLoad(int mode) noexcept override { afterLoadModes.push_back(mode); }

    void TransferVirtual(BinaryStreamWriter& transfer) noexcept override;
    void TransferVirtual(BinaryStreamReaderT<false>& transfer) noexcept override;
    void TransferVirtual(PPtrRemapTransfer& transfer) noexcept override;
    void TransferVirtual(TypeTreeGenerator& transfer) noexcept override;
    void TransferVirtual(BinaryStreamReaderT<true>& transfer) noexcept override;
    void TransferVirtual(TypeCheckedReader& transfer) noexcept override;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept;

    PPtr<Object> first;
    PPtr<Object> second;
    int32_t value = 0;
    std::vector<int> afterLoadModes;

    static Object* Factory(MemLabelIdentifier label, ObjectCreationMode) noexcept
    {
        if (OnProduce())
            OnProduce()();
        return VEMRO_NEW(ReferenceHolder, label)(label);
    }
    // Runs whenever one is made, cloning included.
    static std::function<void()>& OnProduce()
    {
        static std::function<void()> hook;
        return hook;
    }
    static const TypeRTTI* GetTypeStatic() noexcept { return &ms_Type; }
    static TypeRTTI ms_Type;
};

void StartWorldTests();
void StopWorldTests();

class WorldFixture : public testing::Test
{
protected:
    void SetUp() override { Calls().clear(); }
    void TearDown() override;

    // An active game object with a Transform, optionally under a parent.
    GameObject& Make(const char* name, GameObject* parent = nullptr, bool active = true);
    RecordingBehaviour& AddBehaviour(GameObject& gameObject, const char* label, int32_t key = 0);
    template <class T>
    T& AddComponent(GameObject& gameObject)
    {
        return *static_cast<T*>(AddComponentByType(gameObject, T::GetTypeStatic()));
    }
    // Destroys it at the end of the test unless it has a parent by then.
    void Track(Object& object) { m_Roots.push_back(object.GetInstanceID()); }
    static bool Exists(int32_t instanceID) { return Object::ResolveInstanceID(instanceID) != nullptr; }

    std::vector<int32_t> m_Roots;
    LogCapture m_Log;
};
