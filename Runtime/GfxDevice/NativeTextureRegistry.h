#pragma once
// The process-wide map from texture identifier to a native texture created outside the engine
// (video frames, camera images, plug-ins). Written under a write lock by RegisterNativeTexture and
// UnregisterNativeTexture on any thread; the back ends read it under the read lock, concurrently.
// It lives from device initialisation to device destruction.
#include <atomic>
#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

// A 64-bit lock word: 0 free, the number of readers while read-locked, -15 while write-locked.
// Waiters yield the processor between attempts.
class ReadWriteSpinLock
{
public:
    ReadWriteSpinLock() noexcept = default;
    ReadWriteSpinLock(const ReadWriteSpinLock&) = delete;
    ReadWriteSpinLock& operator=(const ReadWriteSpinLock&) = delete;

    void LockWrite() noexcept;
    void UnlockWrite() noexcept;
    void LockRead() noexcept;
    void UnlockRead() noexcept;
    int64_t GetLockWord() const noexcept { return m_Word.load(); }

    static constexpr int64_t kWriteLocked = -15;

private:
    std::atomic<int64_t> m_Word{0};
};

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
