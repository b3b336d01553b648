#include <gmock/gmock.h>

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/camera/BaseRenderer.h"
#include "Runtime/lighting/RendererLightingState.h"
#include "Runtime/lighting/tests/LightingTestSupport.h"
#include "Runtime/shaders/ShaderKeywordSet.h"
#include "Runtime/shaders/ShaderKeywords.h"
#include "TestSupport/LogCapture.h"

using testing::HasSubstr;

namespace
{
class DrawStateFixture : public LightingFixture
{
protected:
    bool Keyword(const char* name) const { return m_Keywords.IsEnabled(ShaderKeyword::Create(name)); }
    void Enable(const char* name) { m_Keywords.Enable(ShaderKeyword::Create(name)); }
    Vector4f Vector(const char* name) const
    {
        int index = -1;
        EXPECT_TRUE(FindBuiltinVectorParam(name, &index));
        return m_Builtins.GetVector(index);
    }
    TexEnvValue Texture(const char* name) const
    {
        int index = -1;
        EXPECT_TRUE(FindBuiltinTexEnvParam(name, &index));
        return m_Builtins.GetTexEnv(index);
    }

    BuiltinShaderParamValues m_Builtins;
    ShaderKeywordSet m_Keywords;
    LightingDrawState m_Draw{m_Builtins, m_Keywords};
};
} // namespace

TEST(TextureProperty, AssignReportsDimensionsTheSlotDoesNotTake)
{
    LogCapture log;
    TexEnvValue slot;
    slot.valueA = kTexDim2D;
    AssignTextureProperty(slot, TextureID(12), kTexDimCUBE, 5, "_Cookie");
    EXPECT_THAT(log.Take(), HasSubstr("Error assigning cubemap texture to 2D texture property '_Cookie': "
                                      "Dimensions must match"));
    EXPECT_EQ(slot.textureID, TextureID(12)) << "assigned all the same";
    EXPECT_EQ(slot.dimension, kTexDimCUBE);
    EXPECT_EQ(slot.valueB, 5);

    AssignTextureProperty(slot, TextureID(), kTexDimNone, 0, "_Cookie");
    AssignTextureProperty(slot, TextureID(3), kTexDim2D, 0, "_Cookie");
    slot.valueA = kTexDimAny;
    AssignTextureProperty(slot, TextureID(4), kTexDim3D, 0, "_Cookie");
    EXPECT_EQ(log.Take(), "");
}

TEST_F(DrawStateFixture, OcclusionMaskFollowsTheLightsBakingOutput)
{
    struct Case
    {
        const char* what;
        int32_t channel;
        uint32_t mask;
        bool shadowMaskMode;
        Vector4f selector;
        bool shadowMask, mixing;
    } cases[] = {
        {"channel 2 with the shadow-mask bit", 2, 0x8 | 0x4, true, Vector4f(0, 0, 1, 0), true, true},
        {"shadow-mask bit without the mode", 0, 0x8 | 0x4, false, Vector4f(1, 0, 0, 0), true, false},
        {"realtime light", -1, 0x1, true, Vector4f(1, 0, 0, 0), false, false},
        {"mixed light", 3, 0x4, false, Vector4f(1, 0, 0, 0), false, true},
        // A channel from a file beyond the four lanes selects nothing of its own.
        {"channel 7 from a file", 7, 0x8 | 0x4, true, Vector4f(9, 9, 9, 9), true, true},
        {"channel -5 from a file", -5, 0x8 | 0x4, true, Vector4f(9, 9, 9, 9), true, true},
    };
    for (const Case& c : cases)
    {
        Light& light = MakeLight(c.what);
        light.GetLightData().m_OcclusionMaskChannel = c.channel;
        light.GetLightData().m_LightmappingMask = c.mask;
        int index = -1;
        ASSERT_TRUE(FindBuiltinVectorParam("vemro_OcclusionMaskSelector", &index));
        m_Builtins.SetVector(index, Vector4f(9, 9, 9, 9));
        SetupOcclusionMaskState(c.shadowMaskMode, light.GetLightData(), m_Draw);
        EXPECT_EQ(Vector("vemro_OcclusionMaskSelector"), c.selector) << c.what;
        EXPECT_EQ(Keyword("SHADOWS_SHADOWMASK"), c.shadowMask) << c.what;
        EXPECT_EQ(Keyword("LIGHTMAP_SHADOW_MIXING"), c.mixing) << c.what;
    }
}

