#pragma once
// The unused-asset collection: a mark-and-sweep pass over every loaded object. Components of game
// objects in the world, the global managers, what bundle loads hold, what the root list marks and
// assets that must never be unloaded (hide flag 32) are the roots; everything reachable from them
// through the persistent pointers objects serialize is kept, and every other asset is destroyed.
// Asset bundles are never candidates, and bundles, preload data, the resource list, the tag manager,
// textures and meshes are kept without following their pointers, so objects only they reach go.
//
// Main thread only, while the preload thread is parked behind the unload operation.
#include <atomic>
#include <cstdint>

#include <sparsehash/dense_hash_map>

#include "Platform/morlat/MorlatApi.h"
#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/objects/HashInteger32.h"

class Object;

struct GarbageCollectorState
{
    struct Candidate
    {
        Object* object; // 8 bytes
        uint32_t bits;  // 4 bytes: runtime type index (29 bits), marked, persistent, do-not-unload
    };
    enum : uint32_t
    {
        kTypeIndexMask = (1u << 29) - 1,
        kMarked = 1u << 29,
        kPersistent = 1u << 30,
        kDontUnload = 1u << 31,
    };
    static_assert(sizeof(Candidate) == 16, "object pointer, packed word, padding");

    GarbageCollectorState() noexcept;

    dynamic_array<Candidate> candidates;
    google::dense_hash_map<int32_t, uint32_t, HashInteger32Functor> mapping; // identifier -> candidate
    dynamic_array<uint32_t> pending;
    std::atomic<size_t> pendingCount{0};
    dynamic_array<uint32_t> stack;
    bool managed = false;
    // The managed runtime's liveness walk while the pass marks in managed mode, else null.
    MorlatLivenessState* liveness = nullptr;
};

// Marks the candidate with this identifier and queues it to have its pointers followed; nothing for
// 0, for an object that is no candidate, or for one already marked.
void MarkInstanceID(int32_t instanceID, GarbageCollectorState& state) noexcept;

// The whole pass; prints what it unloaded and how long each phase took.
void CollectUnusedAssets(bool managed) noexcept;
