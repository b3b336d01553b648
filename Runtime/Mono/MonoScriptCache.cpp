#include "Runtime/Mono/MonoScriptCache.h"

#include <cstring>
#include <map>
#include <string>

#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/ManagedAttributeManager.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptFieldCommands.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingNativeTypeTables.h"
#include "Runtime/core/callbacks/GlobalCallbacks.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/strings/StringUtility.h"
#include "Runtime/core/threads/Mutex.h"
#include "Runtime/objects/MessageHandler.h"

namespace
{
// Errors about script methods: bit 0x800 makes them errors and keeps them apart from the rest.
constexpr int kScriptMethodErrorMode = 2052;
constexpr int kScriptMethodWarningMode = 512;

struct BuiltinSlot
{
    const char* name;
    BuiltinMessageCheck check;
};

ScriptingMethodPtr CheckRenderImage(MorlatMethod* method, uint8_t&, ScriptingClass* klass, int32_t log);
ScriptingMethodPtr CheckSerializeNetView(MorlatMethod* method, uint8_t&, ScriptingClass* klass, int32_t log);
ScriptingMethodPtr CheckNetworkInstantiate(MorlatMethod* method, uint8_t&, ScriptingClass* klass,
                                           int32_t log);
ScriptingMethodPtr CheckAudioFilterRead(MorlatMethod* method, uint8_t&, ScriptingClass* klass, int32_t log);

BuiltinSlot gBuiltinSlots[kBuiltinScriptMessageCount] = {
    {"Update", nullptr},
    {"LateUpdate", nullptr},
    {"FixedUpdate", nullptr},
    {"Awake", nullptr},
    {"__internalAwake", nullptr},
    {"Start", nullptr},
    {"Main", nullptr},
    {"OnRenderObject", nullptr},
    {"OnEnable", nullptr},
    {"OnDisable", nullptr},
    {"OnDisableINTERNAL", nullptr},
    {"Start", nullptr},
    {"Main", nullptr},
    {"OnRenderImage", &CheckRenderImage},
    {"OnDrawGizmos", nullptr},
    {"OnGUI", nullptr},
    {"OnValidate", nullptr},
    {"OnSerializeNetworkView", &CheckSerializeNetView},
    {"OnNetworkInstantiate", &CheckNetworkInstantiate},
    {"OnDestroy", nullptr},
    {"OnAudioFilterRead", &CheckAudioFilterRead},
    {"OnDidApplyAnimationProperties", nullptr},
    {nullptr, nullptr},
    {nullptr, nullptr},
    {nullptr, nullptr},
    {nullptr, nullptr},
    {nullptr, nullptr},
    {nullptr, nullptr},
    {nullptr, nullptr},
};

ScriptRpcCallback gScriptRpcCallback = nullptr;

// The script manager's map of caches by class. It changes on the main thread when caches are
// built and from destruction paths and the loader thread when they are released.
struct ScriptCacheRegistry
{
    Mutex mutex;
    std::map<ScriptingClass*, MonoScriptCache*> caches;
};
ScriptCacheRegistry& GetScriptCacheRegistry() noexcept
{
    static ScriptCacheRegistry registry;
    return registry;
}

void LogScriptMethodError(const core::string& message, int32_t logInstanceID) noexcept
{
    LogMessage(message.c_str(), 0, "", 0, kScriptMethodErrorMode, logInstanceID, 0, nullptr);
}

const char* ClassName(ScriptingClass* klass) noexcept
{
    return klass != nullptr ? morlat_class_get_name(klass) : "";
}

ScriptingClass* ParameterClass(MorlatMethod* method, uint32_t index) noexcept
{
    return morlat_type_get_class(morlat_method_get_param(method, index));
}

ScriptingMethodPtr Keep(MorlatMethod* method, bool keep) noexcept
{
    ScriptingMethodPtr result;
    if (keep)
        result.method = method;
    return result;
}

ScriptingMethodPtr CheckRenderImage(MorlatMethod* method, uint8_t&, ScriptingClass* klass, int32_t log)
{
    ScriptingClass* renderTexture = GetCoreScriptingClasses().renderTexture;
    ScriptingClass* const expected[2] = {renderTexture, renderTexture};
    return Keep(method, CheckMethodSignature(method, klass, expected, 2, log));
}

ScriptingMethodPtr CheckSerializeNetView(MorlatMethod* method, uint8_t&, ScriptingClass* klass, int32_t log)
{
    const CoreScriptingClasses& core = GetCoreScriptingClasses();
    ScriptingClass* const expected[2] = {core.bitStream, core.networkMessageInfo};
    const int32_t count = morlat_method_get_param_count(method) == 1 ? 1 : 2;
    return Keep(method, CheckMethodSignature(method, klass, expected, count, log));
}

ScriptingMethodPtr CheckNetworkInstantiate(MorlatMethod* method, uint8_t&, ScriptingClass* klass, int32_t log)
{
    ScriptingClass* const expected[1] = {GetCoreScriptingClasses().networkMessageInfo};
    return Keep(method, CheckMethodSignature(method, klass, expected, 1, log));
}

ScriptingMethodPtr CheckAudioFilterRead(MorlatMethod* method, uint8_t&, ScriptingClass* klass, int32_t log)
{
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    ScriptingClass* const expected[2] = {common.floatSingleArray, common.int_32};
    return Keep(method, CheckMethodSignature(method, klass, expected, 2, log));
}

// Instance methods by name: the first declared in the most-derived class that declares the name.
typedef std::map<std::string, MorlatMethod*> ScriptMethodMap;
void CollectScriptMethods(ScriptingClass* klass, ScriptMethodMap& byName) noexcept
{
    ScriptingClass* engineObject = GetCoreScriptingClasses().object;
    dynamic_array<MorlatMethod*> all(kMemTempAlloc);
    for (ScriptingClass* k = klass; k != nullptr; k = morlat_class_get_parent(k))
    {
        void* iter = nullptr;
        while (MorlatMethod* method = morlat_class_get_methods(k, &iter))
            all.push_back(method);
        if (k == engineObject)
            break;
    }
    for (size_t i = all.size(); i-- > 0;)
    {
        if (morlat_method_is_instance(all[i]))
            byName[morlat_method_get_name(all[i])] = all[i];
    }
}

MorlatMethod* FindByName(const ScriptMethodMap& byName, const char* name) noexcept
{
    auto it = byName.find(name);
    return it != byName.end() ? it->second : nullptr;
}

void FillBuiltinSlots(MonoScriptCache& cache, const ScriptMethodMap& byName, int32_t log) noexcept
{
    ScriptingClass* enumerator = GetCommonScriptingClasses().iEnumerator;
    for (int32_t slot = 0; slot < kBuiltinScriptMessageCount; ++slot)
    {
        const BuiltinSlot& builtin = gBuiltinSlots[slot];
        if (builtin.name == nullptr)
            continue;
        MorlatMethod* method = FindByName(byName, builtin.name);
        if (method == nullptr)
            continue;
        CachedMethod& entry = cache.methods[size_t(slot)];
        if (builtin.check != nullptr)
        {
            entry.method = builtin.check(method, entry.flags, cache.klass, log);
            continue;
        }
        if (morlat_method_get_param_count(method) != 0)
        {
            LogScriptMethodError(FormatString("Script error (%s): %s() can not take parameters.",
                                              ClassName(cache.klass), builtin.name),
                                 log);
            continue;
        }
        const bool isCoroutine = enumerator != nullptr &&
                                 morlat_type_get_class(morlat_method_get_return_type(method)) == enumerator;
        if (isCoroutine)
        {
            if (slot == kStart || slot == kMain)
                continue;
            if (slot != kCoroutineStart && slot != kCoroutineMain)
            {
                LogScriptMethodError(FormatString("Script error (%s): %s() can not be a coroutine.",
                                                  ClassName(cache.klass), builtin.name),
                                     log);
                continue;
            }
        }
        entry.method.method = method;
    }
}

bool EngineTypeIsOrIsBaseOf(const TypeRTTI* candidate, const TypeRTTI* type) noexcept
{
    for (const TypeRTTI* t = type; t != nullptr; t = t->base)
        if (t == candidate)
            return true;
    return false;
}

bool MessageAcceptsParameter(const MessageIdentifier& message, ScriptingClass* parameter) noexcept
{
    if (message.scriptParamName != nullptr)
    {
        ScriptingClass* named = FindClassInAssemblies(GetScriptingImages(), "VemroEngine.dll", "VemroEngine",
                                                      message.scriptParamName);
        if (named != nullptr && parameter == named)
            return true;
    }
    if (parameter == GetCommonScriptingClasses().object)
        return true;
    const TypeRTTI* type = message.parameterType;
    if (type == nullptr)
        return false;
    if (type == &NonObjectType::MonoObject)
        return true;
    if (type->size == 0)
        return ScriptingClassToNativeType(GetScriptingNativeTypeTables(), parameter) == type;
    return EngineTypeIsOrIsBaseOf(ScriptingClassToEngineType(GetScriptingImages(), parameter), type);
}

void FillEngineMessageSlots(MonoScriptCache& cache, const ScriptMethodMap& byName, int32_t log) noexcept
{
    const dynamic_array<MessageIdentifier*>& messages = MessageIdentifier::GetMessageIdentifiers();
    for (size_t index = 0; index < messages.size(); ++index)
    {
        const MessageIdentifier& message = *messages[index];
        if ((message.options & MessageIdentifier::kSendToScripts) == 0)
            continue;
        MorlatMethod* method = FindByName(byName, message.messageName);
        if (method == nullptr)
            continue;
        if (std::strcmp(message.messageName, "OnLevelWasLoaded") == 0)
            LogMessage(
                FormatString("%s was found on %s\n%s", message.messageName, ClassName(cache.klass),
                             "This message has been deprecated and will be removed in a later version of "
                             "Vemro.\nAdd a delegate to SceneManager.sceneLoaded instead to get "
                             "notifications after scene loading has completed")
                    .c_str(),
                0, "", 0, kScriptMethodWarningMode, log, 0, nullptr);
        const uint32_t count = morlat_method_get_param_count(method);
        core::string error;
        if (count >= 2)
            error = core::string("Script error: ") + message.messageName + "\n" +
                    "The message must have 0 or 1 parameters.\n" + "The message will be ignored.";
        else if (count == 1 && message.parameterType == nullptr && message.scriptParamName == nullptr)
            error = core::string("Script error: ") + message.messageName + "\n" +
                    "The message may not have any parameters.\n" + "The message will be ignored.";
        else if (count == 1 && !MessageAcceptsParameter(message, ParameterClass(method, 0)))
            error = core::string("Script error: ") + message.messageName + "\n" +
                    "This message parameter has to be of type: " +
                    (message.scriptParamName != nullptr ? message.scriptParamName
                                                        : message.parameterType->className) +
                    "\n" + "The message will be ignored.";
        if (!error.empty())
        {
            LogScriptMethodError(error, log);
            continue;
        }
        cache.methods[size_t(kBuiltinScriptMessageCount) + index].method.method = method;
    }
}

void ReportRpcMethods(ScriptingClass* klass) noexcept
{
    ScriptingClass* rpc = GetCoreScriptingClasses().rpc;
    if (gScriptRpcCallback == nullptr || rpc == nullptr)
        return;
    ScriptingClass* engineObject = GetCoreScriptingClasses().object;
    for (ScriptingClass* k = klass; k != nullptr; k = morlat_class_get_parent(k))
    {
        void* iter = nullptr;
        while (MorlatMethod* method = morlat_class_get_methods(k, &iter))
            if (morlat_method_is_instance(method) && morlat_method_has_attribute(method, rpc))
                gScriptRpcCallback(morlat_method_get_name(method), method);
        if (k == engineObject)
            break;
    }
}

int32_t ClassifyScriptClass(ScriptingClass* klass) noexcept
{
    if (klass == nullptr)
        return kScriptTypeScriptMissing;
    const uint32_t flags = morlat_class_get_flags(klass);
    if ((flags & (morlat::kClassAbstract | morlat::kClassInterface)) != 0)
        return kScriptTypeAbstract;
    if ((flags & (morlat::kClassGenericDefinition | morlat::kClassGenericInstance)) != 0)
        return kScriptTypeGeneric;
    const CoreScriptingClasses& core = GetCoreScriptingClasses();
    if (core.monoBehaviour != nullptr && morlat_class_is_subclass_of(klass, core.monoBehaviour, false))
        return kScriptTypeMonoBehaviourDerived;
    if (core.scriptableObject != nullptr && morlat_class_is_subclass_of(klass, core.scriptableObject, false))
        return kScriptTypeScriptableObjectDerived;
    return kScriptTypeNotDerived;
}

MonoScriptCache* BuildScriptCache(ScriptingClass* klass, int32_t log, int32_t executionOrder) noexcept
{
    MonoScriptCache* cache = VEMRO_NEW(MonoScriptCache, kMemScriptManager)();
    cache->klass = klass;
    cache->classKey = ~reinterpret_cast<uintptr_t>(klass);
    cache->executionOrder = executionOrder;
    cache->scriptType = ClassifyScriptClass(klass);
    if (cache->scriptType < 0)
        return cache;

    cache->methods.resize_initialized(size_t(kBuiltinScriptMessageCount) +
                                      MessageIdentifier::GetMessageIdentifiers().size());
    ScriptMethodMap byName;
    CollectScriptMethods(klass, byName);
    FillBuiltinSlots(*cache, byName, log);
    FillEngineMessageSlots(*cache, byName, log);
    ReportRpcMethods(klass);
    if (cache->executionOrder == 0)
        if (ManagedAttributeManager* attributes = GetManagedAttributeManager())
            cache->executionOrder = attributes->GetDefaultExecutionOrderFor(klass);
    GetGlobalCallbacks().scriptCacheCreated.Invoke(cache);
    return cache;
}

void FreeScriptCache(MonoScriptCache* cache) noexcept
{
    DestroyScriptSerializationCache(cache->serializationCache);
    VEMRO_DELETE(cache, kMemScriptManager);
}
} // namespace

