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
