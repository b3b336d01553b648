#pragma once
// The base of managed handles to native data that is no engine object (an animation state of the
// legacy animation component). A handle is null when it holds no native address; two handles are
// equal when they hold the same one. Main thread, as the data they refer to.
#include <cstdint>

#include "Platform/morlat/Metadata.h"
#include "Platform/morlat/Object.h"

namespace VemroEngine
{

class TrackedReference : public System::Object
{
    MORLAT_CLASS(TrackedReference, System::Object, "VemroEngine.dll", "VemroEngine", "TrackedReference")
    MORLAT_MEMBERS(TrackedReference);

    // Two nulls, a null and a handle without an address, or two equal addresses.
    static bool op_Equality(morlat::Ref<TrackedReference> x, morlat::Ref<TrackedReference> y);
    static bool op_Inequality(morlat::Ref<TrackedReference> x, morlat::Ref<TrackedReference> y)
    {
        return !op_Equality(x, y);
    }
    // Live: not null and holding an address.
    static bool op_Implicit(morlat::Ref<TrackedReference> exists) { return !op_Equality(exists, nullptr); }
    bool Equals(morlat::Ref<System::Object> o) override;
    // The address's low 32 bits: a checked conversion would raise for most 64-bit addresses.
    int32_t GetHashCode() override { return int32_t(m_Ptr); }

    intptr_t m_Ptr; // 8 bytes: the native data, 0 for none

protected:
    TrackedReference() = default;
};

} // namespace VemroEngine
