#pragma once
// Start-up of the object model for the message channel's tests, small game-object trees, and a
// stand-in script behaviour class: an engine component in the script behaviour family whose
// managed instance is whatever the test attaches as its twin.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/objects/Behaviour.h"
#include "Runtime/objects/EngineClassTable.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/MessageHandler.h"
#include "Runtime/objects/Object.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/objects/TypeManager.h"

// A behaviour, as every class of the script behaviour family is; it joins no update manager.
class ScriptBehaviourDouble : public Behaviour
{
public:
    explicit ScriptBehaviourDouble(MemLabelIdentifier label) noexcept : Behaviour(label) {}
    const TypeRTTI* GetType() const noexcept override { return &ms_Type; }
    void AddToManager() noexcept override {}
    void RemoveFromManager() noexcept override {}
    static const TypeRTTI* GetTypeStatic() noexcept { return &ms_Type; }

    static void Register()
    {
        GetTypeManager().RegisterType(TypeRegistrationDesc{
            {GetEngineClassTypeStorage(114), &Factory, "ScriptBehaviourDouble", "", 9301,
             int32_t(sizeof(ScriptBehaviourDouble)), kRuntimeTypeIndexUnassigned, 0, false, false},
            ClassTypeStorage<ScriptBehaviourDouble>(&ms_Type),
            {nullptr, nullptr, nullptr}});
    }

private:
    static Object* Factory(MemLabelIdentifier label, ObjectCreationMode) noexcept
    {
        return VEMRO_NEW(ScriptBehaviourDouble, label)(label);
    }
    static TypeRTTI ms_Type;
};
inline TypeRTTI ScriptBehaviourDouble::ms_Type = TYPE_RTTI_UNREGISTERED;

// The engine's start-up order for the classes these tests use; once per process.
inline void StartObjectModelForChannelTests()
{
    ObjectModelRuntimeInitialize();
    RegisterAllClasses(); // game objects and transforms among them
    ScriptBehaviourDouble::Register();
    GetTypeManager().BuildRuntimeTypeIndices();
    MessageHandler::Get().Initialize(&GetTypeManager(), Object::GetTypeStatic());
    GetTypeManager().CallInitializeTypes();
    MessageHandler::Get().ResolveCallbacks();
}

// An inactive game object with a Transform, under parent when given. Activate the finished tree
// with ActivateTree.
inline Transform* MakeObject(const char* name, Transform* parent = nullptr)
{
    GameObject* gameObject = static_cast<GameObject*>(
        Object::Produce(GameObject::GetTypeStatic(), 0, kMemBaseObject, kCreateOnMainThread));
    gameObject->Reset();
    gameObject->SetName(name);
    Transform* transform = static_cast<Transform*>(
        Object::Produce(Transform::GetTypeStatic(), 0, kMemBaseObject, kCreateOnMainThread));
    transform->Reset();
    gameObject->AddComponentInternal(transform);
    if (parent != nullptr)
    {
        EXPECT_TRUE(transform->SetParent(parent, kLocalPositionStays));
    }
    return transform;
}

inline void MarkSubtreeActive(Transform& transform)
{
    for (Transform* child : transform.GetChildrenInternal())
    {
        child->GetGameObject().SetIsActiveInternal(true);
        MarkSubtreeActive(*child);
    }
}

// Activates a root and everything below it.
inline void ActivateTree(Transform& root)
{
    MarkSubtreeActive(root);
    root.GetGameObject().SetActive(true);
}

// Destroys the trees a test made (their roots), whatever the test did to them.
class ObjectTrees
{
public:
    ObjectTrees() = default;
    ObjectTrees(const ObjectTrees&) = delete;
    ObjectTrees& operator=(const ObjectTrees&) = delete;
    ~ObjectTrees()
    {
        for (int32_t id : m_Roots)
        {
            InstanceIDMap* map = Object::GetInstanceIDMap();
            InstanceIDMap::const_iterator found = map->find(id);
            if (found != map->end())
                DestroyGameObjectHierarchy(*static_cast<GameObject*>(found->second));
        }
    }
    Transform* Root(const char* name)
    {
        Transform* root = MakeObject(name);
        m_Roots.push_back(root->GetGameObject().GetInstanceID());
        return root;
    }

private:
    std::vector<int32_t> m_Roots;
};
