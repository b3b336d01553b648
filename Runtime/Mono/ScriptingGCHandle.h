#pragma once
// How engine memory, which the collector never scans, holds a managed object.
//
// A strong handle pins the object and caches it beside the handle, so resolving an engine
// object's twin costs one load. A weak handle caches nothing: its object may go at any time and
// only the runtime's table knows when. Acquire and Release are the writers and run under the
// caller's lock (the object registry's for twins); Resolve may run on any thread without a lock.
// The cached object is set only while a strong handle holds it (stored with release after the
// handle exists, cleared before the handle is freed), so a reader that finds it may use it at
// once: resolving a twin is one load. Without a cached object the runtime's table answers.
#include <atomic>
#include <cstdint>

namespace System
{
class Object;
}
typedef System::Object ScriptingObjectPtr;

enum ScriptingGCHandleType : int32_t
{
    kScriptingGCHandleNone = 0,
    kScriptingGCHandleWeak = 1,
    kScriptingGCHandleStrong = 2,
};

class ScriptingGCHandle
{
public:
    ScriptingGCHandle() noexcept = default;
    // A handle owns its table slot: copying it would free the slot twice.
    ScriptingGCHandle(const ScriptingGCHandle&) = delete;
    ScriptingGCHandle& operator=(const ScriptingGCHandle&) = delete;

    // Kind 1 takes a weak handle that caches nothing; any other kind a strong pinned handle that
    // caches the object. A null object leaves no handle, with the kind stored all the same.
    void Acquire(ScriptingObjectPtr* object, int32_t type) noexcept;
    void AcquireStrong(ScriptingObjectPtr* object) noexcept { Acquire(object, kScriptingGCHandleStrong); }
    void AcquireWeak(ScriptingObjectPtr* object) noexcept { Acquire(object, kScriptingGCHandleWeak); }
    void Release() noexcept;

    bool HasTarget() const noexcept { return m_Handle.load(std::memory_order_acquire) != -1; }
    int64_t GetHandle() const noexcept { return m_Handle.load(std::memory_order_acquire); }
    int32_t GetType() const noexcept { return m_Type.load(std::memory_order_acquire); }
    ScriptingObjectPtr* GetCachedObject() const noexcept { return m_Object.load(std::memory_order_acquire); }
    // Strong: the cached object. Otherwise what the runtime's handle refers to now, null when
    // there is no handle or a weak target is gone.
    ScriptingObjectPtr* Resolve() const noexcept
    {
        if (ScriptingObjectPtr* cached = m_Object.load(std::memory_order_acquire))
            return cached;
        if (m_Type.load(std::memory_order_acquire) == kScriptingGCHandleStrong)
            return nullptr;
        return ResolveTarget(m_Handle.load(std::memory_order_acquire));
    }

    static ScriptingObjectPtr* ResolveTarget(int64_t handle) noexcept;

private:
    std::atomic<int64_t> m_Handle{-1};                   // 8 bytes; -1 = none
    std::atomic<int32_t> m_Type{kScriptingGCHandleNone}; // 4 bytes
    std::atomic<ScriptingObjectPtr*> m_Object{nullptr};  // 8 bytes; strong kind only
};
static_assert(sizeof(ScriptingGCHandle) == 24, "handle, kind, cached object");
static_assert(std::atomic<int64_t>::is_always_lock_free &&
                  std::atomic<ScriptingObjectPtr*>::is_always_lock_free,
              "readers without a lock need lock-free fields");

// Stores `pointer` in the native-object field (the first field after the managed header) of a
// managed engine object; null tells managed code that the engine object is gone.
void SetTwinNativePointer(ScriptingObjectPtr* object, void* pointer) noexcept;
void* GetTwinNativePointer(ScriptingObjectPtr* object) noexcept;
