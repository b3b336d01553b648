#pragma once
// The native side of the managed Time class. The scripting bindings' registration list calls this
// once at start-up, before the managed runtime resolves any wrapper.
void RegisterTimeManagerInternalCalls() noexcept;
