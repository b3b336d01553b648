#include "Runtime/Mono/RuntimeInitializeOnLoadCalls.h"

#include "Runtime/Mono/AwakeFromLoadQueue.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/RuntimeInitializeOnLoadManager.h"
#include "Runtime/Mono/ScriptingClassLookup.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/core/callbacks/GlobalCallbacks.h"
#include "Runtime/core/log/LogAssert.h"

namespace
{
// Through the script manager's assemblies; a class or method the loaded code lacks is passed over.
bool RunRuntimeInitializeMethodThroughScriptManager(const char* assembly, const char* namespaze,
                                                    const char* className, const char* methodName)
{
    ScriptingClass* klass = FindClassInAssemblies(GetScriptingImages(), assembly, namespaze, className);
    if (klass == nullptr)
        return false;
    ScriptingMethodPtr method;
    method.method = FindMethodInClassHierarchy(klass, methodName, -1, 0);
    if (method.IsNull())
        return false;
    // Called without arguments: a method that takes some is not called at all rather than handed
    // arguments that are not there. Exceptions are logged by the invocation.
    ScriptingInvocation invocation(method);
    MorlatException* exception = nullptr;
    invocation.InvokeIfArgumentsMatch(&exception);
    return true;
}

RuntimeInitializeMethodRunner gRuntimeInitializeMethodRunner =
    &RunRuntimeInitializeMethodThroughScriptManager;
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
    gRuntimeInitializeMethodRunner =
        runner != nullptr ? runner : &RunRuntimeInitializeMethodThroughScriptManager;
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
