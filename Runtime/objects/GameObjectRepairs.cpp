// Repairs of a game object's component list after loading, and the rules that keep exactly one
// transform, first in the list.
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/strings/StringUtility.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/SceneRoots.h"
#include "Runtime/objects/Transform.h"

namespace
{
void LogRepair(const core::string& text, const GameObject& gameObject) noexcept
{
    LogMessage(text.c_str(), 0, "", __LINE__, kError, gameObject.GetInstanceID(), 0, nullptr);
}

int32_t InstanceIDOf(const Vemro::Component* component) noexcept
{
    return component != nullptr ? component->GetInstanceID() : 0;
}

const char* ClassNameOf(const Vemro::Component* component) noexcept
{
    return component != nullptr ? component->GetClassName() : "null";
}

// Rectangle transforms live in the interface module; without it no transform is one.
bool IsRectTransform(const Transform& transform) noexcept
{
    const TypeRTTI* rect = GetTypeManager().FindTypeByName("RectTransform", false);
    return rect != nullptr && rect->runtimeTypeIndex != kRuntimeTypeIndexUnassigned &&
           transform.IsDerivedFrom(rect);
}
} // namespace

void GameObject::CheckConsistency() noexcept
{
    // The same component listed twice: the later entries go.
    for (size_t i = 0; i < m_Component.size(); ++i)
        for (size_t j = i + 1; j < m_Component.size();)
        {
            if (InstanceIDOf(m_Component[i].component) != InstanceIDOf(m_Component[j].component))
            {
                ++j;
                continue;
            }
            LogRepair(
                FormatString(
                    "Object %s (named '%s') has multiple entries of the same %s component. Removing it!",
                    GetClassName(), GetName(), ClassNameOf(m_Component[i].component)),
                *this);
            RemovePairAt(j);
        }

    for (size_t i = 0; i < m_Component.size();)
    {
        if (IsObjectLoadedOrAvailable(InstanceIDOf(m_Component[i].component)))
        {
            ++i;
            continue;
        }
        LogRepair("Component could not be loaded when loading game object. Cleaning up!", *this);
        RemovePairAt(i);
    }

    for (ComponentPair& pair : m_Component)
        pair.typeIndex = pair.component != nullptr ? int32_t(pair.component->GetRuntimeTypeIndex()) : -1;

    for (size_t i = 0; i < m_Component.size();)
    {
        Vemro::Component* component = m_Component[i].component;
        if (component == nullptr)
        {
            ++i;
            continue;
        }
        GameObject* owner = component->GetGameObjectPtr();
        if (owner == this)
        {
            ++i;
            continue;
        }
        if (owner == nullptr)
        {
            component->SetGameObjectInternal(this);
            LogRepair(FormatString("Component (%s) has a broken GameObject reference. Fixing!",
                                   component->GetClassName()),
                      *this);
            ++i;
            continue;
        }
        // It belongs elsewhere: only this list's entry goes, the component stays with its owner.
        LogRepair(FormatString("Failed to load component (%s)! Removing it!", component->GetClassName()),
                  *this);
        component->SetHideFlags(61);
        RemovePairAt(i);
    }

    if (EnsureSingleTransform(false, false) >= 2)
    {
        if (IsPersistent())
            LogRepair(
                "Prefab has multiple Transform components! Removing them automatically would not be safe.",
                *this);
        else
            LogRepair("GameObject has multiple Transform components! Merged into single one.", *this);
    }
}

int GameObject::EnsureSingleTransform(bool newerWins, bool allowPersistent) noexcept
{
    const TypeRTTI* transformType = Transform::GetTypeStatic();
    Transform* kept = nullptr;
    int count = 0;
    bool copiedIntoOther = false;
    for (size_t i = 0; i < m_Component.size();)
    {
        Vemro::Component* component = m_Component[i].component;
        if (component == nullptr || !component->IsDerivedFrom(transformType))
        {
            ++i;
            continue;
        }
        ++count;
        Transform* t = static_cast<Transform*>(component);
        if (kept == nullptr)
        {
            kept = t;
            ++i;
            continue;
        }
        if (!allowPersistent && IsPersistent())
            return count;
        // Each merge removes one pair before or at i, so i already names the next pair.
        if (copiedIntoOther || t->GetType() == kept->GetType())
            MergeTransform(t, kept, false);
        else if (IsRectTransform(*kept) && !newerWins)
        {
            MergeTransform(t, kept, true);
            copiedIntoOther = true;
        }
        else
        {
            MergeTransform(kept, t, true);
            copiedIntoOther = true;
            kept = t;
        }
    }

    if (kept == nullptr)
    {
        LogRepair("Transform component could not be found on game object. Adding one!", *this);
        kept = static_cast<Transform*>(AddComponentByType(*this, transformType));
    }
    if (kept != nullptr)
    {
        const int index = GetComponentIndex(kept);
        if (index > 0)
            MovePairToFront(size_t(index));
    }
    return count;
}

