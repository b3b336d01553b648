#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/tests/GfxDeviceTestSupport.h"
#include "Runtime/shaders/ShaderPropertyName.h"

namespace
{
TEST(BuiltinShaderParamNames, ResolveNamesAliasesAndArraysToTheirTableIndex)
{
    enum Table
    {
        kVector,
        kMatrix,
        kTexEnv,
        kProgram
    };
    struct Case
    {
        Table table;
        const char* name;
        bool found;
        int index;
        int arraySize; // vector and matrix tables; 0 when not checked
    };
    const Case cases[] = {
        {kVector, "vemro_LightColor", true, 0, 8},
        {kVector, "vemro_LightColor3", true, 3, 1},
        {kVector, "vemro_CameraWorldClipPlanes", true, 87, 6},
        {kVector, "glstate_light2_position", true, 10, 1},
        {kVector, "vemro LightIndicesOffsetAndCount", true, 113, 1},
        {kVector, "vemro_LightIndicesOffsetAndCount", false, 0, 0},
        {kVector, "_Object2World", false, 0, 0},
        {kMatrix, "_World2Shadow", true, 6, 4},
        {kMatrix, "vemro_World2Shadow0", true, 6, 4},
        {kMatrix, "vemro_WorldToShadow", true, 6, 4},
        {kMatrix, "_LightMatrix0", true, 15, 1},
        {kMatrix, "glstate_matrix_projection", true, 0, 1},
        {kMatrix, "_Object2World", false, 0, 0},
        {kTexEnv, "greyscaleRamp", true, 6, 0},
        {kTexEnv, "vemro_ProbeVolumeSH", true, 22, 0},
        {kProgram, "_Object2World", true, 0, 0},
        {kProgram, "vemro_MatrixVP", true, 5, 0},
        {kProgram, "vemro_WorldToShadow", false, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        int index = -7;
        bool found = false;
        switch (c.table)
        {
        case kVector:
            found = FindBuiltinVectorParam(c.name, &index);
            break;
        case kMatrix:
            found = FindBuiltinMatrixParam(c.name, &index);
            break;
        case kTexEnv:
            found = FindBuiltinTexEnvParam(c.name, &index);
            break;
        case kProgram:
            found = FindBuiltinProgramMatrixParam(c.name, &index);
            break;
        }
        EXPECT_EQ(found, c.found);
        EXPECT_EQ(index, c.found ? c.index : -7) << "a miss leaves the index untouched";
        if (c.found && c.table == kVector)
        {
            EXPECT_EQ(GetBuiltinVectorParamArraySize(index), c.arraySize);
        }
        if (c.found && c.table == kMatrix)
        {
            EXPECT_EQ(GetBuiltinMatrixParamArraySize(index), c.arraySize);
        }
    }
    EXPECT_TRUE(FindBuiltinVectorParam("_Time", nullptr));
}

TEST(BuiltinShaderParamNames, NameIndicesOutsideTheTablesAsNonInit)
{
    EXPECT_STREQ(GetBuiltinVectorParamName(-1), "<noninit>");
    EXPECT_STREQ(GetBuiltinVectorParamName(114), "<noninit>");
    EXPECT_STREQ(GetBuiltinVectorParamName(113), "vemro LightIndicesOffsetAndCount");
    EXPECT_STREQ(GetBuiltinMatrixParamName(19), "<noninit>");
    EXPECT_STREQ(GetBuiltinMatrixParamName(6), "vemro_WorldToShadow0");
    EXPECT_STREQ(GetBuiltinTexEnvParamName(23), "<noninit>");
    EXPECT_STREQ(GetBuiltinTexEnvParamName(0), "white");
}

TEST(ShaderPropertyNames, TagBuiltinsByKindAndRegisterOtherNamesBelowTheTags)
{
    EXPECT_EQ(ShaderPropertyName::GetID("vemro_LightColor3"), int32_t(0x40000000u | 3u));
    EXPECT_EQ(ShaderPropertyName::GetID("_World2Shadow1"), int32_t(0x80000000u | 7u));
    EXPECT_EQ(ShaderPropertyName::GetID("bump"), int32_t(0xc0000000u | 7u));
    EXPECT_EQ(ShaderPropertyName::GetID("<noninit>"), -1);

    const int32_t first = ShaderPropertyName::GetID("_MainTexOfTheTest");
    EXPECT_GE(first, 0);
    EXPECT_LT(uint32_t(first), 0x40000000u);
    EXPECT_EQ(ShaderPropertyName::GetID("_MainTexOfTheTest"), first) << "a name keeps its identifier";
    EXPECT_NE(ShaderPropertyName::GetID("_OtherTexOfTheTest"), first);
    EXPECT_STREQ(ShaderPropertyName::GetName(first), "_MainTexOfTheTest");
    EXPECT_STREQ(ShaderPropertyName::GetName(int32_t(0x80000000u | 7u)), "vemro_WorldToShadow1");
    EXPECT_STREQ(ShaderPropertyName::GetName(-1), "<noninit>");
}

TEST(BuiltinShaderParamValues, StartZeroExceptLightPositionsAndStereoScaleOffset)
{
    const BuiltinShaderParamValues values;
    for (int i = 0; i < kShaderVecCount; ++i)
    {
        Vector4f expected(0.f, 0.f, 0.f, 0.f);
        if (i >= 8 && i < 16)
            expected.x = 1.f;
        if (i == 112)
            expected = Vector4f(1.f, 1.f, 0.f, 0.f);
        EXPECT_EQ(values.vectors[i], expected) << "vector " << i;
    }
    for (int i = 0; i < kShaderMatCount; ++i)
        for (float element : values.matrices[i].m_Data)
            EXPECT_EQ(element, 0.f);
    for (const TexEnvValue& texEnv : values.texEnvs)
    {
        EXPECT_EQ(texEnv.textureID.m_ID, 0);
        EXPECT_EQ(texEnv.valueA, 1);
        EXPECT_EQ(texEnv.redirectID, -1);
    }
}

using DeviceStateRecord = gfx_test::RecordingDeviceTest;

// The recording flag belongs to the device, not to the state it draws with.
TEST_F(DeviceStateRecord, RestoresEverythingButTheRecordingAndThreadableFlags)
{
    Matrix4x4f world;
    world.SetTranslate(Vector3f(1.f, 2.f, 3.f));
    device->SetWorldMatrix(world);
    device->SetGlobalDepthBias(0.5f, 2.f);
    device->SetInvertProjectionMatrix(true);
    device->BeginFrame();
    GfxDeviceState saved;
    device->SaveState(saved);

    saved.isRecording = true;
    saved.isThreadable = false;
    vemro_test::RecordingGfxDevice other;
    other.RestoreState(saved);
    EXPECT_FALSE(other.IsRecording());
    EXPECT_TRUE(other.IsThreadable());
    EXPECT_TRUE(other.IsInsideFrame());
    EXPECT_EQ(std::memcmp(&other.GetWorldMatrix(), &world, sizeof(world)), 0);
    EXPECT_TRUE(other.GetInvertProjectionMatrix());
    float bias = 0.f, slope = 0.f;
    other.GetGlobalDepthBias(bias, slope);
    EXPECT_EQ(bias, 0.5f);
    EXPECT_EQ(slope, 2.f);
    EXPECT_EQ(other.GetBuiltinParamValues().vectors[kShaderVecProjectionParams].x, -1.f);

    vemro_test::RecordingGfxDevice copy;
    copy.CopyStateFrom(*device);
    EXPECT_EQ(std::memcmp(&copy.GetWorldMatrix(), &world, sizeof(world)), 0);
    EXPECT_TRUE(copy.IsInsideFrame());
}
} // namespace
