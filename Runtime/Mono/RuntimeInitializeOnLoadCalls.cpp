#include "Runtime/Mono/RuntimeInitializeOnLoadCalls.h"

#include "Runtime/Mono/AwakeFromLoadQueue.h"
#include "Runtime/Mono/RuntimeInitializeOnLoadManager.h"
#include "Runtime/core/callbacks/GlobalCallbacks.h"
#include "Runtime/core/log/LogAssert.h"

namespace
{
bool FindNoRuntimeInitializeMethod(const char*, const char*, const char*, const char*)
{
    return false;
}

RuntimeInitializeMethodRunner gRuntimeInitializeMethodRunner = &FindNoRuntimeInitializeMethod;
bool gReportedRuntimeInitializeIndex = false;

// The load mode of the first scene of the game.
constexpr int kFirstSceneLoadMode = 2;

template <class T>
const T* RuntimeInitializeEntry(const dynamic_array<T>& table, int32_t index) noexcept
{
    return index >= 0 && size_t(index) < table.size() ? &table[size_t(index)] : nullptr;
}

void RunRuntimeInitializeOrderList(const RuntimeInitializeOnLoadManager& manager,
                                   const dynamic_array<int32_t>& order) noexcept
{
    // A method may load data that replaces the manager's tables; the walk keeps its own copy.
    dynamic_array<int32_t> copy(order, kMemTempAlloc);
    for (int32_t methodIndex : copy)
    {
        const auto* method = RuntimeInitializeEntry(manager.GetClassMethodInfos(), methodIndex);
        const auto* info =
            method != nullptr ? RuntimeInitializeEntry(manager.GetClassInfos(), method->classIndex) : nullptr;
        const core::string* assembly =
            info != nullptr ? RuntimeInitializeEntry(manager.GetAssemblyNames(), info->assemblyNameIndex)
                            : nullptr;
        const core::string* namespaze =
            info != nullptr ? RuntimeInitializeEntry(manager.GetNamespaceNames(), info->namespaceIndex)
                            : nullptr;
        if (assembly == nullptr || namespaze == nullptr)
        {
            // Damaged data must not read outside the tables; the build never writes such an index.
            if (!gReportedRuntimeInitializeIndex)
                ErrorString("RuntimeInitializeOnLoadManager: a method index lies outside its table; skipped");
            gReportedRuntimeInitializeIndex = true;
            continue;
        }
        gRuntimeInitializeMethodRunner(assembly->c_str(), namespaze->c_str(), info->className.c_str(),
                                       method->methodName.c_str());
    }
}

void RunBeforeMethodsForFirstScene(int32_t, AwakeFromLoadQueue&, int mode)
{
    if (mode == kFirstSceneLoadMode)
        ExecuteRuntimeInitializeOnLoadMethods(true);
}
} // namespace

void SetRuntimeInitializeMethodRunner(RuntimeInitializeMethodRunner runner) noexcept
{
    gRuntimeInitializeMethodRunner = runner != nullptr ? runner : &FindNoRuntimeInitializeMethod;
}

void ExecuteInitializeOnLoad(const RuntimeInitializeOnLoadManager& manager, bool before) noexcept
{
    if (before)
    {
        RunRuntimeInitializeOrderList(manager, manager.GetBeforeVemroMethodExecutionOrders());
        RunRuntimeInitializeOrderList(manager, manager.GetBeforeMethodExecutionOrders());
    }
    else
    {
        RunRuntimeInitializeOrderList(manager, manager.GetAfterVemroMethodExecutionOrders());
        RunRuntimeInitializeOrderList(manager, manager.GetAfterMethodExecutionOrders());
    }
}

void ExecuteRuntimeInitializeOnLoadMethods(bool before) noexcept
{
    if (const RuntimeInitializeOnLoadManager* manager = GetRuntimeInitializeOnLoadManager())
        ExecuteInitializeOnLoad(*manager, before);
}

void RegisterRuntimeInitializeOnLoadCallbacks() noexcept
{
    SceneAwakeCallbackArray& list = GetGlobalCallbacks().beforeSceneAwake;
    if (!list.IsRegistered(&RunBeforeMethodsForFirstScene))
        list.Register(&RunBeforeMethodsForFirstScene);
}

void UnregisterRuntimeInitializeOnLoadCallbacks() noexcept
{
    GetGlobalCallbacks().beforeSceneAwake.Unregister(&RunBeforeMethodsForFirstScene);
}
