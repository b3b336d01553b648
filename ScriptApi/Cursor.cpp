#include "ScriptApi/Cursor.h"

#include "ScriptApi/InternalCallFrame.h"

namespace VemroEngine
{
namespace
{
WrapperSlot<void (*)(bool)> gCursorCallSetVisible("VemroEngine.Cursor::set_visible(System.Boolean)");
WrapperSlot<int32_t (*)()> gCursorCallLockState("VemroEngine.Cursor::get_lockState()");
WrapperSlot<void (*)(int32_t)>
    gCursorCallSetLockState("VemroEngine.Cursor::set_lockState(VemroEngine.CursorLockMode)");
} // namespace

void Cursor::set_visible(bool value)
{
    gCursorCallSetVisible.Get()(value);
}
CursorLockMode Cursor::get_lockState()
{
    return CursorLockMode(gCursorCallLockState.Get()());
}
void Cursor::set_lockState(CursorLockMode value)
{
    gCursorCallSetLockState.Get()(int32_t(value));
}

} // namespace VemroEngine

MORLAT_DESCRIBE(VemroEngine::Cursor, r)
{
    r.method("set_visible", &Cursor::set_visible);
    r.property("lockState", &Cursor::get_lockState, &Cursor::set_lockState);
}
