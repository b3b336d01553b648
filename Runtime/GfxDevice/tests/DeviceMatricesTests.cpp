#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/tests/GfxDeviceTestSupport.h"

namespace
{
bool SameBits(const Matrix4x4f& a, const Matrix4x4f& b)
{
    return std::memcmp(&a, &b, sizeof(Matrix4x4f)) == 0;
}

// Caps flags of one test, put back afterwards.
class ClipSpaceCaps
{
public:
    ClipSpaceCaps(bool openGL, bool reversed)
        : m_Caps(*GetGraphicsCaps()), m_OpenGL(m_Caps.usesOpenGLClipSpace),
          m_Reversed(m_Caps.usesReversedDepth)
    {
        m_Caps.usesOpenGLClipSpace = openGL;
        m_Caps.usesReversedDepth = reversed;
    }
    ~ClipSpaceCaps()
    {
        m_Caps.usesOpenGLClipSpace = m_OpenGL;
        m_Caps.usesReversedDepth = m_Reversed;
    }

private:
    GraphicsCaps& m_Caps;
    bool m_OpenGL;
    bool m_Reversed;
};

Matrix4x4f TestPerspective()
{
    Matrix4x4f projection;
    projection.SetPerspective(60.f, 1.5f, 0.3f, 1000.f);
    return projection;
}

using DeviceMatrices = gfx_test::RecordingDeviceTest;

TEST_F(DeviceMatrices, RemapClipDepthOffOpenGLClipSpace)
{
    const Matrix4x4f projection = TestPerspective();
    const float a = projection.Get(2, 2);
    const float b = projection.Get(2, 3);
    ASSERT_EQ(projection.Get(3, 2), -1.f);
    struct Case
    {
        bool openGL;
        bool reversed;
        float row2z;
        float row2w;
    };
    const Case cases[] = {
        {false, false, 0.5f * a - 0.5f, 0.5f * b},
        {false, true, -0.5f * a - 0.5f, -0.5f * b},
        {true, false, a, b},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "openGL " << c.openGL << " reversed " << c.reversed);
        ClipSpaceCaps caps(c.openGL, c.reversed);
        device->SetProjectionMatrix(projection);
        const Matrix4x4f& deviceProjection = device->GetDeviceProjectionMatrix();
        EXPECT_EQ(deviceProjection.Get(2, 0), 0.f);
        EXPECT_EQ(deviceProjection.Get(2, 1), 0.f);
        EXPECT_EQ(deviceProjection.Get(2, 2), c.row2z);
        EXPECT_EQ(deviceProjection.Get(2, 3), c.row2w);
        EXPECT_EQ(deviceProjection.Get(3, 2), -1.f);
        EXPECT_TRUE(SameBits(device->GetProjectionMatrix(), projection)) << "the projection as set is kept";
        EXPECT_NE(device->GetMatrixChangeFlags() & kGfxProjectionMatrixChanged, 0u);
    }
}

TEST_F(DeviceMatrices, InvertProjectionFlipsTheSecondRowOnceAndBackExactly)
{
    ClipSpaceCaps caps(false, false);
    Matrix4x4f projection = TestPerspective();
    projection.Get(1, 3) = 0.375f; // a translation in the second row, which the flip must carry
    projection.Get(1, 0) = 0.125f; // elements 1 and 9 stay
    device->SetProjectionMatrix(projection);
    const Matrix4x4f before = device->GetDeviceProjectionMatrix();

    device->SetInvertProjectionMatrix(true);
    device->SetInvertProjectionMatrix(true);
    const Matrix4x4f& flipped = device->GetDeviceProjectionMatrix();
    EXPECT_EQ(flipped[5], -before[5]);
    EXPECT_EQ(flipped[13], -before[13]);
    EXPECT_EQ(flipped[1], before[1]);
    EXPECT_EQ(device->GetBuiltinParamValues().vectors[kShaderVecProjectionParams].x, -1.f);

    device->SetInvertProjectionMatrix(false);
    EXPECT_TRUE(SameBits(device->GetDeviceProjectionMatrix(), before));
    EXPECT_EQ(device->GetBuiltinParamValues().vectors[kShaderVecProjectionParams].x, 1.f);
}

// On OpenGL clip space the projection passes unchanged, even with the invert flag set first; only
// a later change of the flag flips it.
TEST_F(DeviceMatrices, OpenGLClipSpaceKeepsTheProjectionUntilTheFlagChanges)
{
    ClipSpaceCaps caps(true, false);
    const Matrix4x4f projection = TestPerspective();
    device->SetInvertProjectionMatrix(true);
    device->SetProjectionMatrix(projection);
    EXPECT_TRUE(SameBits(device->GetDeviceProjectionMatrix(), projection));
    device->SetInvertProjectionMatrix(false);
    EXPECT_EQ(device->GetDeviceProjectionMatrix()[5], -projection[5]);
}

TEST_F(DeviceMatrices, ViewResetsWorldAndFeedsViewProjectionAndWorldView)
{
    ClipSpaceCaps caps(true, false);
    Matrix4x4f world;
    world.SetTranslate(Vector3f(5.f, 0.f, 0.f));
    Matrix4x4f view;
    view.SetTranslate(Vector3f(0.f, 0.f, -10.f));
    device->SetProjectionMatrix(TestPerspective());
    device->SetWorldMatrix(world);
    device->SetViewMatrix(view);
    EXPECT_TRUE(SameBits(device->GetWorldMatrix(), Matrix4x4f::identity));
    const BuiltinShaderParamValues& values = device->GetBuiltinParamValues();
    EXPECT_TRUE(SameBits(values.matrices[kShaderMatViewProj], TestPerspective() * view));
    EXPECT_EQ(values.matrices[kShaderMatInvView].Get(2, 3), 10.f);

    // A new world without a new view multiplies with the old view.
    device->SetWorldMatrix(world);
    EXPECT_TRUE(SameBits(device->GetWorldViewMatrix(), view * world));
}

TEST_F(DeviceMatrices, StereoEyeAndScaleOffsetLandInTheirVectors)
{
    SetStereoEyeIndex(*device, 1);
    EXPECT_EQ(device->GetStereoEye(), 1);
    EXPECT_EQ(device->GetBuiltinParamValues().vectors[kShaderVecStereoEyeIndex].x, 1.f);
    SetStereoEyeIndex(*device, 0);
    EXPECT_EQ(device->GetBuiltinParamValues().vectors[kShaderVecStereoEyeIndex].x, 0.f);
    device->SetStereoScaleOffset(Vector2f(0.5f, 1.f), Vector2f(0.25f, -1.f));
    EXPECT_EQ(device->GetBuiltinParamValues().vectors[kShaderVecStereoScaleOffset],
              Vector4f(0.5f, 1.f, 0.25f, -1.f));
}

TEST_F(DeviceMatrices, WorldMatrixAndTypeSetsTheWindingFromTheMirrorBit)
{
    device->SetWorldMatrixAndType(Matrix4x4f::identity,
                                  int(kOddNegativeScaleTransform) | int(kNonUniformScaleTransform));
    device->SetWorldMatrixAndType(Matrix4x4f::identity, kNonUniformScaleTransform);
    const auto flips = device->CallsNamed("SetWorldWindingFlip");
    ASSERT_EQ(flips.size(), 2u);
    EXPECT_EQ(flips[0]->args, std::vector<int64_t>{1});
    EXPECT_EQ(flips[1]->args, std::vector<int64_t>{0});
}
} // namespace
