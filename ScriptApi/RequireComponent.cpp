#include "ScriptApi/RequireComponent.h"

MORLAT_DESCRIBE(VemroEngine::RequireComponent, r)
{
    r.field("m_RequiredType", &RequireComponent::m_RequiredType);
    r.field("m_RequiredType2", &RequireComponent::m_RequiredType2);
    r.field("m_RequiredType3", &RequireComponent::m_RequiredType3);
}
MORLAT_DESCRIBE(VemroEngine::RangeAttribute, r)
{
    r.field("min", &RangeAttribute::min, morlat::kFieldPublic);
    r.field("max", &RangeAttribute::max, morlat::kFieldPublic);
}