const char* GetScriptTypeMessageFormat(int32_t scriptType) noexcept
{
    switch (scriptType)
    {
    case kScriptTypeNotInitialized:
        return "The class named '%s' is not yet initialized!";
    case kScriptTypeNotDerived:
        return "The class named '%s' is not derived from MonoBehaviour or ScriptableObject!";
    case kScriptTypeClassNotFound:
        return "The class named '%s' does not exist!";
    case kScriptTypeAbstract:
        return "The class named '%s' is abstract. The script class can't be abstract!";
    case kScriptTypeInterface:
        return "The class named '%s' is an interface. The script can't be an interface!";
    case kScriptTypeGeneric:
        return "The class named '%s' is generic. Generic MonoBehaviours are not supported!";
    case kScriptTypeScriptMissing:
        return "The referenced script on this Behaviour is missing!";
    default:
        return "";
    }
}

void RegisterBuiltinMessage(int32_t slot, BuiltinMessageCheck check, const char* name) noexcept
{
    if (slot < kFirstModuleMessage || slot >= kBuiltinScriptMessageCount)
    {
        ErrorString(FormatString("Message slot %d is not one a module may fill", slot).c_str());
        return;
    }
    gBuiltinSlots[slot] = BuiltinSlot{name, check};
}

void SetScriptRpcCallback(ScriptRpcCallback callback) noexcept
{
    gScriptRpcCallback = callback;
}

