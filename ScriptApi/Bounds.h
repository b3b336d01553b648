#pragma once
// The managed axis-aligned box: a center and half its size. Every change of a corner goes through
// SetMinMax, which recomputes both fields from the two corners and reorders nothing, so a box
// whose min passes its max keeps a negative extent there. Native code reads it by layout. Any
// thread.
#include <cstddef>
#include <cstdint>

#include "ScriptApi/Vector.h"

namespace VemroEngine
{

struct Bounds
{
    MORLAT_MEMBERS(Bounds);
    Vector3 m_Center;  // 12 bytes
    Vector3 m_Extents; // 12 bytes, half the size

    Bounds() = default;
    Bounds(Vector3 center, Vector3 size) noexcept : m_Center(center), m_Extents(size * 0.5f) {}

    Vector3 get_center() const noexcept { return m_Center; }
    void set_center(Vector3 value) noexcept { m_Center = value; }
    Vector3 get_extents() const noexcept { return m_Extents; }
    void set_extents(Vector3 value) noexcept { m_Extents = value; }
    Vector3 get_size() const noexcept { return m_Extents * 2.0f; }
    void set_size(Vector3 value) noexcept { m_Extents = value * 0.5f; }
    Vector3 get_min() const noexcept { return m_Center - m_Extents; }
    Vector3 get_max() const noexcept { return m_Center + m_Extents; }
    void set_min(Vector3 value) noexcept { SetMinMax(value, get_max()); }
    void set_max(Vector3 value) noexcept { SetMinMax(get_min(), value); }
    void SetMinMax(Vector3 min, Vector3 max) noexcept
    {
        m_Extents = (max - min) * 0.5f;
        m_Center = min + m_Extents;
    }
    void Encapsulate(Vector3 point) noexcept
    {
        SetMinMax(Vector3::Min(get_min(), point), Vector3::Max(get_max(), point));
    }
    void Encapsulate(Bounds bounds) noexcept
    {
        Encapsulate(bounds.m_Center - bounds.m_Extents);
        Encapsulate(bounds.m_Center + bounds.m_Extents);
    }

    morlat::Ref<System::String> ToString() const;
    int32_t GetHashCode() const noexcept { return m_Center.GetHashCode() ^ (m_Extents.GetHashCode() << 2); }
    bool Equals(morlat::Ref<System::Object> other) const;
    bool Equals(const Bounds& other) const noexcept
    {
        return m_Center.Equals(other.m_Center) && m_Extents.Equals(other.m_Extents);
    }
};

// Approximate, as vectors compare.
inline bool operator==(const Bounds& l, const Bounds& r) noexcept
{
    return l.m_Center == r.m_Center && l.m_Extents == r.m_Extents;
}
inline bool operator!=(const Bounds& l, const Bounds& r) noexcept
{
    return !(l == r);
}

static_assert(sizeof(Bounds) == 24 && offsetof(Bounds, m_Extents) == 12);

} // namespace VemroEngine

MORLAT_VALUE_TYPE_WITH_MEMBERS(VemroEngine::Bounds, "VemroEngine.dll", "VemroEngine", "Bounds", true);