TEST_F(DrawStateFixture, LightmapsAndShadowMaskTextures)
{
    const LightmapEntry entries[] = {{TextureID(10), TextureID(11), TextureID(12)}};
    const DynamicLightmapEntry dynamicEntries[] = {{TextureID(20), TextureID(21)}};
    LightmapTables tables;
    tables.staticEntries = entries;
    tables.staticCount = 1;
    tables.dynamicEntries = dynamicEntries;
    tables.dynamicCount = 1;
    tables.directional = 1;

    for (const char* keyword : {"LIGHTMAP_ON", "DYNAMICLIGHTMAP_ON", "DIRLIGHTMAP_COMBINED"})
        Enable(keyword);
    SetupLightmapState(tables, 0xFFFE, 0xFFFF, m_Draw);
    EXPECT_FALSE(Keyword("LIGHTMAP_ON"));
    EXPECT_FALSE(Keyword("DYNAMICLIGHTMAP_ON"));
    EXPECT_FALSE(Keyword("DIRLIGHTMAP_COMBINED"));

    SetupLightmapState(tables, 0, 0, m_Draw);
    EXPECT_TRUE(Keyword("LIGHTMAP_ON"));
    EXPECT_TRUE(Keyword("DYNAMICLIGHTMAP_ON"));
    EXPECT_TRUE(Keyword("DIRLIGHTMAP_COMBINED"));
    EXPECT_EQ(Texture("vemro_Lightmap").textureID, TextureID(10));
    EXPECT_EQ(Texture("vemro_Lightmap").dimension, kTexDim2D);
    EXPECT_EQ(Texture("vemro_LightmapInd").textureID, TextureID(11));
    EXPECT_EQ(Texture("vemro_DynamicDirectionality").textureID, TextureID(21));

    // An index past the table reads an empty entry.
    SetupLightmapState(tables, 5, 0xFFFF, m_Draw);
    EXPECT_TRUE(Keyword("LIGHTMAP_ON"));
    EXPECT_EQ(Texture("vemro_Lightmap").textureID, TextureID());

    Light& light = MakeLight("shadow mask");
    light.GetLightData().m_LightmappingMask = 0x8 | 0x4;
    SetupLightShadowMaskForDraw(true, light.GetLightData(), tables, 0, m_Draw);
    EXPECT_EQ(Texture("vemro_ShadowMask").textureID, TextureID(12));
    EXPECT_TRUE(Keyword("SHADOWS_SHADOWMASK"));
    light.GetLightData().m_LightmappingMask = 0x4;
    SetupLightShadowMaskForDraw(true, light.GetLightData(), tables, 0, m_Draw);
    EXPECT_EQ(Texture("vemro_ShadowMask").textureID, TextureID()) << "the white texture, not built: 0";
    EXPECT_FALSE(Keyword("SHADOWS_SHADOWMASK"));
}

TEST(RendererLightProbes, UsedOnlyWithoutLightmaps)
{
    struct Case
    {
        uint16_t lightmap, dynamicLightmap;
        uint32_t flags;
        bool probes, volumes, expected;
    } cases[] = {
        {0xFFFF, 0xFFFF, 1u << kRendererFlagLightProbeShift, true, false, true},
        {0xFFFF, 0xFFFF, 1u << kRendererFlagLightProbeShift, false, false, false},
        {0, 0xFFFF, 1u << kRendererFlagLightProbeShift, true, true, false},
        {0xFFFE, 3, 1u << kRendererFlagLightProbeShift, true, true, false},
        {0xFFFF, 0xFFFE, 0, true, true, false},
        {0xFFFF, 0xFFFF, kRendererFlagNoLightProbeInterpolation, false, true, true},
    };
    for (const Case& c : cases)
    {
        RendererData data(RendererType(0));
        data.lightmapIndex = c.lightmap;
        data.lightmapIndexDynamic = c.dynamicLightmap;
        data.flags = c.flags;
        EXPECT_EQ(RendererUsesLightProbes(data, c.probes, c.volumes), c.expected)
            << c.lightmap << " " << c.dynamicLightmap << " " << c.flags;
    }
}
