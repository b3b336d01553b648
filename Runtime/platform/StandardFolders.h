#pragma once
// The application's writable folders as scripts and the online services see them: the platform's
// documents and caches folders, made to exist on first use. An empty answer means the folder is
// not available.
#include "Runtime/core/strings/String.h"

// VemroEngine.Application::get_persistentDataPath.
core::string GetPersistentDataPath() noexcept;
// VemroEngine.Application::get_temporaryCachePath.
core::string GetTemporaryCachePath() noexcept;
