// Physics queries run against stand-ins of the native physics calls, which record what the
// managed side passes; the engine registers no physics module yet.
#include <gtest/gtest.h>

#include "Platform/morlat/MorlatApi.h"
#include "ScriptApi/EngineServices.h"
#include "ScriptApi/tests/physics/PhysicsStandIns.h"

int main(int argc, char** argv)
{
    if (morlat_init("Morlat Root Domain") == nullptr)
        return 1;
    VemroEngine::RegisterScriptApiClasses();
    PhysicsStandIn::RegisterAll();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
