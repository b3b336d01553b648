#pragma once
// The engine's managed value structs, laid out as the engine's own math types, since internal
// calls read and write them in place through pointers. Each is defined, with its arithmetic, in
// the unit of its own name.
#include <bit>

#include "ScriptApi/Matrix4x4.h"
#include "ScriptApi/Quaternion.h"
#include "ScriptApi/Rect.h"
#include "ScriptApi/Vector.h"

namespace VemroEngine
{

// Registers the maths classes, the value types and the attribute classes, so that native code
// finds them by name from start-up.
void RegisterScriptApiMathClasses() noexcept;

// A value handed to or from an internal call as the engine's struct of the same layout.
template <class To, class From>
To SameLayout(const From& value) noexcept
{
    static_assert(sizeof(To) == sizeof(From), "internal calls read managed values in place");
    return std::bit_cast<To>(value);
}

} // namespace VemroEngine
