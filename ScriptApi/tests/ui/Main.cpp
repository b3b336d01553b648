// The managed API's canvas, font, light and text classes over recording stand-ins of their
// internal calls, registered before any wrapper resolves: what the managed side decides shows in
// what the stand-ins receive.
#include <gtest/gtest.h>

#include "Platform/morlat/MorlatApi.h"
#include "ScriptApi/EngineServices.h"
#include "ScriptApi/tests/ui/UiStandIns.h"

int main(int argc, char** argv)
{
    if (morlat_init("Morlat Root Domain") == nullptr)
        return 1;
    VemroEngine::RegisterScriptApiClasses();
    UiStandIns::Register();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
