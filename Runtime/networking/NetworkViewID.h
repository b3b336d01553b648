#pragma once
// The network identity of a game object in the legacy multiplayer game: a scene identifier, saved
// with a view in a scene and numbered per level, or an identifier allocated at run time. Two
// identifiers are the same when all three fields are. Plain value; any thread.
#include <cstdint>

#include "Runtime/core/strings/String.h"

struct NetworkViewID
{
    enum : uint32_t
    {
        kAllocatedID = 0,
        kSceneID = 1,
    };

    uint32_t m_LevelPrefix; // 0 for allocated identifiers
    uint32_t m_ID;          // 0 with type 0: no identifier yet
    uint32_t m_Type;        // kSceneID, or any other value for an allocated identifier
};
static_assert(sizeof(NetworkViewID) == 12, "crosses to managed code as three 32-bit fields");

// "SceneID: <id> Level Prefix: <prefix>" for a scene identifier, "AllocatedID: <id>" otherwise.
core::string NetworkViewIDToString(const NetworkViewID& id);
bool NetworkViewIDEquals(const NetworkViewID& a, const NetworkViewID& b) noexcept;
