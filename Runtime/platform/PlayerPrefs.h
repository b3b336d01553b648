#pragma once
// Player preferences: small typed settings (integers, floats, strings) that survive restarts, kept
// in the application's defaults store and nowhere else. An entry answers only to the type it was
// written with; any other read gives the caller's default. Keys are case-sensitive, and every "@"
// in a key is stored as "_", so the two name the same entry.
//
// Main thread (the internal calls and the pause path); the store itself takes its own lock.
#include <cstdint>

#include "Runtime/core/strings/String.h"

namespace PlayerPrefs
{
// Writing never fails: the store decides when data reaches storage, and Sync forces it.
bool SetInt(const core::string& key, int32_t value) noexcept;
bool SetFloat(const core::string& key, float value) noexcept;
bool SetString(const core::string& key, const core::string& value) noexcept;
int32_t GetInt(const core::string& key, int32_t defaultValue) noexcept;
float GetFloat(const core::string& key, float defaultValue) noexcept;
core::string GetString(const core::string& key, const core::string& defaultValue) noexcept;
bool HasKey(const core::string& key) noexcept;
void DeleteKey(const core::string& key) noexcept;
void Sync() noexcept;
} // namespace PlayerPrefs

// The managed PlayerPrefs calls, registered before the managed runtime starts.
void RegisterPlayerPrefsInternalCalls() noexcept;
