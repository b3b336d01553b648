#pragma once
// Empties the world before a scene replaces it: every game object that is neither kept (hide flag
// 4, the mark a single scene load sets on what its DontDestroyOnLoad roots reach) nor loaded from a
// file is destroyed, the loaded scenes are dropped, and the time it took is printed.
//
// Main thread only.

// Destroys the scene objects; prints "UnloadTime: %f ms".
void UnloadAllSceneObjects() noexcept;

// Waits until no render job still reads objects; installed by the engine's start-up once a graphics
// device can exist (the content module does not reach the device itself).
typedef void (*SceneUnloadDeviceWait)();
void SetSceneUnloadDeviceWait(SceneUnloadDeviceWait wait) noexcept;
