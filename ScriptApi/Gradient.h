#pragma once
// The managed owner of a native colour gradient: its constructor has the native side create the
// gradient and its finalizer frees it. What the gradient holds is native. Main thread; the
// finalizer runs on the runtime's finalizer thread.
#include <cstdint>

#include "Platform/morlat/Metadata.h"
#include "Platform/morlat/Object.h"

namespace VemroEngine
{

class Gradient final : public System::Object
{
    MORLAT_CLASS(Gradient, System::Object, "VemroEngine.dll", "VemroEngine", "Gradient")
    MORLAT_MEMBERS(Gradient);
    Gradient();

    // Frees the native gradient; the base finalizer runs in any case and an exception still goes
    // on.
    void Finalize() override;

    // Only this pointer crosses when a gradient is passed by value.
    intptr_t m_Ptr; // 8 bytes: the native gradient, set by the native side

private:
    void Init();
    void Cleanup();
};

} // namespace VemroEngine
