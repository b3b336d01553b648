#pragma once
// How engine memory, which the collector never scans, holds a managed object. Any thread.
#include <cstdint>

namespace System
{
class Object;
}
typedef System::Object ScriptingObjectPtr;

enum ScriptingGCHandleType : int32_t
{
    kScriptingGCHandleStrong = 1,
    // Weak, and the object is cached beside the handle so the common read costs no table lookup.
    kScriptingGCHandleWeak = 2,
};

class ScriptingGCHandle
{
public:
    ScriptingGCHandle() noexcept = default;
    // A handle owns its table slot: copying it would free the slot twice.
    ScriptingGCHandle(const ScriptingGCHandle&) = delete;
    ScriptingGCHandle& operator=(const ScriptingGCHandle&) = delete;

    // Type 1 takes a strong handle; any other type a weak one that caches the object.
    void Acquire(ScriptingObjectPtr* object, int32_t type) noexcept;
    void AcquireWeak(ScriptingObjectPtr* object) noexcept { Acquire(object, kScriptingGCHandleWeak); }
    void Release() noexcept;

    bool HasTarget() const noexcept { return m_Handle != -1; }
    int64_t GetHandle() const noexcept { return m_Handle; }
    int32_t GetType() const noexcept { return m_Type; }
    ScriptingObjectPtr* GetCachedObject() const noexcept { return m_Object; }
    // The cached object for a weak caching handle, else what the handle refers to now.
    ScriptingObjectPtr* Resolve() const noexcept;

    static ScriptingObjectPtr* ResolveTarget(int64_t handle) noexcept;

private:
    int64_t m_Handle = -1;                  // 8 bytes; -1 = none
    int32_t m_Type = 0;                     // 4 bytes
    ScriptingObjectPtr* m_Object = nullptr; // 8 bytes; cached for weak caching handles
};
static_assert(sizeof(ScriptingGCHandle) == 24, "handle, type, cached object");

// Stores `pointer` in the native-object field (the first field after the managed header) of a
// managed engine object; null tells managed code that the engine object is gone.
void SetTwinNativePointer(ScriptingObjectPtr* object, void* pointer) noexcept;
void* GetTwinNativePointer(ScriptingObjectPtr* object) noexcept;