void GameObject::MergeTransform(Transform* source, Transform* destination, bool copyLocal) noexcept
{
    // The merge reshapes the tree under the components' feet: they see it inactive meanwhile.
    GameObject* root = source->GetRoot().GetGameObjectPtr();
    const bool rootWasActive = root != nullptr && root->IsActive();
    if (rootWasActive)
        root->Deactivate(0);

    const Vector3f position = source->GetLocalPosition();
    const Quaternionf rotation = source->GetLocalRotation();
    const Vector3f scale = source->GetLocalScale();
    source->DissolveTransformHierarchy();

    if (source->GetRootListLinkInternal().IsInList())
    {
        VemroScene* scene = source->GetSceneInternal();
        RemoveRootFromScene(*source);
        if (scene != nullptr && destination->GetParent() == nullptr)
            AddRootToScene(*scene, *destination);
    }
    if (Transform* father = source->GetParent())
    {
        Transform::TransformComList& siblings = father->GetChildrenInternal();
        for (size_t i = 0; i < siblings.size(); ++i)
        {
            if (siblings[i] != source)
                continue;
            if (destination->GetParent() == nullptr)
            {
                siblings[i] = destination;
                destination->SetParentInternal(father);
                // A root that found a parent leaves its scene's root list.
                if (destination->GetRootListLinkInternal().IsInList())
                    RemoveRootFromScene(*destination);
            }
            else
                siblings.erase(siblings.begin() + i);
            break;
        }
        source->SetParentInternal(nullptr);
    }

    Transform::TransformComList& moving = source->GetChildrenInternal();
    Transform::TransformComList& children = destination->GetChildrenInternal();
    for (Transform* child : moving)
    {
        if (child == destination)
            continue;
        bool present = false;
        for (Transform* existing : children)
            present = present || existing == child;
        if (!present)
        {
            children.push_back(child);
            child->SetParentInternal(destination);
        }
    }
    moving.clear();

    destination->RebuildTransformHierarchy();
    if (copyLocal)
    {
        destination->SetLocalPositionWithoutNotification(position);
        destination->SetLocalRotationWithoutNotification(rotation);
        destination->SetLocalScaleWithoutNotification(scale);
    }

    RemoveComponentAtIndex(GetComponentIndex(source));
    DeleteObjectInternal(source);
    if (rootWasActive)
        root->Activate();
}

void GameObject::ReplaceTransformComponent(Transform* newTransform) noexcept
{
    Transform* old = nullptr;
    if (!m_Component.empty() && m_Component[0].component != nullptr &&
        m_Component[0].component->IsDerivedFrom(Transform::GetTypeStatic()))
        old = static_cast<Transform*>(m_Component[0].component);
    if (old == nullptr)
    {
        // Nothing to take over from: the new transform simply becomes the first component.
        InsertComponentAtFront(newTransform);
        return;
    }

    old->EnsureTransformHierarchy();
    if (Transform* father = old->GetParent())
    {
        for (Transform*& sibling : father->GetChildrenInternal())
            if (sibling == old)
                sibling = newTransform;
        newTransform->SetParentInternal(father);
        old->SetParentInternal(nullptr);
    }
    else if (old->GetRootListLinkInternal().IsInList())
    {
        VemroScene* scene = old->GetSceneInternal();
        RemoveRootFromScene(*old);
        if (scene != nullptr)
            AddRootToScene(*scene, *newTransform);
    }

    old->GetChildrenInternal().swap(newTransform->GetChildrenInternal());
    for (Transform* child : newTransform->GetChildrenInternal())
        child->SetParentInternal(newTransform);

    TransformHierarchy* hierarchy = old->GetHierarchyInternal();
    const int32_t index = old->GetNodeIndexInternal();
    newTransform->SetHierarchyInternal(hierarchy, index);
    if (hierarchy != nullptr)
        hierarchy->transforms[index] = newTransform;
    old->SetHierarchyInternal(nullptr, -1);

    m_Component[0] = MakeComponentPair(newTransform);
    newTransform->SyncSerializedFieldsFromNode();
    ComponentAttached(newTransform);
    // The old transform no longer owns anything: its destruction must not touch the tree.
    old->SetGameObjectInternal(nullptr);
    DeleteObjectInternal(old);
}
