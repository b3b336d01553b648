#pragma once
// Adding components by class, finding an object's transform and destroying game-object trees.
//
// Main thread only.
#include "Runtime/core/strings/String.h"
#include "Runtime/objects/GameObject.h"

// Creates a component of the class, appends it to the game object and wakes it with the
// "created" mode; sends no "OnDidAddComponent". Null, with the reason in `error` when given,
// when the class cannot produce a component.
Vemro::Component* AddComponentByType(GameObject& gameObject, const TypeRTTI* type,
                                     core::string* error = nullptr) noexcept;

// The Transform of a game object or of a component's game object; null for anything else.
Transform* GetTransformOf(Object* object) noexcept;

// The hide flag that marks an object that may not be destroyed.
enum : int
{
    kHideFlagDontDestroy = 64,
};
// False, with the error logged, for an object that carries kHideFlagDontDestroy.
bool IsDestroyAllowed(Object& object) noexcept;

// Destroys the game object with all its descendants and their components, children before
// parents; the objects leave the identifier map here and are freed by the batch deletion.
// Refused as a whole, with nothing changed, when any object of the tree is being activated or
// deactivated: destroying part of a tree that an activation is walking would leave the walk on
// freed objects.
bool DestroyGameObjectHierarchy(GameObject& gameObject) noexcept;
