#pragma once
// Calling script methods of a behaviour by name with at most one argument, and delivering the
// engine's named messages to the methods a behaviour's script cache resolved. Main thread.
#include <cstdint>

#include "Runtime/Mono/MonoScriptCache.h"

class MonoBehaviour;
struct MessageData;

// Calls the method on the behaviour's twin with the argument converted to the parameter's type
// where a simple conversion exists, through the managed reflection helper otherwise. An argument
// count that cannot match is logged and nothing is called. The exception, if any, is handed back
// unlogged; the result is the method's return value or null.
MorlatObject* CallMethodWithOptionalArgument(MonoBehaviour& behaviour, ScriptingMethodPtr method,
                                             MorlatObject* argument, MorlatException** exception) noexcept;
// The same, logging an exception against the behaviour; a returned enumerator starts as a
// coroutine. The pending coroutine, or null.
MorlatObject* CallMethodAndStartCoroutine(MonoBehaviour& behaviour, ScriptingMethodPtr method,
                                          MorlatObject* argument) noexcept;

void HandleMonoBehaviourMessage(void* receiver, int messageIndex, MessageData* data);
bool CanHandleMonoBehaviourMessage(void* receiver, int messageIndex, MessageData* data);
uint32_t GetSupportedMessagesOfBehaviour(MonoBehaviour& behaviour) noexcept;
// Once, when the class registers.
void RegisterMonoBehaviourMessageHandlers() noexcept;

// The two places the behaviour reaches its coroutines: a result a script method returned becomes
// a running coroutine when it is an enumerator, and deactivation stops them all.
MorlatObject* StartCoroutineFromResultOfBehaviour(MonoBehaviour& behaviour, ScriptingMethodPtr method,
                                                  MorlatObject* result) noexcept;
void StopAllCoroutinesOfBehaviour(MonoBehaviour& behaviour) noexcept;
