#pragma once
// The object model as the scripting tests and benchmarks start and stop it: the engine's classes
// with the module classes the caller names, the message handler, the manager table and the
// classes' initialisers. The callers differ only in those module classes, in the clock and in
// what they build on top (script manager, scene manager), so that stays with them. Main thread.
#include "Runtime/core/strings/CommonStrings.h"
#include "Runtime/core/threads/Thread.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/MessageHandler.h"
#include "Runtime/objects/Object.h"
#include "Runtime/objects/TypeManager.h"

inline void StartScriptingObjectModel(RegisterModuleClassesFunction registerModuleClasses) noexcept
{
    SetCurrentThreadAsMainThread();
    InitializeCommonStringTable();
    ObjectModelRuntimeInitialize();
    SetRegisterModuleClasses(registerModuleClasses);
    RegisterAllClasses();
    GetTypeManager().BuildRuntimeTypeIndices();
    MessageHandler::Get().Initialize(&GetTypeManager(), Object::GetTypeStatic());
    InitializeManagerTypeTable();
    GetTypeManager().CallInitializeTypes();
    GetTypeManager().CallPostInitializeTypes();
    MessageHandler::Get().ResolveCallbacks();
}

inline void StopScriptingObjectModel() noexcept
{
    MessageHandler::Get().Cleanup();
    GetTypeManager().CallCleanupTypes();
    ObjectModelRuntimeCleanup();
}
