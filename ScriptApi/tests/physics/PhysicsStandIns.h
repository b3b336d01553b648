#pragma once
// Stand-ins for the native physics calls and the few component calls hit records read: each
// records its arguments as one text line; answers are set by the test.
#include <string>
#include <vector>

#include "Platform/morlat/Object.h"

namespace PhysicsStandIn
{

struct State
{
    std::vector<std::string> calls;
    bool queriesHitTriggers = false;
    System::Object* attachedRigidbody = nullptr; // Collider.attachedRigidbody
    System::Object* transform = nullptr;         // Component.transform of anything
};

State& Recorded();
void Reset();
void RegisterAll();

} // namespace PhysicsStandIn
