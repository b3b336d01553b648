// Which device the engine gets from the command line, the processors and the selected API, and
// what creating and destroying it installs and takes down. The command line, the global device and
// the player settings are process-wide, so these tests have a process of their own.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/NativeTextureRegistry.h"
#include "Runtime/GfxDevice/tests/GfxDeviceTestSupport.h"
#include "Runtime/core/callbacks/GlobalCallbacks.h"
#include "Runtime/core/utilities/CommandLine.h"
#include "Runtime/graphics/RenderTexture.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/Object.h"
#include "Runtime/platform/PlayerEntryPoints.h"
#include "Runtime/player/PlayerLoop.h"
#include "Runtime/player/PlayerSettings.h"

namespace
{
class CreationEnvironment : public gfx_test::GfxRuntimeEnvironment
{
public:
    void SetUp() override
    {
        GfxRuntimeEnvironment::SetUp();
        ObjectModelRuntimeInitialize();
        SetRegisterModuleClasses([] { RegisterPlayerSettingsClass(); });
        RegisterAllClasses();
        GetTypeManager().BuildRuntimeTypeIndices();
        InitializeManagerTypeTable();
    }
};
const testing::Environment* const gCreationEnvironment =
    testing::AddGlobalTestEnvironment(new CreationEnvironment);

// Sets the process's command line to "player" and the given options; they live for the run.
void SetCommandLine(const std::vector<std::string>& options)
{
    static std::vector<std::string> storage;
    static std::vector<const char*> argv;
    storage = options;
    storage.insert(storage.begin(), "player");
    argv.clear();
    for (const std::string& argument : storage)
        argv.push_back(argument.c_str());
    SetupArgv(int(argv.size()), argv.data());
    SetGfxThreadingOption(kGfxThreadingOptionNone);
    ReadGfxCommandLineOptions();
}

TEST(GfxCommandLineOptions, TheFirstThreadingOptionWinsAndIsListed)
{
    struct Case
    {
        std::vector<std::string> options;
        int32_t option;
        std::vector<std::string> listed;
    };
    const Case cases[] = {
        {{}, kGfxThreadingOptionNone, {}},
        {{"-force-gfx-mt", "-force-gfx-direct"}, kGfxThreadingOptionDirect, {"-force-gfx-direct"}},
        {{"-force-gfx-mt", "-force-gfx-st"}, kGfxThreadingOptionSingle, {"-force-gfx-st"}},
        {{"-FORCE-GFX-MT"}, kGfxThreadingOptionMulti, {"-force-gfx-mt"}},
        {{"force-gfx-st"}, kGfxThreadingOptionNone, {}},
    };
    for (const Case& c : cases)
    {
        SetCommandLine(c.options);
        EXPECT_EQ(GetGfxThreadingOption(), c.option);
        std::vector<std::string> listed;
        for (const core::string& argument : GetGfxCommandLineArguments())
            listed.push_back(argument.c_str());
        EXPECT_EQ(listed, c.listed);
    }
}

TEST(GfxDeviceCreationPlan, DecidesRendererClientAndThreadingFromOptionProcessorsAndAPI)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> options;
        int32_t api;
        int processors;
        GfxDeviceRenderer renderer;
        bool threaded;
        bool client;
    };
    const Case cases[] = {
        {"direct and mt on Metal",
         {"-force-gfx-direct", "-force-gfx-mt"},
         kGfxPlatformAPIMetal,
         4,
         kGfxRendererMetal,
         true,
         false},
        {"st on Metal", {"-force-gfx-st"}, kGfxPlatformAPIMetal, 4, kGfxRendererMetal, false, true},
        {"one processor", {}, kGfxPlatformAPIMetal, 1, kGfxRendererMetal, false, true},
        {"mt on one processor", {"-force-gfx-mt"}, kGfxPlatformAPIMetal, 1, kGfxRendererMetal, true, true},
        {"batch mode", {"-batchmode"}, kGfxPlatformAPIMetal, 4, kGfxRendererMetal, false, true},
        {"automated", {"-automated"}, kGfxPlatformAPIMetal, 4, kGfxRendererMetal, false, true},
        {"OpenGL ES 3 threaded",
         {"-force-gfx-mt"},
         kGfxPlatformAPIOpenGLES3,
         4,
         kGfxRendererOpenGLES3x,
         true,
         false},
        {"OpenGL ES 2", {}, kGfxPlatformAPIOpenGLES2, 4, kGfxRendererOpenGLES20, true, false},
        {"no API", {}, 0, 4, kGfxRendererNull, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetCommandLine(c.options);
        const GfxDeviceCreationPlan plan = PlanGfxDeviceCreation(c.api, c.processors, 0);
        EXPECT_EQ(plan.renderer, c.renderer);
        EXPECT_EQ(plan.threaded, c.threaded);
        EXPECT_EQ(plan.useClient, c.client);
        EXPECT_EQ(plan.clientFlags, (c.threaded ? uint32_t(kGfxCreateThreaded) : 0u) |
                                        (c.client ? 0u : uint32_t(kGfxCreateNoClient)));
    }
    SetCommandLine({});
    EXPECT_EQ(PlanGfxDeviceCreation(kGfxPlatformAPIOpenGLES2, 1, kGfxCreateSecondary).clientFlags,
              uint32_t(kGfxCreateSecondary | kGfxCreateNoClient));
}

