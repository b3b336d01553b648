#pragma once
// System.GC: the calls managed code makes of the collector.
#include <cstdint>

#include "Platform/morlat/Ref.h"

namespace System
{

struct GC
{
    // A full collection; the generation is ignored (the collector has one).
    static void Collect();
    static void Collect(int32_t generation);
    // Withdraws the object's finalizer; an object without one is left as it is. Null raises
    // ArgumentNullException.
    static void SuppressFinalize(morlat::Ref<Object> obj);
    // Gives a finalizer back to an object whose class has one. Null raises ArgumentNullException.
    static void ReRegisterForFinalize(morlat::Ref<Object> obj);
    // Keeps the object reachable up to this call.
    static void KeepAlive(morlat::Ref<Object> obj);
    static void WaitForPendingFinalizers();
};

} // namespace System