bool CheckMethodSignature(MorlatMethod* method, ScriptingClass* klass, ScriptingClass* const* expected,
                          int32_t count, int32_t logInstanceID) noexcept
{
    const char* methodName = morlat_method_get_name(method);
    if (morlat_method_get_param_count(method) != uint32_t(count))
    {
        LogScriptMethodError(
            FormatString("%sThe function must have exactly %i parameters.\n%s",
                         FormatString("Script error (%s): %s.\n", ClassName(klass), methodName).c_str(),
                         count, "The function will be ignored."),
            logInstanceID);
        return false;
    }
    ScriptingClass* object = GetCommonScriptingClasses().object;
    bool accepted = true;
    for (int32_t i = 0; i < count && accepted; ++i)
    {
        ScriptingClass* parameter = ParameterClass(method, uint32_t(i));
        accepted = parameter == object ||
                   (expected[i] != nullptr && parameter != nullptr &&
                    (expected[i] == parameter || morlat_class_is_subclass_of(expected[i], parameter, true)));
    }
    if (accepted)
        return true;
    core::string message = FormatString("Script error(%s): %s.\n", ClassName(klass), methodName);
    message += "The function parameters have to be of type: ";
    for (int32_t i = 0; i < count; ++i)
    {
        if (i != 0)
            message += " and ";
        message += ClassName(expected[i]);
    }
    message += ".";
    message += "\n";
    message += "The function will be ignored.";
    LogScriptMethodError(message, logInstanceID);
    return false;
}

