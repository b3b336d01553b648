#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/core/utilities/Crc32.h"
#include "Runtime/shaders/ShaderPropertyName.h"

namespace
{
TEST(ShaderPropertyNames, EmptyNameIsZeroAndStaticNamesFollowInRegistrationOrder)
{
    EXPECT_EQ(ShaderPropertyName::GetID(""), 0);
    EXPECT_EQ(gGrabTextureName.index, 1) << "queued before start-up, numbered right after the empty name";
    const ShaderPropertyName* inOrder[] = {&gGrabTextureName,
                                           &gStereoGlobalsName,
                                           &gStereoGlobalsLeftRightName,
                                           &gStereoEyeIndexName,
                                           &gEyeIndexLeftName,
                                           &gEyeIndexRightName,
                                           &gStereoEyeIndicesName,
                                           &gStereoEyeIndicesLeftRightName,
                                           &gDrawCallInfoName};
    for (size_t i = 1; i < sizeof(inOrder) / sizeof(inOrder[0]); ++i)
        EXPECT_EQ(inOrder[i]->index, inOrder[i - 1]->index + 1);
    EXPECT_STREQ(ShaderPropertyName::GetName(gGrabTextureName.index), "_GrabTexture");
    EXPECT_STREQ(ShaderPropertyName::GetName(gDrawCallInfoName.index), "VemroDrawCallInfo");
}

TEST(ShaderPropertyNames, NamesRoundTripAndUnknownIdentifiersReadAsNonInit)
{
    int timeIndex = -1;
    ASSERT_TRUE(FindBuiltinVectorParam("_Time", &timeIndex));
    EXPECT_EQ(ShaderPropertyName::GetID("_Time"), int32_t(0x40000000 + timeIndex));
    EXPECT_EQ(ShaderPropertyName::GetID("_Time"), int32_t(0x40000000 + timeIndex))
        << "second time from the map";
    EXPECT_STREQ(ShaderPropertyName::GetName(0x40000000 + timeIndex), "_Time");

    struct Case
    {
        int32_t id;
        const char* name;
    };
    const Case cases[] = {
        {-1, "<noninit>"},
        {int32_t(0x40000000u + 114), "<noninit>"},
        {int32_t(0x80000000u + 19), "<noninit>"},
        {int32_t(0xC0000000u + 23), "<noninit>"},
        {0x3ffffff0, "<noninit>"},
        {0, ""},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(ShaderPropertyName::GetName(c.id), c.name) << std::hex << c.id;

    EXPECT_EQ(ShaderPropertyName::GetID("<noninit>"), -1);
    EXPECT_EQ(ShaderPropertyName::GetID(nullptr), -1);
    const int32_t lower = ShaderPropertyName::GetID("_caseName");
    const int32_t upper = ShaderPropertyName::GetID("_CaseName");
    EXPECT_NE(lower, upper) << "names are case-sensitive";
    EXPECT_EQ(upper, lower + 1) << "registered names are dense";
    EXPECT_STREQ(ShaderPropertyName::GetName(upper), "_CaseName");
}

TEST(ShaderPropertyNames, HashIsLow28BitsOfCrc32AndFindsTheName)
{
    const char name[] = "_HashedProperty";
    const uint32_t crc = Crc32End(Crc32Update(Crc32Begin(), name, std::strlen(name)));
    EXPECT_EQ(ShaderPropertyName::HashName(name), crc & 0x0fffffffu);
    // CRC-32 of "123456789" is 0xCBF43926.
    EXPECT_EQ(ShaderPropertyName::HashName("123456789"), 0x0BF43926u);
    const int32_t id = ShaderPropertyName::GetID(name);
    EXPECT_EQ(ShaderPropertyName::FindByHash(ShaderPropertyName::HashName(name)), id);
    EXPECT_EQ(ShaderPropertyName::FindByHash(ShaderPropertyName::HashName("_NeverRegisteredName")), -1);
}

} // namespace
