#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/lighting/DynamicPropertyContext.h"
#include "Runtime/lighting/LightingStaticData.h"
#include "Runtime/shaders/ShaderPropertyName.h"
#include "TestSupport/RecordingGfxDevice.h"

TEST(LightingStaticData, UnitCubeIsWhiteAndHasHalfSizeOne)
{
    const float faceAxis[6][2] = {{2, 1}, {2, -1}, {0, 1}, {0, -1}, {1, 1}, {1, -1}};
    for (int face = 0; face < 6; ++face)
        for (int i = 0; i < 6; ++i)
        {
            const UnitCubeVertex& v = kUnitCubeVertices[face * 6 + i];
            const float p[3] = {v.position.x, v.position.y, v.position.z};
            for (float c : p)
                EXPECT_EQ(std::fabs(c), 1.0f) << face << " " << i;
            EXPECT_EQ(p[int(faceAxis[face][0])], faceAxis[face][1])
                << "vertex " << i << " lies on face " << face;
            EXPECT_EQ(v.color, ColorRGBA32(255, 255, 255, 255));
        }
    // The second triangle of +Z ends at the lower left with texture coordinate (0, 0).
    EXPECT_EQ(kUnitCubeVertices[5].position, Vector3f(-1, -1, 1));
    EXPECT_EQ(kUnitCubeVertices[5].uv, Vector2f(0, 0));
}

TEST(DynamicPropertySheet, AnswersWhetherItHasPerPassEntries)
{
    vemro_test::RecordingGfxDevice device;
    DynamicPropertyContext context(device);
    EXPECT_EQ(context.device, &device);
    EXPECT_EQ(context.builtins, &device.GetBuiltinParamValues());
    const ShaderPropertySheet& sheet = *context.sheet;
    EXPECT_FALSE(sheet.HasDynamicEntries());
    EXPECT_GE(context.sheet->AddPendingProperty(ShaderPropertyName::GetID("_SkyFace"), kShaderPropVector, 0),
              0);
    EXPECT_TRUE(sheet.HasDynamicEntries());
    context.sheet->FlushPendingProperties();
    EXPECT_FALSE(sheet.HasDynamicEntries()) << "flushed entries are plain properties";
    EXPECT_EQ(context.sheet->GetRefCount(), 1);
}
