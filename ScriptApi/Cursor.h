#pragma once
// The mouse pointer as scripts see it: visibility and locking. Main thread.
#include <cstdint>

#include "Platform/morlat/Metadata.h"
#include "Platform/morlat/Object.h"

namespace VemroEngine
{

// Mouse pointer visibility and locking.
enum class CursorLockMode : int32_t
{
    None = 0,
    Locked = 1,
    Confined = 2,
};

class Cursor final : public System::Object
{
    MORLAT_CLASS(Cursor, System::Object, "VemroEngine.dll", "VemroEngine", "Cursor")
    MORLAT_MEMBERS(Cursor);
    Cursor() = default;

    static void set_visible(bool value);
    static CursorLockMode get_lockState();
    static void set_lockState(CursorLockMode value);
};

} // namespace VemroEngine

MORLAT_ENUM(VemroEngine::CursorLockMode, "VemroEngine.dll", "VemroEngine", "CursorLockMode");
