#pragma once
// The control block behind the engine's weak pointers: the target and every weak pointer hold a
// reference; the target clears itself out of the block when it dies, so weak pointers see null.
#include "Runtime/core/utilities/ThreadSharedObject.h"

class WeakPtrSharedData : public ThreadSharedObject
{
public:
    explicit WeakPtrSharedData(MemLabelIdentifier label) noexcept : ThreadSharedObject(label) {}

    // Forgets the target; each kind of weak pointer knows its own target.
    virtual void ClearTarget() noexcept = 0;

protected:
    ~WeakPtrSharedData() noexcept override {}
};
