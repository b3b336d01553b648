#pragma once
// Bringing the engine up in two halves (without graphics at launch, with graphics at the first
// activation), loading the first scene, and taking everything down again. The order of the calls
// inside each sequence is fixed: later modules plug their set-up and clean-up into it.
//
// Main thread only, except RuntimePreInitialize, which runs on the thread that becomes the main one.
#include <cstdint>

class AsyncOperation;

// Registers the classes of the engine modules built into the player. RuntimePreInitialize installs it
// as the type registry's module list; a host with classes of its own installs a list that calls it.
void RegisterEngineModuleClasses() noexcept;

// Process-wide set-up, once at process start (a second call does nothing): records the main thread,
// sets up the main thread's allocators, creates the file system and runs the static initialisers.
void RuntimePreInitialize() noexcept;
// The process entry's start-up: stores the arguments (they must outlive the run), reads the graphics
// threading option ("-force-gfx-direct", "-force-gfx-st" or "-force-gfx-mt"; the first of these
// present wins, none keeps the default), then RuntimePreInitialize.
void InitializeRuntimeWithArguments(int argc, const char* const* argv) noexcept;
// Its counterpart; does nothing unless RuntimePreInitialize ran since the last clean-up.
void RuntimeCleanup() noexcept;
bool IsRuntimeInitialized() noexcept;

// Registers the two default resource files under their names: "library/vemro default resources"
// for appPath + "Data/vemro default resources", and "Resources/vemro_builtin_extra".
void LoadDefaultResources(const char* appPath) noexcept;

// The engine without graphics: classes, managers, modules, step table. Always true once it returns.
bool InitializeEngine() noexcept;
// True from InitializeEngine until the engine clean-up that undoes it.
bool IsEngineInitialized() noexcept;
// Sets the current directory, creates the persistent manager, initialises the engine and loads the
// first global managers of dataPath + "globalgamemanagers". False (after printing why) on failure.
bool PlayerInitEngineNoGraphics(const char* dataPath, const char* appPath) noexcept;

// The graphics half; runs once per engine initialisation. Always true once it returns.
bool InitializeEngineGraphics() noexcept;
// Graphics initialisation, the capabilities check and the remaining global managers.
bool PlayerInitEngineGraphics() noexcept;
bool IsEngineGraphicsInitialized() noexcept;

// Stores the engine core's own steps into their entries of the step table; touches no other entry.
void InitializePlayerLoopSteps() noexcept;

// Starts loading the first scene ("level0"); returns the operation when `async`, else null after
// the load.
AsyncOperation* LoadFirstScene(bool async) noexcept;
// Clears the scene list, fires the before-first-scene-load callbacks and loads the first scene.
AsyncOperation* BeginFirstSceneLoad(bool async) noexcept;

// Takes the player down: quit check, quit callbacks, engine clean-up, scripting, jobs, persistent
// manager. False when quitting was refused (only possible with sendQuit false).
bool PlayerShutdown(bool sendQuit) noexcept;

// The engine clean-up that PlayerShutdown runs, and the destruction of all objects it starts with.
// The clean-up undoes InitializeEngine: without an initialised engine it does nothing.
void CleanupEngine() noexcept;
void DestroyAllObjects() noexcept;

// The thread recorded as the main thread (by RuntimePreInitialize and InitializeEngine).
uint64_t GetMainThreadID() noexcept;
