#pragma once
// Making game objects and adding components for scripts: the default name and component of a
// game object made from script, and which managed types AddComponent accepts, with the texts a
// script author sees when it refuses. Refusals are logged against the game object and answered
// with null; nothing is raised. Main thread only.
#include "Platform/morlat/MorlatApi.h"

class GameObject;

// A game object with a Transform, named "New Game Object" when `name` is null.
GameObject& CreateGameObjectWithTransform(const char* name) noexcept;

// The new component's managed object, or null. A script class (a MonoBehaviour subclass) gets a
// script asset first when none names it; any other class must name an engine component type.
MorlatObject* AddComponentWithType(GameObject& gameObject, MorlatObject* systemType) noexcept;

// Gives the component rules what only the scripting bridge knows: binding an added behaviour to its
// script, the checks of a script being added, and script classes by name. Once, when the
// behaviour class is registered.
void InstallComponentScriptHooks() noexcept;
