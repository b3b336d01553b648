#pragma once
// Runs the managed static methods the build lists in the RuntimeInitializeOnLoadManager: the
// "before" lists when the first scene is about to wake (from the before-scene-awake callbacks), the
// "after" lists once it has loaded. Engine methods run before the game's at each point.
//
// Main thread only.

class RuntimeInitializeOnLoadManager;

// Finds the managed method (assembly, namespace, class, method name, any parameter count) and calls
// it as a static method without arguments; false when the class or method is not found. The
// default looks through the script manager's assemblies; tests may install their own, and null
// puts the default back.
typedef bool (*RuntimeInitializeMethodRunner)(const char* assembly, const char* namespaze,
                                              const char* className, const char* methodName);
void SetRuntimeInitializeMethodRunner(RuntimeInitializeMethodRunner runner) noexcept;

// With before true the two "before" lists (engine, then game), else the two "after" lists. Each list
// is copied and the copy walked; an index outside its table is skipped and reported once.
void ExecuteInitializeOnLoad(const RuntimeInitializeOnLoadManager& manager, bool before) noexcept;
// The same on the manager of table slot 19; nothing without one.
void ExecuteRuntimeInitializeOnLoadMethods(bool before) noexcept;

// Registers (and removes) the before-scene-awake callback that runs the "before" lists for the first
// scene of the game; the manager's class hooks call these.
void RegisterRuntimeInitializeOnLoadCallbacks() noexcept;
void UnregisterRuntimeInitializeOnLoadCallbacks() noexcept;