TEST(GfxJobsOption, SwitchesGraphicsJobsInTheLoadedPlayerSettings)
{
    SetCommandLine({"-force-gfx-jobs", "native"});
    ApplyGfxJobsCommandLineOption(); // without player settings the option is ignored

    PlayerSettings* settings = static_cast<PlayerSettings*>(
        Object::Produce(PlayerSettings::GetTypeStatic(), 0, kMemManager, kCreateOnMainThread));
    SetManagerInTable(ManagerContext::kPlayerSettings, settings);
    struct Case
    {
        std::vector<std::string> options;
        bool jobs;
        int32_t mode;
    };
    constexpr int32_t kUnchanged = 5;
    const Case cases[] = {
        {{"-force-gfx-jobs", "off"}, false, kUnchanged},
        {{"-force-gfx-jobs", "native"}, true, 0},
        {{"-force-gfx-jobs", "legacy"}, true, 1},
        {{"-force-gfx-jobs", "Native"}, true, kUnchanged},
        {{"-force-gfx-jobs"}, true, kUnchanged},
        {{"-force-gfx-jobs", "-batchmode"}, true, kUnchanged},
        {{}, false, kUnchanged},
    };
    for (const Case& c : cases)
    {
        settings->SetGraphicsJobs(false);
        settings->SetGraphicsJobMode(kUnchanged);
        SetCommandLine(c.options);
        ApplyGfxJobsCommandLineOption();
        EXPECT_EQ(settings->GetGraphicsJobs(), c.jobs) << testing::PrintToString(c.options);
        EXPECT_EQ(settings->GetGraphicsJobMode(), c.mode) << testing::PrintToString(c.options);
    }
    EXPECT_EQ(GetActiveColorSpace(), 0);
    DeleteObjectInternal(settings);
    EXPECT_EQ(GetActiveColorSpace(), -1);
}

GfxDeviceRenderer gFactoryRenderer = kGfxRendererOpenGLES3x;
GfxDevice* MakeRecordingDevice(GfxDeviceRenderer renderer)
{
    gFactoryRenderer = renderer;
    return VEMRO_NEW(vemro_test::RecordingGfxDevice, kMemGfxDevice)(kGfxRendererOpenGLES20);
}

int gBeforeCreation = 0;
int gCapsFinalized = 0;

