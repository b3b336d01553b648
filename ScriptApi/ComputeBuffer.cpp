#include "ScriptApi/ComputeBuffer.h"

MORLAT_DESCRIBE(VemroEngine::ComputeBuffer, r)
{
    r.field("m_Ptr", &ComputeBuffer::m_Ptr);
}
