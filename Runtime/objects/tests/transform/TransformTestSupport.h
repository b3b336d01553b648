#pragma once
// Start-up of the object model with game objects, transforms and a component that records the
// "OnTransformChanged" messages it receives; helpers that build small trees and check a block's
// invariants against the Transforms' own links.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/MessageHandler.h"
#include "Runtime/objects/Object.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/objects/TransformChangeDispatch.h"

struct ReceivedChange
{
    std::string name;
    uint32_t flags;
    bool operator==(const ReceivedChange& other) const { return name == other.name && flags == other.flags; }
};

inline std::ostream& operator<<(std::ostream& out, const ReceivedChange& change)
{
    return out << change.name << ":0x" << std::hex << change.flags << std::dec;
}

// A component whose game object thereby handles "OnTransformChanged".
class ChangeRecorder : public Vemro::Component
{
public:
    explicit ChangeRecorder(MemLabelIdentifier label) noexcept : Vemro::Component(label) {}
    const TypeRTTI* GetType() const noexcept override { return &ms_Type; }
    static const TypeRTTI* GetTypeStatic() noexcept { return &ms_Type; }

    static std::vector<ReceivedChange>& Received()
    {
        static std::vector<ReceivedChange> received;
        return received;
    }
    static void Register()
    {
        GetTypeManager().RegisterType(TypeRegistrationDesc{
            {Vemro::Component::GetTypeStorage(), &Factory, "ChangeRecorder", "", 9101,
             int32_t(sizeof(ChangeRecorder)), kRuntimeTypeIndexUnassigned, 0, false, false},
            ClassTypeStorage<ChangeRecorder>(&ms_Type),
            {&Initialize, nullptr, nullptr}});
    }

private:
    static Object* Factory(MemLabelIdentifier label, ObjectCreationMode) noexcept
    {
        return VEMRO_NEW(ChangeRecorder, label)(label);
    }
    static void Initialize()
    {
        MessageHandler::Get().RegisterMessageCallback(&ms_Type, kTransformChanged, &OnTransformChanged,
                                                      &NonObjectType::Int);
    }
    static void OnTransformChanged(void* receiver, int, MessageData* data)
    {
        ChangeRecorder* self = static_cast<ChangeRecorder*>(receiver);
        Received().push_back(ReceivedChange{self->GetGameObject().GetName(), uint32_t(data->data)});
    }

    static TypeRTTI ms_Type;
};
inline TypeRTTI ChangeRecorder::ms_Type = TYPE_RTTI_UNREGISTERED;

// The engine's start-up order for these classes; once per process.
inline void StartTransformModelForTests()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    ObjectModelRuntimeInitialize();
    RegisterAllClasses();
    ChangeRecorder::Register();
    GetTypeManager().BuildRuntimeTypeIndices();
    MessageHandler::Get().Initialize(&GetTypeManager(), Object::GetTypeStatic());
    GetTypeManager().CallInitializeTypes();
    MessageHandler::Get().ResolveCallbacks();
}

// A game object with a Transform (and a recorder when asked), under parent when given.
inline Transform* MakeTransform(const char* name, Transform* parent = nullptr, bool recorder = false)
{
    GameObject* gameObject = static_cast<GameObject*>(
        Object::Produce(GameObject::GetTypeStatic(), 0, kMemBaseObject, kCreateOnMainThread));
    gameObject->Reset();
    gameObject->SetName(name);
    Transform* transform = static_cast<Transform*>(
        Object::Produce(Transform::GetTypeStatic(), 0, kMemBaseObject, kCreateOnMainThread));
    transform->Reset();
    gameObject->AddComponentInternal(transform);
    if (recorder)
        AddComponentByType(*gameObject, ChangeRecorder::GetTypeStatic());
    if (parent != nullptr)
    {
        EXPECT_TRUE(transform->SetParent(parent, kLocalPositionStays));
    }
    return transform;
}

inline void DestroyTree(Transform* root)
{
    if (root != nullptr && root->GetGameObjectPtr() != nullptr)
        DestroyGameObjectHierarchy(*root->GetGameObjectPtr());
}

// Names of the used nodes in block order (depth-first pre-order when the block is sound).
inline std::vector<std::string> NodeOrder(const Transform& anyInTree)
{
    std::vector<std::string> names;
    const TransformHierarchy* h = anyInTree.GetHierarchyInternal();
    for (int32_t n = 0; n >= 0; n = h->nextIndices[n])
        names.push_back(h->transforms[n]->GetName());
    return names;
}

inline void CollectPreOrder(const Transform& t, std::vector<const Transform*>& out)
{
    out.push_back(&t);
    for (const Transform* child : t.GetChildrenInternal())
        CollectPreOrder(*child, out);
}

// The block's invariants checked against the Transforms' father and child links.
inline void ExpectSoundHierarchy(const Transform& root)
{
    ASSERT_EQ(root.GetParent(), nullptr);
    const TransformHierarchy* h = root.GetHierarchyInternal();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(root.GetNodeIndexInternal(), 0);
    std::vector<const Transform*> expected;
    CollectPreOrder(root, expected);
    std::vector<const Transform*> actual;
    int32_t previous = -1;
    for (int32_t n = 0; n >= 0 && actual.size() <= h->capacity; n = h->nextIndices[n])
    {
        EXPECT_EQ(h->prevIndices[n], previous) << "node " << n;
        previous = n;
        actual.push_back(h->transforms[n]);
    }
    ASSERT_EQ(actual, expected);
    EXPECT_EQ(GetUsedNodeCount(*h), expected.size());
    for (const Transform* t : expected)
    {
        const int32_t n = t->GetNodeIndexInternal();
        EXPECT_EQ(t->GetHierarchyInternal(), h);
        EXPECT_EQ(h->transforms[n], t);
        EXPECT_EQ(h->parentIndices[n], t->GetParent() ? t->GetParent()->GetNodeIndexInternal() : -1);
        EXPECT_EQ(h->deepChildCount[n], uint32_t(t->CountNodes()));
    }
    size_t freeCount = 0;
    for (int32_t n = h->firstFreeIndex; n >= 0 && freeCount <= h->capacity; n = h->nextIndices[n])
        ++freeCount;
    EXPECT_EQ(freeCount + expected.size(), h->capacity);
}
