#pragma once
// The process-wide map from texture identifier to a native texture created outside the engine
// (video frames, camera images, plug-ins). Written under a write lock by RegisterNativeTexture and
// UnregisterNativeTexture on any thread; the back ends read it under the read lock, concurrently.
// It lives from device initialisation to device destruction.
#include <atomic>
#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/core/threads/ReadWriteSpinLock.h"

void CreateNativeTextureRegistry() noexcept;
void DestroyNativeTextureRegistry() noexcept;
bool HasNativeTextureRegistry() noexcept;

// Inserts or replaces the entry; identifiers -1 and -2 mark free and erased slots of the map, so
// they are refused with an error. False when nothing was stored (refused, or no registry).
bool RegisterNativeTextureInRegistry(TextureID id, intptr_t nativeTexture) noexcept;
// Erases the entry if present.
void UnregisterNativeTextureFromRegistry(TextureID id) noexcept;
// The native texture of the identifier, or 0 (read lock).
intptr_t LookupNativeTexture(TextureID id) noexcept;
// Entries held (read lock).
uint32_t GetNativeTextureRegistrySize() noexcept;
uint32_t GetNativeTextureRegistryBucketCount() noexcept;
