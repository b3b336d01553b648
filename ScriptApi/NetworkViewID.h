#pragma once
// The legacy multiplayer identities scripts still carry: a player's index and the identifier of a
// networked view, which the engine formats and compares. Any thread that runs managed code.
#include <cstdint>

#include "Platform/morlat/Box.h"
#include "Platform/morlat/Metadata.h"
#include "Platform/morlat/String.h"

namespace VemroEngine
{

struct NetworkPlayer
{
    MORLAT_MEMBERS(NetworkPlayer);
    int32_t index;

    int32_t GetHashCode() const noexcept { return index; }
    // Only a boxed player with the same index: a boxed integer of that value is not one.
    bool Equals(morlat::Ref<System::Object> other) const noexcept;
    morlat::Ref<System::String> ToString() const;
};
static_assert(sizeof(NetworkPlayer) == 4);

// Crosses to native code by reference as three 32-bit words.
struct NetworkViewID
{
    MORLAT_MEMBERS(NetworkViewID);
    int32_t a; // 4 bytes
    int32_t b; // 4 bytes
    int32_t c; // 4 bytes

    int32_t GetHashCode() const noexcept { return a ^ b ^ c; }
    // The engine's comparison, this value first; false for anything but a boxed identifier.
    bool Equals(morlat::Ref<System::Object> other) const;
    morlat::Ref<System::String> ToString() const;

    static morlat::Ref<System::String> Internal_GetString(NetworkViewID value);
    static bool Internal_Compare(NetworkViewID lhs, NetworkViewID rhs);
};
static_assert(sizeof(NetworkViewID) == 12);

} // namespace VemroEngine

MORLAT_VALUE_TYPE_WITH_MEMBERS(VemroEngine::NetworkPlayer, "VemroEngine.dll", "VemroEngine", "NetworkPlayer",
                               true);
MORLAT_VALUE_TYPE_WITH_MEMBERS(VemroEngine::NetworkViewID, "VemroEngine.dll", "VemroEngine", "NetworkViewID",
                               true);
