// A camera's render as the render manager and scripts start it: the messages around it and their
// order, a camera that scripts disable or re-render while it renders, replacement renders, the
// standalone render's unwinding, clears and the native camera callbacks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/camera/CameraRenderLoop.h"
#include "Runtime/camera/CameraRenderOperations.h"
#include "Runtime/camera/CullResults.h"
#include "Runtime/camera/tests/CameraTestSupport.h"
#include "Runtime/lighting/RenderManager.h"
#include "Runtime/lighting/RendererScene.h"
#include "Runtime/objects/MessageHandler.h"
#include "Runtime/player/ComponentRules.h"
#include "Runtime/shaders/Shader.h"
#include "Runtime/shaders/ShaderPassContext.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/RecordingGfxDevice.h"

extern MessageIdentifier kPreCull;
extern MessageIdentifier kWillRenderObject;
extern MessageIdentifier kPreRender;
extern MessageIdentifier kPostRender;

namespace
{
class MessageBox : public BaseRenderer
{
public:
    MessageBox() noexcept : BaseRenderer(kRendererUnknown) {}
    int32_t GetSceneHandle() const noexcept override { return handle; }
    void SetSceneHandle(int32_t value) noexcept override { handle = value; }
    uint32_t GetLayer() const noexcept override { return 0; }
    int32_t GetMaterialCount() const noexcept override { return 0; }
    int32_t GetMaterial(int32_t) const noexcept override { return 0; }
    int32_t GetRendererInstanceID() const noexcept override { return owner; }
    int32_t handle = -1;
    int32_t owner = 0;
};

// Renders through the render manager and the camera's render loop; the forward loop is a recorder
// that notes which camera drew, so every message and draw lands in one list in order.
class CameraRenderTest : public CameraFixture
{
protected:
    void SetUp() override
    {
        s_Test = this;
        ShaderPassContext::CreateDefault();
        RenderLoopOperations loop;
        loop.forwardLoop = [](RenderLoopContext& context, RenderObjectList&, CullResults&, bool opaque)
        {
            if (opaque && s_Test != nullptr)
                s_Test->Heard(*context.camera, "draw");
        };
        m_PreviousLoop = SetRenderLoopOperations(loop);
        m_PreviousOperations = GetCameraRenderOperations();
        InstallCameraRendering();
        MessageHandler& handler = MessageHandler::Get();
        for (MessageIdentifier* message : {&kPreCull, &kWillRenderObject, &kPreRender, &kPostRender})
            handler.RegisterMessageCallback(Camera::GetTypeStatic(), *message, &HearMessage, nullptr);
        handler.ResolveCallbacks();
    }
    void TearDown() override
    {
        for (MessageBox* box : m_Boxes)
        {
            GetRendererScene().RemoveRenderer(box->handle);
            delete box;
        }
        SetRenderLoopOperations(m_PreviousLoop);
        SetCameraRenderOperations(m_PreviousOperations);
        s_Test = nullptr;
        CameraFixture::TearDown();
    }
    static void HearMessage(void* receiver, int messageIndex, MessageData*)
    {
        if (s_Test == nullptr)
            return;
        Camera& camera = *static_cast<Camera*>(static_cast<Object*>(receiver));
        s_Test->Heard(camera, MessageHandler::Get().MessageIDToMessageIdentifier(messageIndex).messageName);
    }
    void Heard(Camera& camera, const std::string& what)
    {
        m_Heard.push_back(what);
        if (m_OnHeard)
            m_OnHeard(camera, what);
    }
    // A unit box that wants "OnWillRenderObject", heard by the camera's game object.
    void AddBox(Camera& camera, const Vector3f& position)
    {
        MessageBox* box = new MessageBox;
        box->owner = camera.GetInstanceID();
        m_Boxes.push_back(box);
        RendererScene& scene = GetRendererScene();
        box->handle = scene.AddRendererInternal(box, 0);
        scene.GetBounds()[box->handle] = AABB(position, Vector3f(0.5f, 0.5f, 0.5f));
        scene.GetNode(box->handle)->flags |= kSceneNodeWillRenderObject;
    }
    int Draws() const { return int(std::count(m_Heard.begin(), m_Heard.end(), "draw")); }

