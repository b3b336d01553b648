#pragma once
// Starting and stopping the managed runtime for the player. Main thread, at start-up and shut-down.
#include "Runtime/core/strings/String.h"

// Starts the managed runtime (its root domain) for the assemblies of managedPath. False when the
// runtime could not start. A runtime that already runs is kept.
bool InitializeScripting(const core::string& managedPath) noexcept;
// Stops the managed runtime when InitializeScripting started it.
void CleanupScripting() noexcept;
// Whether managed code can be called now.
bool ScriptingIsAvailable() noexcept;
