#include "ScriptApi/CullingGroup.h"

#include <cstring>

#include "ScriptApi/InternalCallFrame.h"

namespace VemroEngine
{
namespace
{
WrapperSlot<void (*)(System::Object*)>
    gCullingGroupCallFinalizerFailure("VemroEngine.CullingGroup::FinalizerFailure()");
WrapperSlot<void (*)(System::Object*)> gCullingGroupCallDispose("VemroEngine.CullingGroup::Dispose()");
} // namespace

void CullingGroup::Dispose()
{
    gCullingGroupCallDispose.Get()(this);
}

void CullingGroup::FinalizerFailure()
{
    gCullingGroupCallFinalizerFailure.Get()(this);
}

void CullingGroup::Finalize()
{
    try
    {
        if (m_Ptr != 0)
            FinalizerFailure();
    }
    catch (...)
    {
        System::Object::Finalize();
        throw;
    }
    System::Object::Finalize();
}

void CullingGroup::SendEvents(morlat::Ref<CullingGroup> cullingGroup, intptr_t eventsPtr, int32_t count)
{
    morlat::Ref<StateChanged> handler = cullingGroup->m_OnStateChanged;
    if (handler.IsNull())
        return;
    const unsigned char* events = reinterpret_cast<const unsigned char*>(eventsPtr);
    for (int32_t i = 0; i < count; ++i)
    {
        CullingGroupEvent sphere;
        std::memcpy(&sphere, events + size_t(i) * sizeof(CullingGroupEvent), sizeof(sphere));
        handler->Invoke(sphere);
    }
}

} // namespace VemroEngine

MORLAT_DESCRIBE(VemroEngine::CullingGroup, r)
{
    r.field("m_Ptr", &CullingGroup::m_Ptr);
    r.field("m_OnStateChanged", &CullingGroup::m_OnStateChanged);
    r.method("Dispose", &CullingGroup::Dispose);
    r.method("FinalizerFailure", &CullingGroup::FinalizerFailure);
    r.method("SendEvents", &CullingGroup::SendEvents);
}
