#pragma once
// Coroutines: managed enumerators that a scripted behaviour steps. Each step calls the
// enumerator's MoveNext through the engine's coroutine stepper; the value it yields decides when
// the next step runs (next frame, after some seconds, at the next fixed step, at the end of the
// frame, when another coroutine or an asynchronous operation finishes). Waits are delayed calls
// of the DelayedCallManager on the behaviour's instance identifier, so a destroyed behaviour's
// waits only release.
//
// References: every pending wait owns one, a running step owns one, and the starter owns the
// creation reference until the first step has run. The managed handle (`VemroEngine.Coroutine`)
// does not count; while it exists (`wrapped`) it keeps the record's memory, and its release,
// which comes from the finalizer thread, is posted to the main thread.
//
// Main thread only, except PostCoroutineHandleRelease, which any thread may call.
#include <cstdint>

#include "Platform/morlat/MorlatApi.h"
#include "Runtime/Mono/ScriptingClassLookup.h"
#include "Runtime/Mono/ScriptingGCHandle.h"
#include "Runtime/objects/BehaviourManager.h"
#include "Runtime/player/DelayedCallManager.h"

class AsyncOperation;
class WWW;
class MonoBehaviour;
class Object;

// The native record of one coroutine, made with plain new and delete.
struct Coroutine
{
    // First: the links' address is the record's. In the behaviour's list (circular, its head in the
    // behaviour; new coroutines go at the end, walks start at the first) while it runs or waits.
    BehaviourListLinks links;
    ScriptingGCHandle enumeratorHandle; // strong
    ScriptingMethodPtr method;          // started by name: the method; else empty
    MorlatMethod* moveNext = nullptr;   // the enumerator class's implementations
    MorlatMethod* current = nullptr;
    MonoBehaviour* behaviour = nullptr; // null once stopped
    int32_t refCount = 1;
    bool wrapped = false;  // a managed handle refers to the record
    bool finished = false; // the enumerator is exhausted, or the record released
    bool nested = false;   // one of a pair where one coroutine yielded the other's enumerator
    Coroutine* waiter = nullptr;
    Coroutine* awaited = nullptr;
    AsyncOperation* awaitedOperation = nullptr;
    // Once only the managed handle keeps the record, it waits in the list of such records until
    // the handle goes; it stays owned even if that never happens before the process ends.
    BehaviourListLinks handleLinks;

    MorlatObject* GetEnumerator() const noexcept { return enumeratorHandle.Resolve(); }
    bool IsInList() const noexcept { return links.IsInList(); }
    static Coroutine* FromLinks(BehaviourListLinks* links) noexcept
    {
        return reinterpret_cast<Coroutine*>(links);
    }
};

// Starts a coroutine on the enumerator and runs its first step at once. False (and nothing made)
// when the enumerator lacks MoveNext or Current; `pending` is the record when it waits after the
// first step, null when it finished (or failed) there.
bool CreateCoroutine(MonoBehaviour& behaviour, MorlatObject* enumerator, ScriptingMethodPtr method,
                     Coroutine*& pending) noexcept;
// The internal calls' starts: the managed handle of the pending coroutine, or null.
MorlatObject* StartCoroutineManaged(MonoBehaviour& behaviour, MorlatObject* enumerator) noexcept;
MorlatObject* StartCoroutineByName(MonoBehaviour& behaviour, const char* name,
                                   MorlatObject* argument) noexcept;
// After an engine-made call of `method` that returned `returned`: when the method is declared to
// return System.Collections.IEnumerator, starts a coroutine on the result. The pending coroutine
// or null.
Coroutine* StartCoroutineFromResult(MonoBehaviour& behaviour, ScriptingMethodPtr method,
                                    MorlatObject* returned) noexcept;

void StopCoroutineByName(MonoBehaviour& behaviour, const char* name) noexcept;
void StopCoroutineByEnumerator(MonoBehaviour& behaviour, MorlatObject* enumerator) noexcept;
void StopCoroutineByHandle(MonoBehaviour& behaviour, Coroutine* coroutine) noexcept;
// A deactivated behaviour's coroutines stop for good: they do not resume when it is reactivated.
void StopAllCoroutines(MonoBehaviour& behaviour) noexcept;

// The callback of every wait: 0 when the step freed the coroutine, else 1.
int ContinueCoroutine(Object* owner, void* coroutine);
// Drops one reference: the clean-up of every wait.
void ReleaseCoroutineReference(void* coroutine);
// The managed handle was collected: frees the record when nothing else holds it.
void ReleaseCoroutineHandle(Coroutine* coroutine) noexcept;
// Any thread (the finalizer's): hands ReleaseCoroutineHandle to the main thread, which runs it
// with the main-thread jobs of the next frame.
void PostCoroutineHandleRelease(Coroutine* coroutine) noexcept;

// The managed handle for a pending coroutine (null for null); marks the record wrapped.
MorlatObject* WrapCoroutine(Coroutine* coroutine) noexcept;
// The record a managed handle refers to, or null.
Coroutine* CoroutineFromHandle(MorlatObject* handle) noexcept;

// How a coroutine that yields a managed WWW waits for its download. Downloads belong to content
// loading, above this bridge, which installs its wait when it starts; without one such a
// coroutine goes on the next frame. The wait polls once a frame: it gives up the download when
// `isStopped` says the coroutine was stopped, and continues the coroutine once the download is done.
typedef void (*CoroutineDownloadWait)(WWW* download, DelayedCallManager::DelayedCall continueCallback,
                                      Object* behaviour, void* coroutine,
                                      DelayedCallManager::CleanupUserData cleanup,
                                      bool (*isStopped)(void* coroutine));
void SetCoroutineDownloadWait(CoroutineDownloadWait wait) noexcept;
