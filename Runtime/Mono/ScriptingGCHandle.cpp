#include "Runtime/Mono/ScriptingGCHandle.h"

#include "Platform/morlat/GCHandle.h"
#include "Platform/morlat/Object.h"

namespace
{
// The twin's native pointer is the first field after the 16-byte {vtable, class} header.
constexpr size_t kNativePointerOffset = sizeof(System::Object);
} // namespace

void ScriptingGCHandle::Acquire(ScriptingObjectPtr* object, int32_t type) noexcept
{
    Release();
    if (object != nullptr)
    {
        morlat::GCHandleTable& table = morlat::GlobalGCHandles();
        const bool strong = type != kScriptingGCHandleWeak;
        const uint32_t handle = strong ? table.NewStrong(object, true) : table.NewWeak(object);
        if (handle == 0)
            return;
        m_Handle.store(handle, std::memory_order_relaxed);
        m_Object.store(strong ? object : nullptr, std::memory_order_release);
    }
    m_Type.store(type, std::memory_order_release);
}

void ScriptingGCHandle::Release() noexcept
{
    // Readers look at the cached object first: it goes before the handle that keeps it alive.
    m_Object.store(nullptr, std::memory_order_release);
    m_Type.store(kScriptingGCHandleNone, std::memory_order_release);
    const int64_t handle = m_Handle.exchange(-1, std::memory_order_acq_rel);
    if (handle != -1)
        morlat::GlobalGCHandles().Free(uint32_t(handle));
}

ScriptingObjectPtr* ScriptingGCHandle::ResolveTarget(int64_t handle) noexcept
{
    if (handle == -1)
        return nullptr;
    return morlat::GlobalGCHandles().GetTarget(uint32_t(handle));
}

void SetTwinNativePointer(ScriptingObjectPtr* object, void* pointer) noexcept
{
    *reinterpret_cast<void**>(reinterpret_cast<char*>(object) + kNativePointerOffset) = pointer;
}

void* GetTwinNativePointer(ScriptingObjectPtr* object) noexcept
{
    return *reinterpret_cast<void**>(reinterpret_cast<char*>(object) + kNativePointerOffset);
}
