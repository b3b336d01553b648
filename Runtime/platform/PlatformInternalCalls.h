#pragma once
// The managed calls of the shell's engine side: Screen and Cursor, the Input calls of touches and
// the device's orientation, the Application and Handheld device queries, player preferences and the
// application's identity. Registered before the managed runtime starts, as every module's calls are.
void RegisterPlatformInternalCalls() noexcept;
