#pragma once
// Every object an object depends on through its strong persistent pointers, found by walking the
// pointers with the remap transfer. Runs on the calling thread; it may load objects synchronously,
// so it must not run inside an object read on the same thread.
#include <cstdint>

#include "Runtime/serialize/PPtrRemapTransfer.h"
#include "Runtime/serialize/PersistentManager.h"

class Object;

class IDCollectorFunctor : public GenerateIDFunctor
{
public:
    explicit IDCollectorFunctor(InstanceIDSet& collected) noexcept : m_Collected(collected) {}
    ~IDCollectorFunctor() override {}
    IDCollectorFunctor(const IDCollectorFunctor&) = delete;
    IDCollectorFunctor& operator=(const IDCollectorFunctor&) = delete;

    // Follows the pointer when it is a strong one; returns the identifier unchanged.
    int32_t RemapInstanceID(int32_t instanceID, uint32_t metaFlags) noexcept override;

private:
    InstanceIDSet& m_Collected;
};

// Adds the root and everything reachable from it through strong pointers; the set is not cleared.
void CollectReferencedObjects(Object* root, InstanceIDSet& collected) noexcept;
