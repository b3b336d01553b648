// The data folder's built-in resources as the engine finds them: the error and clear shaders
// through the built-in resource manager and the sample shader through the script mapper of the
// written global managers, each built by the OpenGL ES device on Mesa.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/content/AsyncReadManager.h"
#include "Runtime/content/FileSystem.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/strings/CommonStrings.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/TypeManager.h"
#include "Runtime/player/BuiltinResourceManager.h"
#include "Runtime/serialize/PersistentManager.h"
#include "Runtime/shaders/IntShader.h"
#include "Runtime/shaders/Material.h"
#include "Runtime/shaders/ScriptMapper.h"
#include "Runtime/shaders/Shader.h"
#include "Runtime/shaders/ShaderPassContext.h"
#include "Runtime/shaders/ShaderProgram.h"
#include "Runtime/shaders/ShaderPropertyName.h"
#include "Runtime/shaders/ShaderPropertySheet.h"
#include "TestSupport/GLESDrawHarness.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/TempFolder.h"
#include "tools/datafolder/DataFolderBuilder.h"
#include "tools/datafolder/DefaultResources.h"
#include "tools/shaderbuild/BuiltinShaders.h"

namespace
{
class DefaultResourcesEnvironment : public vemro_test::GLESDrawEnvironment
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
        InitializeManagerTypeTable();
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
const testing::Environment* const gDefaultResourcesEnvironment =
    testing::AddGlobalTestEnvironment(new DefaultResourcesEnvironment);

class WrittenDataFolder : public testing::Test
{
protected:
    void SetUp() override
    {
        device->BeginFrame();
        context.properties = global;
    }
    void TearDown() override
    {
        SetManagerInTable(ManagerContext::kScriptMapper, nullptr);
        if (scriptMapper != nullptr)
            DeleteObjectInternal(scriptMapper);
        material->Release();
        global->Release();
        device->EndFrame();
    }

    // Every pass of the active sub-shader has its GPU program.
    static bool EveryPassHasAProgram(const Shader& shader)
    {
        IntShader* runtime = shader.GetRuntimeShader();
        if (runtime == nullptr)
            return false;
        const SubShader& sub = runtime->GetSubShader(runtime->GetActiveSubShaderIndex());
        if (sub.GetValidPassCount() == 0)
            return false;
        for (int p = 0; p < sub.GetValidPassCount(); ++p)
        {
            Program* program = sub.GetPass(p)->GetProgram(kShaderVertex);
            if (program == nullptr || program->GetSubProgramCount() == 0 ||
                program->GetSubProgram(0)->GetGpuProgram() == nullptr)
                return false;
        }
        return true;
    }

    std::array<int, 4> DrawCentre(Shader& shader)
    {
        device->SetBlendState(device->CreateBlendState(GfxBlendState()));
        device->Clear(kGfxClearAll, ColorRGBAf(0.f, 0.f, 0.f, 1.f), 1.f, 0);
        IntShader* runtime = shader.GetRuntimeShader();
        Pass* pass = runtime->GetSubShader(runtime->GetActiveSubShaderIndex()).GetPass(0);
        const int32_t key = pass->GetState().ComputeStateKey(material, global);
        pass->GetState().PrepareStates(*device, key, material, global);
        pass->ApplyPass(*device, material, key, context, runtime, nullptr);
        triangle.Draw(*device);
        const std::array<uint8_t, 4> pixel =
            vemro_test::ReadMainFramebufferPixel(*device, device->GetBackBufferColorSurface()->width / 2,
                                                 device->GetBackBufferColorSurface()->height / 2);
        return {pixel[0], pixel[1], pixel[2], pixel[3]};
    }

    // One folder, device and set of loaded resources for the suite: a built shader keeps its
    // device's programs, and the built-in resources load once per graphics initialisation.
    static void SetUpTestSuite()
    {
        folder = new vemro_test::TempFolder;
        ASSERT_TRUE(datafolder::WriteDataFolder(folder->Path(), datafolder::DefaultGlobalManagers()));
        ASSERT_TRUE(datafolder::WriteDefaultResources(folder->Path()));
        // Where the player maps it: the data folder of the application.
        GetPersistentManager().SetPathRemap(
            core::string(datafolder::kDefaultResourcesPathName),
            core::string(folder->Path(datafolder::kDefaultResourcesFileName).c_str()));
        device = VEMRO_NEW(GfxDeviceGLES, kMemGfxDevice)(kGfxRendererOpenGLES3x);
        ASSERT_TRUE(device->InitAtLevel(4));
        SetGfxDevice(device);
        triangle.Create(*device);
        GetBuiltinResourceManager().InitializeResources();
    }
    static void TearDownTestSuite()
    {
        DestroyErrorRuntimeShader();
        SetErrorShaderForTests(nullptr);
        GetBuiltinResourceManager().DestroyAllResources();
        triangle.Release(*device);
        SetGfxDevice(nullptr);
        DeleteWithLabel(device, kMemGfxDevice);
        device = nullptr;
        delete folder;
        folder = nullptr;
    }

