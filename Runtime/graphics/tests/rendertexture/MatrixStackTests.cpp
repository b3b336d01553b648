// Saving and restoring the device's matrices for scripts' immediate-mode drawing.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/graphics/MatrixStack.h"
#include "Runtime/graphics/tests/rendertexture/RenderTextureTestSupport.h"

namespace
{
size_t Occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

Matrix4x4f Translation(float x)
{
    Matrix4x4f m;
    m.SetIdentity();
    m.Get(0, 3) = x;
    return m;
}

bool IsIdentity(Matrix4x4f m)
{
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            if (m.Get(row, column) != (row == column ? 1.f : 0.f))
                return false;
    return true;
}

class GLMatrixStack : public RecordingRTFixture
{
protected:
    void SetUp() override
    {
        RecordingRTFixture::SetUp();
        ResetGLMatrixStacks();
    }
    // Distinct world, view and projection matrices for step `i`.
    void SetDeviceMatrices(float i)
    {
        GfxDevice& device = GetGfxDevice();
        device.SetProjectionMatrix(Translation(100.f + i));
        device.SetViewMatrix(Translation(200.f + i));
        device.SetWorldMatrix(Translation(300.f + i));
    }
    void ExpectDeviceMatrices(float i, const char* what)
    {
        const GfxDevice& device = GetGfxDevice();
        EXPECT_EQ(device.GetProjectionMatrix().Get(0, 3), 100.f + i) << what;
        EXPECT_EQ(device.GetViewMatrix().Get(0, 3), 200.f + i) << what;
        EXPECT_EQ(device.GetWorldMatrix().Get(0, 3), 300.f + i) << what;
    }
};

TEST_F(GLMatrixStack, APopRestoresWhatThePushSavedWorldMatrixIncluded)
{
    SetDeviceMatrices(1.f);
    GLPushMatrix();
    SetDeviceMatrices(2.f);
    GLPopMatrix();
    ExpectDeviceMatrices(1.f, "after the pop");
    EXPECT_EQ(Logged(), "");
}

TEST_F(GLMatrixStack, TheSixteenthPushLogsOncePerStackAndStoresNothing)
{
    for (int i = 1; i <= 15; ++i)
    {
        SetDeviceMatrices(float(i));
        GLPushMatrix();
    }
    EXPECT_EQ(Logged(), "");
    EXPECT_EQ(GetWorldMatrixStack().GetDepth(), 16);
    SetDeviceMatrices(16.f);
    GLPushMatrix();
    EXPECT_EQ(Occurrences(Logged(), "Matrix stack full depth reached"), 3u);
    SetDeviceMatrices(17.f);
    GLPopMatrix();
    ExpectDeviceMatrices(15.f, "the fifteenth push's matrices");
}

TEST_F(GLMatrixStack, APopWithoutAPushLogsPerStackAndAppliesTheBottomSlot)
{
    SetDeviceMatrices(5.f);
    GLPopMatrix();
    EXPECT_EQ(Occurrences(Logged(), "Matrix stack empty"), 3u);
    const GfxDevice& device = GetGfxDevice();
    EXPECT_TRUE(IsIdentity(device.GetWorldMatrix()));
    EXPECT_TRUE(IsIdentity(device.GetViewMatrix()));
    EXPECT_TRUE(IsIdentity(device.GetProjectionMatrix()));

    // Once the outermost push has stored into the bottom slot, an extra pop returns to it.
    SetDeviceMatrices(6.f);
    GLPushMatrix();
    GLPopMatrix();
    SetDeviceMatrices(7.f);
    GLPopMatrix();
    EXPECT_EQ(Occurrences(Logged(), "Matrix stack empty"), 3u);
    ExpectDeviceMatrices(6.f, "the outermost push's matrices");
}
} // namespace
