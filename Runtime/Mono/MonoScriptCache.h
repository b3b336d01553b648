#pragma once
// The shared record of one script class: what kind of script it is, its execution order, and its
// table of message methods (29 built-in slots, then one per engine message sent to scripts).
//
// Caches are built on the main thread and never change afterwards; a script rebound to another
// class gets another cache. Script assets and behaviours hold counted references; the registry
// (one entry per class) holds one more, and gives it up when it is the last. References are
// released from destruction paths and the loader thread as well, so the count is atomic and the
// registry is locked.
#include <atomic>
#include <cstdint>

#include "Runtime/Mono/ScriptingClassLookup.h"
#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/core/strings/String.h"

enum MonoScriptType : int32_t
{
    kScriptTypeMonoBehaviourDerived = 0,
    kScriptTypeScriptableObjectDerived = 1,
    kScriptTypeEditorScriptableObjectDerived = 2, // counts as 1 wherever 1 is tested; never built here
    kScriptTypeNotInitialized = -1,
    kScriptTypeNotDerived = -2,
    kScriptTypeClassNotFound = -3,
    kScriptTypeAbstract = -4,
    kScriptTypeInterface = -5,
    kScriptTypeGeneric = -6,
    kScriptTypeScriptMissing = -7,
};

// The fixed message slots; 22 to 28 are filled by modules through RegisterBuiltinMessage.
enum BuiltinScriptMessage : int32_t
{
    kUpdate = 0,
    kLateUpdate = 1,
    kFixedUpdate = 2,
    kAwake = 3,
    kInternalAwake = 4,
    kStart = 5,
    kMain = 6,
    kRenderObject = 7,
    kOnEnable = 8,
    kOnDisable = 9,
    kOnDisableInternal = 10,
    kCoroutineStart = 11,
    kCoroutineMain = 12,
    kRenderImageFilter = 13,
    kDrawGizmos = 14,
    kGUI = 15,
    kValidateProperties = 16,
    kSerializeNetView = 17,
    kNetworkInstantiate = 18,
    kOnDestroy = 19,
    kAudioFilterRead = 20,
    kOnDidApplyAnimationProperties = 21,
    kFirstModuleMessage = 22,
    kBuiltinScriptMessageCount = 29,
};

struct CachedMethod
{
    ScriptingMethodPtr method; // 16 bytes; null method: the class has none fit for the slot
    uint8_t flags = 0;         // 1 byte
};

struct MonoScriptCache
{
    std::atomic<int32_t> refCount{1};
    ScriptingClass* klass = nullptr;
    dynamic_array<CachedMethod> methods{kMemDynamicArray};
    int32_t scriptType = kScriptTypeNotInitialized;
    uintptr_t classKey = 0; // the class handle, complemented
    int32_t executionOrder = 0;
    void* serializationCache = nullptr;

    const CachedMethod& GetMethod(int32_t slot) const noexcept { return methods[size_t(slot)]; }
};

// The message the behaviour binding logs for a script type; '%s' takes the full class name.
// Empty for a usable type or an unknown value.
const char* GetScriptTypeMessageFormat(int32_t scriptType) noexcept;
inline bool IsScriptableObjectScriptType(int32_t scriptType) noexcept
{
    return scriptType == kScriptTypeScriptableObjectDerived ||
           scriptType == kScriptTypeEditorScriptableObjectDerived;
}

// Decides what a module-defined slot keeps of a method: the method (or null) and its flags.
typedef ScriptingMethodPtr (*BuiltinMessageCheck)(MorlatMethod* method, uint8_t& flags, ScriptingClass* klass,
                                                  int32_t logInstanceID);
// Before any cache is built; a slot outside 22..28 is refused with an error.
void RegisterBuiltinMessage(int32_t slot, BuiltinMessageCheck check, const char* name) noexcept;
typedef void (*ScriptRpcCallback)(const char* methodName, MorlatMethod* method);
void SetScriptRpcCallback(ScriptRpcCallback callback) noexcept;

// True when the method takes exactly `count` parameters, each System.Object or a base of the
// expected class; otherwise logs why (mode 2052, against `logInstanceID`) and returns false.
bool CheckMethodSignature(MorlatMethod* method, ScriptingClass* klass, ScriptingClass* const* expected,
                          int32_t count, int32_t logInstanceID) noexcept;

// The registered cache of the class, or a new one (registered, count 1). An existing cache takes a
// non-zero execution order. Main thread.
MonoScriptCache* GetOrCreateScriptCache(ScriptingClass* klass, int32_t logInstanceID,
                                        int32_t executionOrder) noexcept;
// Adds a reference and registers the cache when its class has none registered.
void AcquireScriptCache(MonoScriptCache* cache) noexcept;
// Drops a reference; the registry's own goes when it is the last one left, which frees the cache.
void ReleaseScriptCache(MonoScriptCache* cache) noexcept;
// The registered cache of the class, or null.
MonoScriptCache* FindScriptCache(ScriptingClass* klass) noexcept;
