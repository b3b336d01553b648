#pragma once
// The engine's random numbers as scripts draw them, and the integer range the UI meshes use. The
// generator is the engine's one process-wide generator, behind the internal calls. Main thread.
#include <cstdint>

#include "Platform/morlat/Box.h"
#include "Platform/morlat/Metadata.h"
#include "Platform/morlat/Object.h"
#include "ScriptApi/Vector.h"

namespace VemroEngine
{

class Random final : public System::Object
{
    MORLAT_CLASS(Random, System::Object, "VemroEngine.dll", "VemroEngine", "Random")
    MORLAT_MEMBERS(Random);
    Random() = default;

    // Both ends inclusive.
    static float Range(float min, float max);
    // `max` exclusive.
    static int32_t Range(int32_t min, int32_t max);
    static float get_value();
    static Vector2 get_insideUnitCircle();

private:
    static int32_t RandomRangeInt(int32_t min, int32_t max);
};

struct RangeInt
{
    MORLAT_MEMBERS(RangeInt);
    int32_t start;
    int32_t length;

    // Wraps as managed integers do.
    int32_t get_end() const noexcept { return int32_t(uint32_t(start) + uint32_t(length)); }
};
static_assert(sizeof(RangeInt) == 8);

} // namespace VemroEngine

MORLAT_VALUE_TYPE_WITH_MEMBERS(VemroEngine::RangeInt, "VemroEngine.dll", "VemroEngine", "RangeInt", true);