TEST(GfxDeviceLifetime, CreationInstallsTheDeviceAndItsRegistriesAndDestructionTakesThemDown)
{
    SetCommandLine({});
    GetGlobalCallbacks().beforeGfxDeviceCreation.Register([] { ++gBeforeCreation; });
    GetGlobalCallbacks().graphicsCapsFinalized.Register([] { ++gCapsFinalized; });

    EXPECT_EQ(InitializeGfxDevice(0), nullptr) << "no API selected and no factory: nothing to create";
    EXPECT_FALSE(IsGfxDevice());
    EXPECT_EQ(gBeforeCreation, 1);
    EXPECT_EQ(gCapsFinalized, 0);

    SetRealGfxDeviceFactoryForTests(&MakeRecordingDevice);
    SetGfxThreadingMode(kGfxThreadingSingleThreaded);
    GfxDevice* device = InitializeGfxDevice(0);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(gFactoryRenderer, kGfxRendererNull) << "the renderer of the shell's (missing) selection";
    EXPECT_TRUE(IsGfxDevice());
    EXPECT_EQ(&GetGfxDevice(), device);
    EXPECT_EQ(&GetRealGfxDevice(), device) << "without a client the global device is the real one";
    EXPECT_EQ(GetGfxThreadingMode(), kGfxThreadingDirect) << "only device creation sets the mode";
    EXPECT_EQ(PlayerLoopCallbacks[kGfxDeviceFrameHookStep], &GfxDeviceFrameHook);
    EXPECT_TRUE(HasNativeTextureRegistry());
    EXPECT_TRUE(HasRenderTextureRegistry());
    const auto binds = static_cast<vemro_test::RecordingGfxDevice*>(device)->CallsNamed("SetRenderTargets");
    ASSERT_EQ(binds.size(), 1u) << "the back buffer is bound";
    EXPECT_EQ(gBeforeCreation, 2);
    EXPECT_EQ(gCapsFinalized, 1);

    bool ownerOnOtherThread = false;
    std::thread([&] { ownerOnOtherThread = IsRealGfxDeviceThreadOwner(); }).join();
    EXPECT_TRUE(ownerOnOtherThread) << "without a real device every thread counts as its owner";

    GfxDevice* secondary = InitializeGfxDevice(kGfxCreateSecondary);
    ASSERT_NE(secondary, nullptr);
    EXPECT_EQ(&GetGfxDevice(), device) << "a secondary device is not installed";
    EXPECT_EQ(gBeforeCreation, 2) << "a secondary device fires nothing before its creation";
    EXPECT_EQ(gCapsFinalized, 2);
    DeleteWithLabel(secondary, kMemGfxDevice);

    DestroyGfxDevice();
    EXPECT_FALSE(IsGfxDevice());
    EXPECT_EQ(PlayerLoopCallbacks[kGfxDeviceFrameHookStep], nullptr);
    EXPECT_FALSE(HasNativeTextureRegistry());
    EXPECT_FALSE(HasRenderTextureRegistry());
    DestroyGfxDevice();
    SetRealGfxDeviceFactoryForTests(nullptr);
}

// A device that takes part in the frame's fence sync, as a client with graphics jobs would.
class SyncingDevice : public vemro_test::RecordingGfxDevice
{
public:
    bool SkipJobFenceSync() const noexcept override { return false; }
};

TEST(GfxDeviceFrameHook, TheRenderStepAdvancesTheDynamicBufferFrameOncePerFrameWhateverTheFenceSync)
{
    SyncingDevice syncing;
    vemro_test::RecordingGfxDevice skipping;
    for (vemro_test::RecordingGfxDevice* device :
         {static_cast<vemro_test::RecordingGfxDevice*>(&syncing), &skipping})
    {
        SetGfxDevice(device);
        DynamicVBO& vbo = device->GetDynamicVBO();
        // The step passes the main side's ended frame; the render side then runs the frame after it.
        const uint32_t next = DynamicVBO::AdvanceMainFrame() + 1;
        GfxDeviceFrameHook();
        RenderFrame(false);
        EXPECT_EQ(vbo.GetRenderFrame(), next + 1);
        GfxDeviceFrameHook();
        RenderFrame(false);
        EXPECT_EQ(vbo.GetRenderFrame(), next + 2) << "the fence hook leaves the frame to the render step";
        if (device->IsInsideFrame())
            device->EndFrame();
        SetGfxDevice(nullptr);
    }
}
} // namespace
