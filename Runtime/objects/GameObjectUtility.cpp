#include "Runtime/objects/GameObjectUtility.h"

#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/strings/StringUtility.h"
#include "Runtime/objects/Transform.h"

namespace
{
const char kDestroyWhileActivating[] =
    "Cannot destroy GameObject while it is being activated or deactivated.";

// The first object of the tree, depth first, that an activation or deactivation is walking.
GameObject* FindObjectBeingActivated(GameObject& gameObject) noexcept
{
    if (gameObject.IsActivating())
        return &gameObject;
    if (Transform* transform = gameObject.QueryTransform())
        for (size_t i = 0; i < transform->GetChildrenCount(); ++i)
            if (GameObject* child = transform->GetChild(i).GetGameObjectPtr())
                if (GameObject* found = FindObjectBeingActivated(*child))
                    return found;
    return nullptr;
}

void PrepareForDestruction(GameObject& gameObject) noexcept
{
    gameObject.WillDestroyGameObject();
    if (Transform* transform = gameObject.QueryTransform())
        for (size_t i = 0; i < transform->GetChildrenCount(); ++i)
            if (GameObject* child = transform->GetChild(i).GetGameObjectPtr())
                PrepareForDestruction(*child);
}

void DeleteTree(GameObject& gameObject) noexcept
{
    // Children first; the list of children is copied because deleting a child edits it.
    if (Transform* transform = gameObject.QueryTransform())
    {
        dynamic_array<GameObject*> children(kMemTempAlloc);
        for (size_t i = 0; i < transform->GetChildrenCount(); ++i)
            children.push_back(transform->GetChild(i).GetGameObjectPtr());
        for (GameObject* child : children)
            if (child != nullptr)
                DeleteTree(*child);
    }
    // The transform goes last: it is what the others' queries would walk.
    GameObject::Container& components = gameObject.GetComponentContainerInternal();
    while (!components.empty())
    {
        Vemro::Component* component = components.back().component;
        components.pop_back();
        if (component == nullptr)
            continue;
        component->SetGameObjectInternal(nullptr);
        DeleteObjectInternal(component);
    }
    DeleteObjectInternal(&gameObject);
}
} // namespace

Vemro::Component* AddComponentByType(GameObject& gameObject, const TypeRTTI* type,
                                     core::string* error) noexcept
{
    Object* produced = nullptr;
    if (type != nullptr && type->IsDerivedFrom(Vemro::Component::GetTypeStatic()))
        produced = Object::Produce(type, 0, kMemBaseObject, kCreateOnMainThread);
    if (produced == nullptr)
    {
        if (error != nullptr)
            *error = FormatString("Failure to create component of type '%s' (0x%08X)",
                                  type != nullptr ? type->className : "",
                                  type != nullptr ? type->persistentTypeID : 0);
        return nullptr;
    }
    Vemro::Component* component = static_cast<Vemro::Component*>(produced);
    component->Reset();
    gameObject.AddComponentInternal(component);
    component->Reset();
    component->ResetInContext();
    component->AfterLoad(kAfterLoadCreated);
    return component;
}

Transform* GetTransformOf(Object* object) noexcept
{
    if (object == nullptr)
        return nullptr;
    if (object->IsDerivedFrom(GameObject::GetTypeStatic()))
        return static_cast<GameObject*>(object)->QueryTransform();
    if (object->IsDerivedFrom(Vemro::Component::GetTypeStatic()))
    {
        GameObject* owner = static_cast<Vemro::Component*>(object)->GetGameObjectPtr();
        return owner != nullptr ? owner->QueryTransform() : nullptr;
    }
    return nullptr;
}

bool DestroyGameObjectHierarchy(GameObject& gameObject) noexcept
{
    if (GameObject* busy = FindObjectBeingActivated(gameObject))
    {
        LogMessage(kDestroyWhileActivating, 0, "", __LINE__, kError, busy->GetInstanceID(), 0, nullptr);
        return false;
    }
    gameObject.Deactivate(2);
    PrepareForDestruction(gameObject);
    if (Transform* transform = gameObject.QueryTransform())
        transform->RemoveFromParent(kRemoveWhileDestroying);
    DeleteTree(gameObject);
    return true;
}
