#pragma once
// Versioned handles of the playable graph. Graphs, playables and outputs are reached from outside
// (managed code above all) only through a handle: a node pointer and the node's version when the
// handle was taken. A node outlives what it points at and its version goes up each time it is
// released, so a handle kept past its target's death (or the node's reuse) reads as invalid instead
// of reaching freed memory.
//
// Checks read the version without a lock; nodes are never freed while the graph manager lives, so a
// stale handle still reads a node. Any thread.
#include <cstddef>
#include <cstdint>

struct HandleNode
{
    HandleNode* m_Next; // the free pool's link
    int32_t m_Version;  // only grows
    void* m_Target;     // the graph, playable or output; null once it is gone
};

// Crosses to managed code by reference as `PlayableHandle`: the node pointer, then the version.
struct PlayableHandle
{
    HandleNode* m_Handle;
    int32_t m_Version;
};
static_assert(offsetof(PlayableHandle, m_Version) == sizeof(void*), "managed layout: pointer, then version");

// A node and a version equal to the node's.
bool PlayableHandleIsValid(const PlayableHandle& handle) noexcept;
