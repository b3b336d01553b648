#pragma once
// Object services that need the engine and the managed world at once: scriptable objects, messages
// by method name to the scripts of a game object, timed invokes of script methods, delayed
// destruction, and finding objects and components by managed type or name.
//
// The managed engine API reaches these through its internal calls, which hand their arguments on
// and return the results. Every service reports through the log and returns null or false; only
// the invoke repeat-rate check and a null component type raise managed exceptions (into the
// internal call that asked). Main thread only.
#include <cstdint>

#include "Platform/morlat/MorlatApi.h"
#include "Runtime/Mono/ScriptingGCHandle.h"
#include "Runtime/core/strings/String.h"

class Behaviour;
class GameObject;
class Object;

// Timed invokes. The behaviour's named parameterless method is called after `delay` seconds and
// then every `repeatRate` seconds; a rate of 0 runs once. Raises VemroException when the rate is
// neither 0 nor above 0.00001.
void InvokeDelayed(Behaviour& behaviour, const char* methodName, float delay, float repeatRate);
void CancelInvoke(Behaviour& behaviour, const char* methodName) noexcept;
void CancelAllInvokes(Behaviour& behaviour) noexcept;
bool IsInvoking(Behaviour& behaviour, const char* methodName) noexcept;
bool IsInvokingAny(Behaviour& behaviour) noexcept;

// Destroys the object of that identifier after `delay` seconds. With no delay its behaviours (for
// a game object: its own and its direct children's) stop at once, so nothing of it runs in the
// time left before the destruction. Refused while the world is not playing.
void DestroyObjectDelayed(int32_t instanceID, float delay) noexcept;
void DestroyObjectImmediateChecked(Object* object) noexcept;

// Messages by method name: the game object itself (SendMessageToGameObject), then each ancestor's
// game object in turn; or the game object and then its whole subtree, children in order. True
// when at least one script had the method.
bool SendMessageUpwards(GameObject& gameObject, const char* methodName, ScriptingObjectPtr* value) noexcept;
bool BroadcastMessage(GameObject& gameObject, const char* methodName, ScriptingObjectPtr* value) noexcept;

// Object query modes of FindAllObjectsOfType.
enum FindObjectsMode : int32_t
{
    kFindAssets = 0,       // assets included
    kFindSceneObjects = 1, // live scene objects only
    kFindEverything = 2,   // hidden objects too
};
// Every live object of the type's engine type that the mode admits, as a new array of the
// requested class; null (with the reason logged) for a type that is no engine object.
MorlatArray* FindAllObjectsOfType(MorlatObject* systemType, int32_t mode) noexcept;

// One component search, as the managed component queries ask for it.
struct ScriptingGetComponentsArgs
{
    GameObject* gameObject;
    MorlatObject* systemTypeInstance; // the System.Type searched for
    MorlatObject* resultList;         // a List`1 to fill, or null for a new array
    bool recursive;
    bool onlyFirst;
    bool includeInactive;
    int32_t reverse; // 0 walks down through the children, 1 up through the parents
    bool useSearchTypeAsArrayReturnType;
};
// A twin (only-first), a new array, or null after filling the list. A null type raises
// ArgumentException "Type cannot be null.".
MorlatObject* GetComponentsImplementation(const ScriptingGetComponentsArgs& args);
// The first component of the type on the game object, whatever its state. Raises as above.
MorlatObject* GetComponentFastPath(GameObject& gameObject, MorlatObject* systemType);
// An engine component class by name first, then a script class by (full) name.
MorlatObject* GetComponentByName(GameObject& gameObject, const char* name) noexcept;

// The managed object through which scripts see the native object: a scripted behaviour's script
// instance, else its twin (made when missing). Null for null.
MorlatObject* ScriptingWrapperFor(Object* object) noexcept;

// Scriptable objects: a script behaviour without a game object. Each answers the new object's
// script instance, or null with the reason logged.
MorlatObject* CreateScriptableObjectByName(const char* className) noexcept;
// Reset and woken (as made at run time) only when `runAfterLoad` is set.
MorlatObject* CreateScriptableObjectFromType(MorlatObject* systemType, bool runAfterLoad) noexcept;
// For an instance managed code made with `new`: warns, then gives it a native object.
void CreateScriptableObjectForManaged(MorlatObject* instance) noexcept;
