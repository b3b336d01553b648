#include "ScriptApi/Random.h"

#include "Runtime/core/math/Vector2.h"
#include "ScriptApi/InternalCallFrame.h"
#include "ScriptApi/ValueTypes.h"

namespace VemroEngine
{
namespace
{
WrapperSlot<float (*)(float, float)>
    gRandomCallRange("VemroEngine.Random::Range(System.Single,System.Single)");
WrapperSlot<int32_t (*)(int32_t, int32_t)>
    gRandomCallRangeInt("VemroEngine.Random::RandomRangeInt(System.Int32,System.Int32)");
WrapperSlot<float (*)()> gRandomCallValue("VemroEngine.Random::get_value()");
WrapperSlot<void (*)(Vector2f*)>
    gRandomCallUnitCircle("VemroEngine.Random::GetRandomUnitCircle(VemroEngine.Vector2&)");
} // namespace

float Random::Range(float min, float max)
{
    return gRandomCallRange.Get()(min, max);
}
int32_t Random::Range(int32_t min, int32_t max)
{
    return RandomRangeInt(min, max);
}
int32_t Random::RandomRangeInt(int32_t min, int32_t max)
{
    return gRandomCallRangeInt.Get()(min, max);
}
float Random::get_value()
{
    return gRandomCallValue.Get()();
}
Vector2 Random::get_insideUnitCircle()
{
    Vector2f point(0.f, 0.f);
    gRandomCallUnitCircle.Get()(&point);
    return SameLayout<Vector2>(point);
}

} // namespace VemroEngine

MORLAT_DESCRIBE(VemroEngine::Random, r)
{
    r.method("Range", static_cast<float (*)(float, float)>(&Random::Range));
    r.method("Range", static_cast<int32_t (*)(int32_t, int32_t)>(&Random::Range));
    r.method("RandomRangeInt", &Random::RandomRangeInt);
    r.property("value", &Random::get_value);
    r.property("insideUnitCircle", &Random::get_insideUnitCircle);
}
MORLAT_DESCRIBE(VemroEngine::RangeInt, r)
{
    r.field("start", &RangeInt::start, morlat::kFieldPublic);
    r.field("length", &RangeInt::length, morlat::kFieldPublic);
    r.property("end", &RangeInt::get_end);
}
