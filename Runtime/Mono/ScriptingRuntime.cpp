#include "Runtime/Mono/ScriptingRuntime.h"

#include "Platform/morlat/MorlatApi.h"
#include "Runtime/bindings/ScriptingBindingsRegistration.h"
#include "Runtime/core/log/LogAssert.h"

namespace
{
CallbackArray s_ScriptingDomainSetupCallbacks;
CallbackArray s_ScriptingDomainTeardownCallbacks;
} // namespace

bool InitializeScriptingRuntime(const char* folder, int argc, const char* argv[]) noexcept
{
    RegisterAllInternalCalls();
    morlat_set_commandline_arguments(argc, argv, nullptr);
    morlat_set_config_dir(folder);
    morlat_set_data_dir(folder);
    return morlat_init("Morlat Root Domain") != nullptr;
}

void CleanupScriptingRuntime() noexcept
{
    SetStackTraceProvider(nullptr);
    // As a domain unload does: what no one reaches any more is finalized before the runtime goes,
    // so the native memory managed objects own (curves, gradients, requests) is given back.
    morlat_gc_collect(0);
    morlat_gc_wait_for_pending_finalizers();
    morlat_run_main_thread_posts();
    morlat_shutdown();
}

int RunScriptingMainThreadPosts() noexcept
{
    return morlat_run_main_thread_posts();
}

void RegisterScriptingDomainCallbacks(ScriptingDomainCallback setup,
                                      ScriptingDomainCallback teardown) noexcept
{
    if (setup != nullptr && !s_ScriptingDomainSetupCallbacks.IsRegistered(setup))
        s_ScriptingDomainSetupCallbacks.Register(setup);
    if (teardown != nullptr && !s_ScriptingDomainTeardownCallbacks.IsRegistered(teardown))
        s_ScriptingDomainTeardownCallbacks.Register(teardown);
}

CallbackArray& GetScriptingDomainSetupCallbacks() noexcept
{
    return s_ScriptingDomainSetupCallbacks;
}

CallbackArray& GetScriptingDomainTeardownCallbacks() noexcept
{
    return s_ScriptingDomainTeardownCallbacks;
}
