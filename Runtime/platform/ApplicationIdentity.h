#pragma once
// The application's bundle identifier and version, read from the main bundle's information
// dictionary on first request and kept for the rest of the run (asked again while still empty).
//
// Main thread.
#include "Runtime/core/strings/String.h"

core::string GetApplicationIdentifier() noexcept;
// "CFBundleShortVersionString", or the bundle version when that is missing.
core::string GetApplicationVersion() noexcept;

// VemroEngine.Application::get_identifier and get_version.
void RegisterApplicationIdentityInternalCalls() noexcept;
