#pragma once
// The rules for adding components to game objects and removing them: required components are
// added first, combinations that cannot work together are refused, and a component class allows
// one instance per game object unless it is listed as allowing several. Also immediate destruction
// with its guards, and the small game-object utilities the managed API uses beside these rules.
//
// Refusals are texts: the caller logs them as errors or raises them as managed exceptions. The
// three rule tables are built from the class registry on first use; classes that are not
// registered are left out.
//
// Main thread only.
#include <cstdint>

#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/objects/GameObject.h"

class Behaviour;
class Transform;

// One class of an add request: the class and, for script behaviours, the script class (null here
// until the scripting bridge provides script classes).
struct ComponentRequest
{
    const TypeRTTI* type;
    const void* scriptClass;
};
typedef dynamic_array<ComponentRequest> ComponentRequestList;

bool CanAddComponent(GameObject& gameObject, const TypeRTTI* type, const void* scriptClass,
                     ComponentRequestList& toCreate, ComponentRequestList& accepted,
                     core::string* error) noexcept;
// Checks, then creates every missing required component and the requested one; answers the
// requested one, or null with the reason appended to `error`.
Vemro::Component* AddComponent(GameObject& gameObject, const TypeRTTI* type,
                               const void* scriptClass = nullptr, core::string* error = nullptr) noexcept;
// Binds a script behaviour added with a script class to that class before it wakes; the scripting
// bridge, which sits above these rules, sets it.
typedef void (*ComponentScriptBinder)(Vemro::Component& component, const void* scriptClass);
void SetComponentScriptBinder(ComponentScriptBinder binder) noexcept;
// The checks only the scripting side can make of a script behaviour being added (its script's
// state, a base that allows one instance per game object, the components its class requires); the
// scripting bridge sets them. False with the reason appended to `error` refuses the request.
typedef bool (*ComponentScriptRules)(GameObject& gameObject, const void* scriptClass,
                                     ComponentRequestList& toCreate, ComponentRequestList& accepted,
                                     core::string* error);
void SetComponentScriptRules(ComponentScriptRules rules) noexcept;
// A component the request needs beside the requested one and does not have yet: an abstract class
// is refused with the list of the classes that could stand in for it; anything else goes through
// CanAddComponent.
bool CanAddRequiredComponent(GameObject& gameObject, const TypeRTTI* type, const void* scriptClass,
                             ComponentRequestList& toCreate, ComponentRequestList& accepted,
                             core::string* error) noexcept;
// The script class of that name, or null; the scripting bridge sets it, so that components can be
// added by a script's name too.
typedef const void* (*ComponentScriptClassFinder)(const char* name);
void SetComponentScriptClassFinder(ComponentScriptClassFinder finder) noexcept;
// A leading "VemroEngine." is ignored. An engine component class first, then a script class.
Vemro::Component* AddComponentByName(GameObject& gameObject, const char* className,
                                     core::string* error = nullptr) noexcept;
// `classNames` ends with a null entry; each failure is logged as an error.
void AddComponentsByName(GameObject& gameObject, const char* const* classNames) noexcept;
GameObject& CreateGameObjectWithComponents(const char* name, const char* const* classNames) noexcept;
GameObject& CreateGameObjectWithHideFlags(const char* name, bool activate, int hideFlags,
                                          const char* const* classNames) noexcept;

bool CanRemoveComponent(Vemro::Component& component, core::string* error) noexcept;
// Immediate destruction with the engine's guards; refusals are logged as errors.
void DestroyObjectHighLevel(Object* object, bool forceDestroy) noexcept;

Vemro::Component* GetComponentInParents(GameObject& gameObject, const TypeRTTI* type) noexcept;
void GetComponentsInChildren(GameObject& gameObject, const TypeRTTI* type, bool includeInactive,
                             dynamic_array<Vemro::Component*>& out) noexcept;
void GetComponentsInChildrenAll(GameObject& gameObject, const TypeRTTI* type,
                                dynamic_array<Vemro::Component*>& out) noexcept;
// The first component derived from the class (script behaviours are matched through the bridge).
Vemro::Component* GetComponentOfClass(GameObject& gameObject, const TypeRTTI* type) noexcept;
// The enabled, registered camera of the first tagged game object with the "MainCamera" tag.
Behaviour* FindMainCamera() noexcept;
void BroadcastMessageToAllGameObjects(const MessageIdentifier& message, MessageData& data) noexcept;

core::string GetObjectDescription(Object* object) noexcept;
core::string GetHierarchyPath(Object* object) noexcept;
core::string GetHierarchyPathText(Object* object) noexcept;
