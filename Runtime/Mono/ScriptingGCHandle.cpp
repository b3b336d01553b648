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
    morlat::GCHandleTable& table = morlat::GlobalGCHandles();
    const uint32_t handle =
        type == kScriptingGCHandleStrong ? table.NewStrong(object, false) : table.NewWeak(object);
    if (handle == 0)
        return;
    m_Handle = handle;
    m_Type = type;
    m_Object = type == kScriptingGCHandleStrong ? nullptr : object;
}

void ScriptingGCHandle::Release() noexcept
{
    if (m_Handle != -1)
        morlat::GlobalGCHandles().Free(uint32_t(m_Handle));
    m_Handle = -1;
    m_Type = 0;
    m_Object = nullptr;
}

ScriptingObjectPtr* ScriptingGCHandle::Resolve() const noexcept
{
    if (m_Handle == -1)
        return nullptr;
    if (m_Type == kScriptingGCHandleWeak)
        return m_Object;
    return ResolveTarget(m_Handle);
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
