#pragma once
// Starting and stopping the managed runtime for the engine, and the two lists of functions that
// hear when the managed domain is set up and torn down. Main thread.
#include "Runtime/core/callbacks/CallbackArray.h"

// Registers every internal call, so that no managed code runs before its native side is known,
// then hands the arguments and `folder` (as configuration and data folder) to the runtime and
// starts it with the root domain "Morlat Root Domain". False only when the runtime cannot start.
bool InitializeScriptingRuntime(const char* folder, int argc, const char* argv[]) noexcept;
// Removes the log's stack-trace hook, which calls into the runtime, then shuts the runtime down.
void CleanupScriptingRuntime() noexcept;

// Runs what the runtime's finalizers handed to the main thread since the last call: releases of
// native records that must not be touched from the finalizer thread. Main thread, once per frame;
// returns how many ran.
int RunScriptingMainThreadPosts() noexcept;

typedef void (*ScriptingDomainCallback)();
// Appends each function to its list unless the list already holds it without user data.
void RegisterScriptingDomainCallbacks(ScriptingDomainCallback setup,
                                      ScriptingDomainCallback teardown) noexcept;
// The lists, run in registration order; a function a callback registers runs in the same pass.
CallbackArray& GetScriptingDomainSetupCallbacks() noexcept;
CallbackArray& GetScriptingDomainTeardownCallbacks() noexcept;
