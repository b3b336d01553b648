#include "Runtime/objects/GameObjectUtility.h"

#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/strings/StringUtility.h"
#include "Runtime/objects/BatchDelete.h"
#include "Runtime/objects/Behaviour.h"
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

// Marks the tree as being destroyed and tells its components; answers the number of objects.
size_t PrepareForDestruction(GameObject& gameObject) noexcept
{
    gameObject.WillDestroyGameObject();
    size_t count = 1 + gameObject.GetComponentCount();
    if (Transform* transform = gameObject.QueryTransform())
        for (size_t i = 0; i < transform->GetChildrenCount(); ++i)
            if (GameObject* child = transform->GetChild(i).GetGameObjectPtr())
                count += PrepareForDestruction(*child);
    return count;
}

void LogIfDestroyIsNotAllowed(Object& object) noexcept
{
    // Reported, and the tree is destroyed regardless: refusing one member would leave the rest
    // pointing at it.
    IsDestroyAllowed(object);
}

// Children before parents, components before their game object. Everything that links an object
// into main-thread structures is undone here, before the batch takes it to the deleting thread.
void CollectIntoBatch(GameObject& gameObject, BatchDelete& batch) noexcept
{
    if (Transform* transform = gameObject.QueryTransform())
        for (size_t i = 0; i < transform->GetChildrenCount(); ++i)
            if (GameObject* child = transform->GetChild(i).GetGameObjectPtr())
                CollectIntoBatch(*child, batch);
    LogIfDestroyIsNotAllowed(gameObject);
    gameObject.UpdateActiveGONode();
    for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
        if (Vemro::Component* component = gameObject.GetComponentPtrAtIndex(i))
        {
            LogIfDestroyIsNotAllowed(*component);
            // A behaviour still linked into an update manager would be unlinked by its destructor
            // on the deleting thread.
            if (component->IsDerivedFrom(Behaviour::GetTypeStatic()))
                static_cast<Behaviour*>(component)->UpdateEnabledState(false);
            AddToDeleteBatch(component, batch);
        }
    AddToDeleteBatch(&gameObject, batch);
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

bool IsDestroyAllowed(Object& object) noexcept
{
    if ((object.GetHideFlags() & kHideFlagDontDestroy) == 0)
        return true;
    const core::string text =
        FormatString("Destroying object \"%s\" is not allowed at this time.", object.GetName());
    LogMessage(text.c_str(), 0, "", __LINE__, kError, object.GetInstanceID(), 0, nullptr);
    return false;
}

bool DestroyGameObjectHierarchy(GameObject& gameObject) noexcept
{
    if (GameObject* busy = FindObjectBeingActivated(gameObject))
    {
        LogMessage(kDestroyWhileActivating, 0, "", __LINE__, kError, busy->GetInstanceID(), 0, nullptr);
        return false;
    }
    gameObject.Deactivate(2);
    const size_t count = PrepareForDestruction(gameObject);
    if (Transform* transform = gameObject.QueryTransform())
        transform->RemoveFromParent(kRemoveWhileDestroying);
    BatchDelete batch;
    BeginDeleteBatch(batch, count);
    CollectIntoBatch(gameObject, batch);
    EndDeleteBatch(batch);
    return true;
}
