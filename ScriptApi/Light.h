#pragma once
// A light component as scripts see it: four forwarding members. Main thread.
#include "Platform/morlat/Metadata.h"
#include "ScriptApi/Color.h"
#include "ScriptApi/Object.h"

namespace VemroEngine
{

class Light final : public Behaviour
{
    MORLAT_CLASS(Light, Behaviour, "VemroEngine.dll", "VemroEngine", "Light")
    MORLAT_MEMBERS(Light);
    Light() = default;

    Color get_color();
    void set_color(Color value);
    void set_intensity(float value);
    void set_shadowStrength(float value);
};

} // namespace VemroEngine
