#pragma once
// Entry points the runtime's own files share; not for users of the runtime.
#include <cstddef>

#include "Platform/morlat/Class.h"

namespace morlat
{

// Arranges for the object's Finalize to run on the "Finalizer" thread once it is unreachable.
void RegisterFinalizer(void* object) noexcept;

// Whether `address` lies in the collector's heap; the start of the block holding it.
void* HeapBlockBase(const void* address) noexcept;

// The processors this process may run on (at least 1).
unsigned UsableProcessorCount() noexcept;

// Made at start-up so running out of memory can still be raised.
void CreatePreallocatedExceptions() noexcept;

// Registers the core library's classes, so lookups by name find them before first use.
void RegisterCoreClasses() noexcept;

} // namespace morlat