MonoScriptCache* FindScriptCache(ScriptingClass* klass) noexcept
{
    ScriptCacheRegistry& registry = GetScriptCacheRegistry();
    MutexAutoLock lock(registry.mutex);
    auto it = registry.caches.find(klass);
    return it != registry.caches.end() ? it->second : nullptr;
}

MonoScriptCache* GetOrCreateScriptCache(ScriptingClass* klass, int32_t logInstanceID,
                                        int32_t executionOrder) noexcept
{
    if (MonoScriptCache* existing = FindScriptCache(klass))
    {
        if (executionOrder != 0)
            existing->executionOrder = executionOrder;
        return existing;
    }
    // Built outside the lock: building calls managed code, which may log and release other caches.
    MonoScriptCache* cache = BuildScriptCache(klass, logInstanceID, executionOrder);
    ScriptCacheRegistry& registry = GetScriptCacheRegistry();
    MutexAutoLock lock(registry.mutex);
    auto inserted = registry.caches.emplace(klass, cache);
    if (!inserted.second)
    {
        FreeScriptCache(cache);
        return inserted.first->second;
    }
    return cache;
}

// A cache the registry let go of may be registered again; the entry then holds a reference of its
// own, so that releasing the last outside reference cannot free a cache someone still holds.
void AcquireScriptCache(MonoScriptCache* cache) noexcept
{
    if (cache == nullptr)
        return;
    cache->refCount.fetch_add(1, std::memory_order_relaxed);
    ScriptCacheRegistry& registry = GetScriptCacheRegistry();
    MutexAutoLock lock(registry.mutex);
    if (registry.caches.emplace(cache->klass, cache).second)
        cache->refCount.fetch_add(1, std::memory_order_relaxed);
}

void ReleaseScriptCache(MonoScriptCache* cache) noexcept
{
    if (cache == nullptr)
        return;
    if (cache->refCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
        FreeScriptCache(cache);
        return;
    }
    ScriptCacheRegistry& registry = GetScriptCacheRegistry();
    bool dropRegistryReference = false;
    {
        MutexAutoLock lock(registry.mutex);
        auto it = registry.caches.find(cache->klass);
        if (it != registry.caches.end() && it->second == cache &&
            cache->refCount.load(std::memory_order_acquire) == 1)
        {
            registry.caches.erase(it);
            dropRegistryReference = true;
        }
    }
    if (dropRegistryReference && cache->refCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        FreeScriptCache(cache);
}
