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
