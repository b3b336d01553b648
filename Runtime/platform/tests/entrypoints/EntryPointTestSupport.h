#pragma once
// The entry-point tests need the build settings in the manager table: focus and pause changes only
// reach scripts once they are loaded. The engine's own module classes provide them.
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/TypeManager.h"
#include "Runtime/platform/EngineStartup.h"
#include "Runtime/player/BuildSettings.h"

inline void RegisterEntryPointTestClasses()
{
    RegisterEngineModuleClasses();
}
