#pragma once
// Services of the player core that other modules call: the clean-up before a scene load, the
// unloading of an asset bundle's files, the type-checked look-up of a bundle by identifier, the
// live objects of one type, the preload thread's short sleep and the present parameters that the
// graphics back ends hand to the shell.
//
// Main thread, except SleepTenMilliseconds (the scene-preload thread).
#include <cstdint>

#include "Runtime/core/containers/dynamic_array.h"

class AssetBundle;
struct TypeRTTI;

// Fixed by the shell's frame statistics: seven 64-bit values and one 32-bit value, all zero.
struct PresentParameters
{
    uint64_t values[7];
    uint32_t value;
};

// Before a new scene replaces the old ones: the before-level-load callbacks, the device state, the
// log-once set, a full managed collection, the renderer pass of step 81 and the delayed calls that
// wait for a completed load.
void UnloadBeforeLevelLoad() noexcept;
// Unloads the bundle's files (and, with unloadAllObjects, the objects loaded from them) and the
// bundle object itself; a bundle whose files are already gone logs
// "Resource file has already been unloaded.".
void ReleaseResourceFile(AssetBundle* bundle, bool unloadAllObjects) noexcept;
// The asset bundle with that identifier, loaded by the persistent manager when it is not in memory;
// null for 0, for an identifier nothing answers and for an object that is not an asset bundle.
AssetBundle* GetAssetBundleFromInstanceID(int32_t instanceID) noexcept;
// Appends the identifiers of the live objects of the type, leaving out persistent objects and
// those with hide flag 4.
void CollectObjectIDsOfType(const TypeRTTI* type, dynamic_array<int32_t>& out) noexcept;
void SleepTenMilliseconds() noexcept;
const PresentParameters& GetPresentParameters() noexcept;
// No player setting switches VR support on here.
bool IsVRSupportEnabled() noexcept;
// VemroEngine.Application::set_runInBackground: the application always stops in the background here.
void SetRunInBackground(bool value) noexcept;
