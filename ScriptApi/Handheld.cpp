#include "ScriptApi/Handheld.h"

#include "ScriptApi/InternalCallFrame.h"

namespace VemroEngine
{
namespace
{
WrapperSlot<void (*)()> gHandheldCallVibrate("VemroEngine.Handheld::Vibrate()");
} // namespace

void Handheld::Vibrate()
{
    gHandheldCallVibrate.Get()();
}

} // namespace VemroEngine

MORLAT_DESCRIBE(VemroEngine::Handheld, r)
{
    r.method("Vibrate", &Handheld::Vibrate);
}
