#include "Runtime/Mono/ScriptingInitialization.h"

#include "Platform/morlat/MorlatApi.h"
#include "Runtime/Mono/ScriptingRuntime.h"

namespace
{
// A runtime someone else started (a host, a test) is theirs to stop.
bool gStartedRuntime = false;
} // namespace

bool InitializeScripting(const core::string& managedPath) noexcept
{
    if (morlat_domain_get() != nullptr)
        return true;
    // The shell hands the runtime one empty argument.
    const char* arguments[] = {""};
    if (!InitializeScriptingRuntime(managedPath.c_str(), 1, arguments))
        return false;
    gStartedRuntime = true;
    return true;
}

void CleanupScripting() noexcept
{
    if (!gStartedRuntime)
        return;
    gStartedRuntime = false;
    CleanupScriptingRuntime();
}

bool ScriptingIsAvailable() noexcept
{
    return morlat_domain_get() != nullptr;
}
