// The player's sample draw on Mesa, on a data folder written by the project's builders: the sample
// material is found in the built-in resources file, the mesh drawn with it, and a colour set on the
// material between frames shows in the next frame, not in the one already drawn.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "Player/SampleDraw.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/content/AsyncReadManager.h"
#include "Runtime/content/FileSystem.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/strings/CommonStrings.h"
#include "Runtime/objects/TypeManager.h"
#include "Runtime/player/BuiltinResourceManager.h"
#include "Runtime/serialize/PersistentManager.h"
#include "Runtime/shaders/Material.h"
#include "Runtime/shaders/ScriptMapper.h"
#include "Runtime/shaders/Shader.h"
#include "Runtime/shaders/ShaderPassContext.h"
#include "Runtime/shaders/ShaderPropertyName.h"
#include "TestSupport/GLESDrawHarness.h"
#include "TestSupport/TempFolder.h"
#include "tools/datafolder/DataFolderBuilder.h"
#include "tools/datafolder/DefaultResources.h"

namespace
{
class SampleDrawEnvironment : public vemro_test::GLESDrawEnvironment
{
public:
    void SetUp() override
    {
        GLESDrawEnvironment::SetUp();
        CreateFileSystem();
        CreateAsyncReadManager();
        InitializeCommonStringTable();
        ObjectModelRuntimeInitialize();
        SetRegisterModuleClasses(
            []
            {
                RegisterShaderClass();
                RegisterMaterialClass();
                RegisterScriptMapperClass();
            });
        RegisterAllClasses();
        GetTypeManager().BuildRuntimeTypeIndices();
        InitPathNamePersistentManager();
    }
    void TearDown() override
    {
        CleanupPersistentManager();
        DestroyAsyncReadManager();
        ObjectModelRuntimeCleanup();
        GLESDrawEnvironment::TearDown();
    }
};
const testing::Environment* const gSampleDrawEnvironment =
    testing::AddGlobalTestEnvironment(new SampleDrawEnvironment);

int ToByte(float value)
{
    return int(std::lround(value * 255.f));
}

class SampleDrawOnMesa : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.IsValid());
        ASSERT_TRUE(datafolder::WriteDataFolder(folder.Path(), datafolder::DefaultGlobalManagers()));
        ASSERT_TRUE(datafolder::WriteDefaultResources(folder.Path()));
        GetPersistentManager().SetPathRemap(
            core::string(datafolder::kDefaultResourcesPathName),
            core::string(folder.Path(datafolder::kDefaultResourcesFileName).c_str()));
        device = VEMRO_NEW(GfxDeviceGLES, kMemGfxDevice)(kGfxRendererOpenGLES3x);
        ASSERT_TRUE(device->InitAtLevel(4));
        SetGfxDevice(device);
        GetBuiltinResourceManager().InitializeResources();
        ASSERT_NE(GetErrorShader(), nullptr);
        device->BeginFrame();
    }
    void TearDown() override
    {
        draw.Release(*device);
        device->EndFrame();
        DestroyErrorRuntimeShader();
        GetBuiltinResourceManager().DestroyAllResources();
        SetGfxDevice(nullptr);
        DeleteWithLabel(device, kMemGfxDevice);
    }
    std::array<uint8_t, 4> Pixel(int x, int y) { return vemro_test::ReadMainFramebufferPixel(*device, x, y); }
    std::array<uint8_t, 4> Centre()
    {
        return Pixel(device->GetBackBufferColorSurface()->width / 2,
                     device->GetBackBufferColorSurface()->height / 2);
    }
    static void ExpectCentreIs(const std::array<uint8_t, 4>& pixel, const float* color, const char* what)
    {
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(pixel[c], 255.f * color[c] * sample_draw::kCentreVertexColor[c], 1.f)
                << what << ", channel " << c;
    }

    vemro_test::TempFolder folder;
    GfxDeviceGLES* device = nullptr;
    SampleDraw draw;
};

TEST_F(SampleDrawOnMesa, AColourSetBetweenFramesShowsInTheNextFrameOnly)
{
    Material* material = SampleDraw::FindSampleMaterial();
    ASSERT_NE(material, nullptr);
    ShaderPassContext& context = *GetDefaultPassContext();

    draw.Draw(*device, *material, context);
    const std::array<uint8_t, 4> corner = Pixel(0, 0);
    const float* clear = sample_draw::kClearColor;
    EXPECT_EQ(corner, (std::array<uint8_t, 4>{uint8_t(ToByte(clear[0])), uint8_t(ToByte(clear[1])),
                                              uint8_t(ToByte(clear[2])), uint8_t(ToByte(clear[3]))}));
    ExpectCentreIs(Centre(), datafolder::kSampleMaterialColor, "first frame");

    const float next[4] = {0.25f, 1.0f, 0.5f, 1.0f};
    material->SetColor(ShaderPropertyName::GetID("_Color"), ColorRGBAf(next[0], next[1], next[2], next[3]));
    ExpectCentreIs(Centre(), datafolder::kSampleMaterialColor, "the frame already drawn");
    draw.Draw(*device, *material, context);
    ExpectCentreIs(Centre(), next, "the next frame");
    EXPECT_TRUE(device->GetApi().CheckError("sample draw", "", 0)) << "every GL call was valid";
}
} // namespace
