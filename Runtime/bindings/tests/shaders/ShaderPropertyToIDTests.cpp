#include <gtest/gtest.h>

#include "Platform/morlat/MorlatApi.h"
#include "Runtime/bindings/ShaderPropertyToID.h"
#include "Runtime/core/utilities/RuntimeInitializeAndCleanup.h"
#include "Runtime/shaders/ShaderPropertyName.h"

namespace
{
void StartShaderModuleOnce()
{
    static bool started = false;
    if (!started)
        ExecuteRuntimeInitializers();
    started = true;
}

// Runs first, while the shader module has not started: the name must not be queued for an
// identifier to be written into the call's own (long gone) frame at start-up.
TEST(ShaderPropertyToID, BeforeTheShaderModuleStartsEveryNameIsMinusOneAndNothingIsQueued)
{
    EXPECT_EQ(ShaderPropertyToID(morlat_string_new_wrapper("_EarlyBird")), -1);
    StartShaderModuleOnce();
    EXPECT_EQ(ShaderPropertyName::FindByHash(ShaderPropertyName::HashName("_EarlyBird")), -1)
        << "the early name was registered at start-up";
}

TEST(ShaderPropertyToID, NamesMapToStableIdentifiersAndNullToMinusOne)
{
    StartShaderModuleOnce();
    EXPECT_EQ(ShaderPropertyToID(nullptr), -1);

    const int32_t first = ShaderPropertyToID(morlat_string_new_wrapper("_PitchColor"));
    EXPECT_NE(first, -1);
    EXPECT_EQ(ShaderPropertyToID(morlat_string_new_wrapper("_PitchColor")), first);
    EXPECT_EQ(ShaderPropertyName::GetID("_PitchColor"), first) << "scripts and materials share one table";
    EXPECT_NE(ShaderPropertyToID(morlat_string_new_wrapper("_pitchColor")), first)
        << "names are case sensitive";

    struct Case
    {
        const char* name;
        int32_t id;
    };
    const Case cases[] = {
        {"", 0},
        {"<noninit>", -1},
        {"_GrabTexture", gGrabTextureName.index},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShaderPropertyToID(morlat_string_new_wrapper(c.name)), c.id) << c.name;
    // A non-ASCII name is registered under its UTF-8 bytes.
    EXPECT_STREQ(ShaderPropertyName::GetName(ShaderPropertyToID(morlat_string_new_wrapper("\xEA\xB3\xB5"))),
                 "\xEA\xB3\xB5");
}
} // namespace

int main(int argc, char** argv)
{
    if (morlat_init("Morlat Root Domain") == nullptr)
        return 1;
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    ExecuteRuntimeCleanups();
    return result;
}
