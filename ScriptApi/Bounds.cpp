#include "ScriptApi/Bounds.h"

#include "Platform/morlat/corlib/Format.h"

namespace VemroEngine
{

morlat::Ref<System::String> Bounds::ToString() const
{
    return System::Format(MORLAT_LITERAL(u"Center: {0}, Extents: {1}"), m_Center.ToString(),
                          m_Extents.ToString());
}
bool Bounds::Equals(morlat::Ref<System::Object> other) const
{
    return EqualsBoxedValue(*this, other);
}

} // namespace VemroEngine

MORLAT_DESCRIBE(VemroEngine::Bounds, r)
{
    r.method("get_center", &Bounds::get_center);
    r.method("set_center", &Bounds::set_center);
    r.method("get_extents", &Bounds::get_extents);
    r.method("set_extents", &Bounds::set_extents);
    r.method("get_size", &Bounds::get_size);
    r.method("set_size", &Bounds::set_size);
    r.method("get_min", &Bounds::get_min);
    r.method("set_min", &Bounds::set_min);
    r.method("get_max", &Bounds::get_max);
    r.method("set_max", &Bounds::set_max);
    r.method("SetMinMax", &Bounds::SetMinMax);
    r.method("Encapsulate", static_cast<void (Bounds::*)(Vector3) noexcept>(&Bounds::Encapsulate));
    r.method("Encapsulate", static_cast<void (Bounds::*)(Bounds) noexcept>(&Bounds::Encapsulate));
    r.method("Equals", static_cast<bool (Bounds::*)(morlat::Ref<System::Object>) const>(&Bounds::Equals));
    r.method("GetHashCode", &Bounds::GetHashCode);
    r.method("ToString", &Bounds::ToString);
}
