#pragma once
// Small identifiers that stay unique while in use: freed ones are handed out again first, so the
// values stay dense and fit the 24 bits that render nodes keep for them. Not thread-safe: each
// owner uses its generator from one thread.
#include <cstdint>

#include "Runtime/core/containers/dynamic_array.h"

class UniqueIDGenerator
{
public:
    explicit UniqueIDGenerator(MemLabelIdentifier label) noexcept : m_Free(label) {}

    // 1 to 0xFFFFFF; 0 when every value is taken (0 is never a valid identifier).
    uint32_t CreateID() noexcept;
    // Ignores 0 and values never created.
    void DestroyID(uint32_t id) noexcept;
    // Once no identifier is in use, starts again from 1 and gives the free list's memory back (a
    // generator that outlives the runtime's allocators must do so before they go).
    void ReleaseIfAllFree() noexcept;

private:
    dynamic_array<uint32_t> m_Free;
    uint32_t m_Next = 1;
};
