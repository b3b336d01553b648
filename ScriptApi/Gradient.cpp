#include "ScriptApi/Gradient.h"

#include "ScriptApi/InternalCallFrame.h"

namespace VemroEngine
{
namespace
{
WrapperSlot<void (*)(System::Object*)> gGradientCallInit("VemroEngine.Gradient::Init()");
WrapperSlot<void (*)(System::Object*)> gGradientCallCleanup("VemroEngine.Gradient::Cleanup()");
} // namespace

Gradient::Gradient()
{
    Init();
}

void Gradient::Init()
{
    gGradientCallInit.Get()(this);
}

void Gradient::Cleanup()
{
    gGradientCallCleanup.Get()(this);
}

void Gradient::Finalize()
{
    try
    {
        Cleanup();
    }
    catch (...)
    {
        System::Object::Finalize();
        throw;
    }
    System::Object::Finalize();
}

} // namespace VemroEngine

MORLAT_DESCRIBE(VemroEngine::Gradient, r)
{
    r.field("m_Ptr", &Gradient::m_Ptr);
    r.method("Init", &Gradient::Init);
    r.method("Cleanup", &Gradient::Cleanup);
}
