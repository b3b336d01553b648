#include <gtest/gtest.h>

#include <string>

#include "Platform/morlat/InternalCall.h"
#include "Platform/morlat/MorlatApi.h"
#include "Runtime/Mono/ScriptingRuntime.h"

namespace
{

std::string gDomainEvents;

void SetupA()
{
    gDomainEvents += "setup A;";
}
void SetupLate()
{
    gDomainEvents += "setup late;";
}
void SetupB()
{
    gDomainEvents += "setup B;";
    // Registered while the list runs: called in the same pass.
    RegisterScriptingDomainCallbacks(&SetupLate, nullptr);
}
void TeardownA()
{
    gDomainEvents += "teardown A;";
}

TEST(ScriptingRuntime, StartsWithEveryInternalCallRegisteredAndStopsAgain)
{
    const char* argv[] = {""};
    ASSERT_TRUE(InitializeScriptingRuntime("Data/Managed", 1, argv));
    EXPECT_NE(morlat_domain_get(), nullptr);
    EXPECT_STREQ(morlat_domain_get_friendly_name(morlat_domain_get()), "Morlat Root Domain");
    EXPECT_STREQ(morlat_get_data_dir(), "Data/Managed");
    EXPECT_STREQ(morlat_get_config_dir(), "Data/Managed");
    EXPECT_NE(morlat_codegen_resolve_icall("VemroEngine.Debug::get_isDebugBuild()"), nullptr);

    // A domain set up and torn down twice runs both lists each time, in registration order.
    RegisterScriptingDomainCallbacks(&SetupA, &TeardownA);
    RegisterScriptingDomainCallbacks(&SetupA, &TeardownA); // already there
    RegisterScriptingDomainCallbacks(&SetupB, nullptr);
    for (int cycle = 0; cycle < 2; ++cycle)
    {
        gDomainEvents.clear();
        GetScriptingDomainSetupCallbacks().Invoke();
        GetScriptingDomainTeardownCallbacks().Invoke();
        EXPECT_EQ(gDomainEvents, "setup A;setup B;setup late;teardown A;") << cycle;
    }
    EXPECT_EQ(GetScriptingDomainSetupCallbacks().GetNumRegistered(), 3u);

    CleanupScriptingRuntime();
    EXPECT_EQ(morlat_domain_get(), nullptr);
}

} // namespace