    std::vector<std::string> m_Heard;
    std::function<void(Camera&, const std::string&)> m_OnHeard;
    std::vector<MessageBox*> m_Boxes;
    RenderLoopOperations m_PreviousLoop;
    CameraRenderOperations m_PreviousOperations;
    static CameraRenderTest* s_Test;
};
CameraRenderTest* CameraRenderTest::s_Test = nullptr;

TEST_F(CameraRenderTest, MessagesComeInRenderOrderAndOnlyVisibleRenderersHearOnWillRenderObject)
{
    Camera& camera = MakeCamera("Cam");
    AddBox(camera, Vector3f(0.f, 0.f, 10.f));
    AddBox(camera, Vector3f(0.f, 0.f, -10.f)); // behind the camera: hears nothing
    GetRenderManagerPtr()->RenderCameras(0);
    EXPECT_EQ(m_Heard, (std::vector<std::string>{"OnPreCull", "OnWillRenderObject", "OnPreRender", "draw",
                                                 "OnPostRender"}));
    EXPECT_FALSE(camera.IsRendering());
}

TEST_F(CameraRenderTest, ACameraDisabledInOnPreRenderWarnsDrawsNothingAndDrawsAgainOnceEnabled)
{
    Camera& camera = MakeCamera("Cam");
    m_OnHeard = [](Camera& heard, const std::string& what)
    {
        if (what == "OnPreRender")
            heard.SetEnabled(false);
    };
    LogCapture log;
    GetRenderManagerPtr()->RenderCameras(0);
    EXPECT_EQ(Draws(), 0);
    EXPECT_NE(log.Take().find("After executing OnPreRender callback Camera is no longer valid to render."),
              std::string::npos);
    EXPECT_FALSE(camera.IsRendering()) << "the rendering mark is cleared on the early exit";

    m_OnHeard = nullptr;
    m_Heard.clear();
    camera.SetEnabled(true);
    GetRenderManagerPtr()->RenderCameras(0);
    EXPECT_EQ(Draws(), 1);
}

TEST_F(CameraRenderTest, RenderingACameraFromItsOwnRenderWarnsAndDrawsOnce)
{
    MakeCamera("Cam");
    m_OnHeard = [](Camera& heard, const std::string& what)
    {
        if (what != "OnPreRender")
            return;
        CullResults inner;
        heard.Cull(inner);
        heard.Render(inner, *GetDefaultPassContext(), 4);
    };
    LogCapture log;
    GetRenderManagerPtr()->RenderCameras(0);
    EXPECT_EQ(Draws(), 1);
    EXPECT_NE(
        log.Take().find("Attempting to render from a camera that is currently rendering. Create a copy of "
                        "the camera (Camera.CopyFrom) if you wish to do this."),
        std::string::npos);
}

TEST_F(CameraRenderTest, ReplacementRendersSendNoPreOrPostRenderAndStandaloneRendersDoNotNest)
{
    Camera& camera = MakeCamera("Cam");
    Shader* shader =
        static_cast<Shader*>(Object::Produce(Shader::GetTypeStatic(), 0, kMemShader, kCreateOnMainThread));
    int nested = 0;
    m_OnHeard = [&](Camera& heard, const std::string& what)
    {
        // A standalone render started from inside one of the same camera returns at once.
        if (what == "draw" && nested++ == 0)
            heard.RenderWithShader(0, shader, "");
    };
    camera.RenderWithShader(0, shader, "RenderType");
    EXPECT_EQ(m_Heard, (std::vector<std::string>{"OnPreCull", "draw"}));
    EXPECT_FALSE(camera.IsStandaloneRendering());

    // Without a replacement shader the same standalone render sends both messages, and a
    // disabled camera still renders: standalone renders are explicit.
    m_OnHeard = nullptr;
    m_Heard.clear();
    camera.SetEnabled(false);
    camera.StandaloneRender(0, nullptr, "", Camera::GetDefaultRenderFunction());
    EXPECT_EQ(m_Heard, (std::vector<std::string>{"OnPreCull", "OnPreRender", "draw", "OnPostRender"}));
    DestroyObjectHighLevel(shader, true);
}

class InvalidStateDevice : public vemro_test::RecordingGfxDevice
{
public:
    bool IsValidState() noexcept override { return false; }
};

TEST_F(CameraRenderTest, AStandaloneRenderOnAnInvalidDeviceUnwindsAndCanRenderLater)
{
    Camera& camera = MakeCamera("Cam");
    Camera& other = MakeCamera("Other");
    RenderManager& manager = *GetRenderManagerPtr();
    manager.SetCurrentCamera(&other, nullptr);
    {
        InvalidStateDevice device;
        SetGfxDevice(&device);
        device.SetViewport(RectInt{1, 2, 3, 4});
        camera.StandaloneRender(0, nullptr, "", Camera::GetDefaultRenderFunction());
        EXPECT_EQ(Draws(), 0);
        EXPECT_FALSE(device.IsInsideFrame()) << "the frame begun for the render is ended";
        EXPECT_EQ(device.GetViewport(), (RectInt{1, 2, 3, 4})) << "the saved render state is restored";
        SetGfxDevice(nullptr);
    }
    EXPECT_FALSE(camera.IsStandaloneRendering());
    EXPECT_EQ(manager.GetCurrentCamera(), &other);
    EXPECT_EQ(manager.GetCurrentStackState(), nullptr) << "the one-camera stack state is released";

    vemro_test::RecordingGfxDevice device;
    SetGfxDevice(&device);
    camera.StandaloneRender(0, nullptr, "", Camera::GetDefaultRenderFunction());
    SetGfxDevice(nullptr);
    EXPECT_EQ(Draws(), 1);
}

TEST_F(CameraRenderTest, ClearFlagsChooseWhatIsClearedInsideTheCameraRect)
{
    struct Case
    {
        const char* rule;
        uint32_t clearFlags;
        bool skyboxMaterial;
        bool colorOnly;
        int64_t expectedMask; // -1: nothing cleared
    };
    const Case cases[] = {
        {"sky without a material clears everything", kCameraClearSkybox, false, false, 7},
        {"sky with a material keeps colour for the sky", kCameraClearSkybox, true, false, 6},
        {"solid colour", kCameraClearSolidColor, false, false, 7},
        {"depth only", kCameraClearDepth, false, false, 6},
        {"nothing", kCameraClearNothing, false, false, -1},
        {"colour only keeps the colour bit", kCameraClearSolidColor, false, true, 1},
        {"colour only of a depth clear clears nothing", kCameraClearDepth, false, true, 0},
    };
    Camera& camera = MakeCamera("Cam");
    vemro_test::RecordingGfxDevice device;
    SetGfxDevice(&device);
    for (const Case& c : cases)
    {
        device.ClearCalls();
        camera.ClearWithFlags(c.clearFlags, ColorRGBAf(0.5f, 0.5f, 0.5f, 1.f), c.skyboxMaterial, c.colorOnly,
                              Rectf(500.f, 0.f, 500.f, 500.f));
        const auto clears = device.CallsNamed("Clear");
        if (c.expectedMask < 0)
        {
            EXPECT_TRUE(clears.empty()) << c.rule;
            continue;
        }
        ASSERT_EQ(clears.size(), 1u) << c.rule;
        EXPECT_EQ(clears[0]->args[0], c.expectedMask) << c.rule;
        EXPECT_FALSE(device.IsScissorEnabled()) << c.rule << ": scissoring is switched off after the clear";
    }
    SetGfxDevice(nullptr);
}

TEST_F(CameraRenderTest, RenderSetsTheViewportToTheCameraRectAndTheCameraParameters)
{
    Camera& camera = MakeCamera("Cam");
    camera.SetNormalizedViewportRect(Rectf(0.5f, 0.f, 0.5f, 1.f));
    camera.SetNear(0.5f);
    camera.SetFar(100.f);
    vemro_test::RecordingGfxDevice device;
    SetGfxDevice(&device);
    RectInt viewportAtDraw{};
    m_OnHeard = [&](Camera&, const std::string& what)
    {
        if (what == "draw")
            viewportAtDraw = device.GetViewport();
    };
    GetRenderManagerPtr()->RenderCameras(0);
    SetGfxDevice(nullptr);
    EXPECT_EQ(viewportAtDraw, (RectInt{500, 0, 500, 500}));
    int index = -1;
    ASSERT_TRUE(FindBuiltinVectorParam("_ProjectionParams", &index));
    // Near and far come back out of the projection matrix: equal to a few float steps.
    const Vector4f projection = device.GetBuiltinParamValues().GetVector(index);
    EXPECT_NEAR(projection.y, 0.5f, 1e-4f * std::fabs(0.5f));
    EXPECT_NEAR(projection.z, 100.f, 1e-4f * std::fabs(100.f));
    EXPECT_NEAR(projection.w, 0.01f, 1e-4f * std::fabs(0.01f));
    ASSERT_TRUE(FindBuiltinVectorParam("_ZBufferParams", &index));
    const Vector4f zBuffer = device.GetBuiltinParamValues().GetVector(index);
    EXPECT_NEAR(zBuffer.x, -199.f, 1e-4f * std::fabs(-199.f));
    EXPECT_NEAR(zBuffer.y, 200.f, 1e-4f * std::fabs(200.f));
    EXPECT_NEAR(zBuffer.z, -1.99f, 1e-4f * std::fabs(-1.99f));
    EXPECT_NEAR(zBuffer.w, 2.f, 1e-4f * std::fabs(2.f));
    ASSERT_TRUE(FindBuiltinVectorParam("_ScreenParams", &index));
    const Vector4f screen = device.GetBuiltinParamValues().GetVector(index);
    EXPECT_FLOAT_EQ(screen.x, 500.f);
    EXPECT_FLOAT_EQ(screen.y, 500.f);
    EXPECT_FLOAT_EQ(screen.z, 1.002f);
}

int gCallbackCalls[3];
void CountCallback(Camera*, void* userData)
{
    ++gCallbackCalls[reinterpret_cast<intptr_t>(userData)];
}

TEST_F(CameraRenderTest, CameraCallbacksFireByEventOnceEachAndRemoveTheFirstEqualEntry)
{
    Camera& camera = MakeCamera("Cam");
    gCallbackCalls[0] = gCallbackCalls[1] = gCallbackCalls[2] = 0;
    camera.AddCameraCallback(&CountCallback, reinterpret_cast<void*>(intptr_t(1)), 7);
    camera.AddCameraCallback(&CountCallback, reinterpret_cast<void*>(intptr_t(1)), 7); // a duplicate: ignored
    camera.AddCameraCallback(&CountCallback, reinterpret_cast<void*>(intptr_t(2)), 8);
    camera.InvokeCameraCallbacks(7);
    EXPECT_EQ(gCallbackCalls[1], 1);
    EXPECT_EQ(gCallbackCalls[2], 0);
    camera.RemoveCameraCallback(&CountCallback, reinterpret_cast<void*>(intptr_t(1)), 7);
    camera.InvokeCameraCallbacks(7);
    camera.InvokeCameraCallbacks(8);
    EXPECT_EQ(gCallbackCalls[1], 1);
    EXPECT_EQ(gCallbackCalls[2], 1);
}
} // namespace

namespace
{
TEST_F(CameraRenderTest, TheScriptsSkyClearDrawsWithTheSkyProjectionAndClearsDepthOnlyWhenAsked)
{
    Camera& camera = MakeCamera("Cam");
    camera.SetNear(0.5f);
    vemro_test::RecordingGfxDevice device;
    SetGfxDevice(&device);
    camera.RenderSkyboxImmediate(false);
    EXPECT_TRUE(device.CallsNamed("Clear").empty());
    const Matrix4x4f sky = camera.GetSkyboxProjectionMatrix(0.5f);
    const Matrix4x4f& view = camera.GetWorldToCameraMatrix();
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_EQ(device.GetProjectionMatrix().GetPtr()[i], sky.GetPtr()[i]) << "projection element " << i;
        EXPECT_EQ(device.GetViewMatrix().GetPtr()[i], view.GetPtr()[i]) << "view element " << i;
    }
    camera.RenderSkyboxImmediate(true);
    const auto clears = device.CallsNamed("Clear");
    ASSERT_EQ(clears.size(), 1u);
    EXPECT_EQ(clears[0]->args[0], 6) << "depth and stencil";
    SetGfxDevice(nullptr);
}
} // namespace
