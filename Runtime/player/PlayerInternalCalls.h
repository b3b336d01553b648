#pragma once
// The native side of the managed Input, Application quit and AsyncOperation calls. The scripting
// bindings' registration list calls this once at start-up, before the managed runtime resolves
// any wrapper.
void RegisterPlayerInternalCalls() noexcept;