    static vemro_test::TempFolder* folder;
    static GfxDeviceGLES* device;
    static vemro_test::FullScreenTriangle triangle;
    ShaderPropertySheet* material = ShaderPropertySheet::Create(kMemTempAlloc);
    ShaderPropertySheet* global = ShaderPropertySheet::Create(kMemTempAlloc);
    ShaderPassContext context;
    Object* scriptMapper = nullptr;
};

vemro_test::TempFolder* WrittenDataFolder::folder = nullptr;
GfxDeviceGLES* WrittenDataFolder::device = nullptr;
vemro_test::FullScreenTriangle WrittenDataFolder::triangle;

TEST_F(WrittenDataFolder, ErrorAndClearShadersLoadFromTheBuiltinResourcesAndBuild)
{
    LogCapture log;
    Shader* error = GetErrorShader();
    Shader* clear = GetClearShader();
    ASSERT_NE(error, nullptr);
    ASSERT_NE(clear, nullptr);
    EXPECT_NE(error, clear);
    EXPECT_STREQ(error->GetName(), kErrorShaderName);
    EXPECT_STREQ(clear->GetName(), kClearShaderName);

    clear->EnsureBuilt();
    EXPECT_EQ(error->GetRuntimeShader(), GetErrorIntShader()) << "the error shader gives the error form";
    EXPECT_TRUE(EveryPassHasAProgram(*error));
    EXPECT_TRUE(clear->IsSupported());
    EXPECT_TRUE(EveryPassHasAProgram(*clear));
    EXPECT_EQ(log.Take(), "");

    // The clear shader draws the material's colour where it is told to, whatever the matrices.
    material->SetVector(ShaderPropertyName("_Color").index, Vector4f(0.f, 1.f, 0.f, 1.f));
    EXPECT_EQ(DrawCentre(*clear), (std::array<int, 4>{0, 255, 0, 255}));
}

TEST_F(WrittenDataFolder, TheScriptMapperFindsTheSampleShaderByName)
{
    const core::string managers((folder->Path() + "/globalgamemanagers").c_str());
    scriptMapper = PPtr<Object>(
        GetPersistentManager().GetInstanceIDFromPathAndFileID(managers, ManagerContext::kScriptMapper + 1));
    ASSERT_NE(scriptMapper, nullptr);
    ASSERT_TRUE(scriptMapper->IsDerivedFrom(ScriptMapper::GetTypeStatic()));
    SetManagerInTable(ManagerContext::kScriptMapper, static_cast<GameManager*>(scriptMapper));
    ASSERT_NE(GetErrorShader(), nullptr);

    LogCapture log;
    Shader* sample = GetScriptMapper()->FindShader(kSampleShaderName);
    ASSERT_NE(sample, nullptr);
    EXPECT_STREQ(sample->GetName(), kSampleShaderName);
    sample->EnsureBuilt();
    EXPECT_TRUE(sample->IsSupported());
    EXPECT_TRUE(EveryPassHasAProgram(*sample));
    EXPECT_EQ(GetScriptMapper()->FindShader(kErrorShaderName), nullptr) << "only the sample is listed";
    EXPECT_EQ(log.Take(), "");
}

TEST_F(WrittenDataFolder, TheSampleMaterialLoadsWithTheSampleShaderAndItsColour)
{
    ASSERT_NE(GetErrorShader(), nullptr);
    LogCapture log;
    const int32_t id = GetPersistentManager().GetInstanceIDFromPathAndFileID(
        core::string(datafolder::kDefaultResourcesPathName), datafolder::kSampleMaterialFileID);
    Object* object = PPtr<Object>(id);
    ASSERT_NE(object, nullptr);
    ASSERT_TRUE(object->IsDerivedFrom(Material::GetTypeStatic()));
    Material& sampleMaterial = *static_cast<Material*>(object);
    Shader* shader = sampleMaterial.GetShader();
    ASSERT_NE(shader, nullptr);
    EXPECT_STREQ(shader->GetName(), kSampleShaderName);
    EXPECT_TRUE(shader->IsSupported());
    const Vector4f color = sampleMaterial.GetVector(ShaderPropertyName::GetID("_Color"));
    EXPECT_EQ(color, Vector4f(datafolder::kSampleMaterialColor[0], datafolder::kSampleMaterialColor[1],
                              datafolder::kSampleMaterialColor[2], datafolder::kSampleMaterialColor[3]));
    EXPECT_EQ(log.Take(), "");
}
} // namespace
