#pragma once
// The managed ray: an origin and a direction normalised on construction (a direction too short to
// normalise stays zero). The layout crosses to native code by reference.
#include <cstddef>

#include "ScriptApi/Vector.h"

namespace VemroEngine
{

struct Ray
{
    Vector3 m_Origin;    // 12 bytes
    Vector3 m_Direction; // 12 bytes

    Ray() = default;
    Ray(Vector3 origin, Vector3 direction) noexcept
        : m_Origin(origin), m_Direction(Vector3::Normalize(direction))
    {
    }

    Vector3 get_origin() const noexcept { return m_Origin; }
    Vector3 get_direction() const noexcept { return m_Direction; }
    Vector3 GetPoint(float distance) const noexcept { return m_Origin + m_Direction * distance; }
    morlat::Ref<System::String> ToString() const;
};

static_assert(sizeof(Ray) == 24 && offsetof(Ray, m_Direction) == 12);

} // namespace VemroEngine

MORLAT_VALUE_TYPE(VemroEngine::Ray, "VemroEngine.dll", "VemroEngine", "Ray", true);
