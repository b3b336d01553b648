#pragma once
// Messages by method name from native code to the script behaviours of a game object. Main thread.
#include "Runtime/Mono/ScriptingGCHandle.h"

class GameObject;

// Calls `methodName` on every script behaviour of the game object, in component order, whose
// managed instance is alive and has a method of that name, with `value` as its single argument.
// An inactive game object receives nothing. Stops early, reporting success, when a call destroys
// the game object. True when at least one behaviour had the method.
bool SendMessageToGameObject(GameObject& gameObject, const char* methodName,
                             ScriptingObjectPtr* value) noexcept;
