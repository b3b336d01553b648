#pragma once
// Which platform the player runs on and the device language, for the scripting API and the
// device description. Any thread.
#include <cstdint>

#include "Runtime/core/strings/String.h"

// The runtime-platform value scripts see: always 8 on this platform.
int32_t GetRuntimePlatform() noexcept;
// The operating-system family scripts see: always 0 here.
int32_t GetOperatingSystemFamily() noexcept;
// True for the platform values 3, 4 and 5.
bool IsPlatformValue3To5(int32_t platform) noexcept;
// The platform's name text.
const char* GetPlatformName() noexcept;

// The two-letter ISO 639-1 code of a language index of the shell; "" for indices without one
// (the shell reports 42 for a language it does not recognise).
core::string GetSystemLanguageCode(int index) noexcept;
