#include "ScriptApi/TrackedReference.h"

namespace VemroEngine
{

bool TrackedReference::op_Equality(morlat::Ref<TrackedReference> x, morlat::Ref<TrackedReference> y)
{
    if (x.IsNull() && y.IsNull())
        return true;
    if (x.IsNull())
        return y->m_Ptr == 0;
    if (y.IsNull())
        return x->m_Ptr == 0;
    return x->m_Ptr == y->m_Ptr;
}

bool TrackedReference::Equals(morlat::Ref<System::Object> o)
{
    return op_Equality(morlat::As<TrackedReference>(o), morlat::Ref<TrackedReference>(this));
}

} // namespace VemroEngine

MORLAT_DESCRIBE(VemroEngine::TrackedReference, r)
{
    r.field("m_Ptr", &TrackedReference::m_Ptr);
    r.method("op_Equality", &TrackedReference::op_Equality);
    r.method("op_Inequality", &TrackedReference::op_Inequality);
    r.method("op_Implicit", &TrackedReference::op_Implicit);
}
