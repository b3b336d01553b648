#include "Runtime/Mono/ScriptingInitialization.h"

#include "Platform/morlat/MorlatApi.h"

namespace
{
// A runtime someone else started (a host, a test) is theirs to stop.
bool gStartedRuntime = false;
} // namespace

bool InitializeScripting(const core::string& managedPath) noexcept
{
    (void)managedPath; // the assemblies are linked in; nothing is loaded from the folder yet
    if (morlat_domain_get() != nullptr)
        return true;
    if (morlat_init("Morlat Root Domain") == nullptr)
        return false;
    gStartedRuntime = true;
    return true;
}

void CleanupScripting() noexcept
{
    if (!gStartedRuntime)
        return;
    gStartedRuntime = false;
    morlat_shutdown();
}

bool ScriptingIsAvailable() noexcept
{
    return morlat_domain_get() != nullptr;
}
