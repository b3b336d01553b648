#pragma once
// The twin of a GPU data buffer in its least form: the native buffer's address, zero once the
// buffer is released. Materials and the random-write targets take it as an argument.
#include "Platform/morlat/Metadata.h"
#include "Platform/morlat/Object.h"

namespace VemroEngine
{

class ComputeBuffer final : public System::Object
{
    MORLAT_CLASS(ComputeBuffer, System::Object, "VemroEngine.dll", "VemroEngine", "ComputeBuffer")
    MORLAT_MEMBERS(ComputeBuffer);
    ComputeBuffer() = default;

    intptr_t m_Ptr; // 8 bytes
};

} // namespace VemroEngine
