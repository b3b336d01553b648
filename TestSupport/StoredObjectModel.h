#pragma once
// The object model as the stored-object fuzz targets and their corpus writers start it: the
// runtime's initialisers, the common strings and the engine's classes with the module classes the
// caller names, so readers and writers see the real type trees. Once per process, main thread.
#include "Runtime/core/strings/CommonStrings.h"
#include "Runtime/core/utilities/RuntimeInitializeAndCleanup.h"
#include "Runtime/objects/TypeManager.h"

inline void StartStoredObjectModel(RegisterModuleClassesFunction registerModuleClasses) noexcept
{
    ExecuteRuntimeInitializers();
    InitializeCommonStringTable();
    ObjectModelRuntimeInitialize();
    SetRegisterModuleClasses(registerModuleClasses);
    RegisterAllClasses();
    GetTypeManager().BuildRuntimeTypeIndices();
}
