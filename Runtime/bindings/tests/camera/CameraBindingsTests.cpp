#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Platform/morlat/Exception.h"
#include "Platform/morlat/InternalCall.h"
#include "Platform/morlat/Metadata.h"
#include "Platform/morlat/MorlatApi.h"
#include "Platform/morlat/String.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingStringConversion.h"
#include "Runtime/Mono/ScriptingTwins.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/camera/CameraRenderLoop.h"
#include "Runtime/core/geometry/Plane.h"
#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/core/math/Rect.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/lighting/RenderManager.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/shaders/ShaderPassContext.h"
#include "TestSupport/LogCapture.h"

namespace CameraFixture
{
// Stands for the managed Camera: the native pointer first.
class Twin : public System::Object
{
    MORLAT_CLASS(Twin, System::Object, "CameraScripts.dll", "Fixture", "Twin")
    Twin() = default;
    void* nativePointer;
};
} // namespace CameraFixture

namespace
{
template <class F>
F CameraCall(const char* name)
{
    const std::string full = std::string("VemroEngine.Camera::") + name;
    const void* function = morlat::ResolveInternalCall(full.c_str());
    EXPECT_NE(function, nullptr) << full;
    return reinterpret_cast<F>(const_cast<void*>(function));
}

std::string Raised(const std::function<void()>& action)
{
    try
    {
        action();
    }
    catch (const morlat::ThrownBase& thrown)
    {
        System::Exception* exception = thrown.Exception().Get();
        return std::string(morlat_class_get_name(morlat_object_get_class(exception))) + ": " +
               ScriptingStringToCoreString(exception->get_Message().Get()).c_str();
    }
    return "";
}

typedef float (*GetFloat)(MorlatObject*);
typedef void (*SetFloat)(MorlatObject*, float);
typedef int32_t (*GetInt)(MorlatObject*);
typedef void (*SetInt)(MorlatObject*, int32_t);
typedef bool (*GetBool)(MorlatObject*);
typedef void (*SetBool)(MorlatObject*, bool);
typedef void (*GetRect)(MorlatObject*, Rectf*);
typedef void (*SetRect)(MorlatObject*, const Rectf*);
typedef void (*GetMatrix)(MorlatObject*, Matrix4x4f*);
typedef void (*Convert)(MorlatObject*, const Vector3f*, Vector3f*);
typedef void (*CopyCall)(MorlatObject*, MorlatObject*);
typedef int32_t (*CountCall)();
typedef int32_t (*FillCall)(MorlatArray*);

typedef void (*RayCall)(MorlatObject*, const Vector3f*, Ray*);

class CameraBindings : public ::testing::Test
{
protected:
    void TearDown() override
    {
        for (int32_t id : m_Made)
            if (Object* object = Object::ResolveInstanceID(id))
                DestroyGameObjectHierarchy(*static_cast<GameObject*>(object));
    }
    MorlatObject* Make(const char* name)
    {
        GameObject& gameObject = *static_cast<GameObject*>(
            Object::Produce(GameObject::GetTypeStatic(), 0, kMemBaseObject, kCreateOnMainThread));
        gameObject.Reset();
        gameObject.SetName(name);
        m_Made.push_back(gameObject.GetInstanceID());
        AddComponentByType(gameObject, Transform::GetTypeStatic());
        gameObject.Activate();
        Camera* camera = static_cast<Camera*>(AddComponentByType(gameObject, Camera::GetTypeStatic()));
        return CreateManagedWrapperForClass(CameraFixture::Twin::StaticClass(), camera);
    }
    static Camera& Native(MorlatObject* twin)
    {
        return *static_cast<Camera*>(ScriptingObjectGetCachedPtr(twin));
    }

    std::vector<int32_t> m_Made;
};
} // namespace

TEST_F(CameraBindings, SettingsCrossByName)
{
    MorlatObject* camera = Make("Settings");
    struct FloatCase
    {
        const char* get;
        const char* set;
        float value;
    } floats[] = {{"get_fieldOfView", "set_fieldOfView", 45.0f},
                  {"get_nearClipPlane", "set_nearClipPlane", 0.5f},
                  {"get_farClipPlane", "set_farClipPlane", 300.0f},
                  {"get_orthographicSize", "set_orthographicSize", 7.5f},
                  {"get_depth", "set_depth", -3.0f}};
    for (const FloatCase& c : floats)
    {
        CameraCall<SetFloat>(c.set)(camera, c.value);
        EXPECT_FLOAT_EQ(CameraCall<GetFloat>(c.get)(camera), c.value) << c.get;
    }
    struct IntCase
    {
        const char* get;
        const char* set;
        int32_t value;
        int32_t read;
    } ints[] = {{"get_cullingMask", "set_cullingMask", 0x30, 0x30},
                {"get_eventMask", "set_eventMask", -1, -1},
                {"get_clearFlags", "set_clearFlags", 3, 3},
                {"get_transparencySortMode", "set_transparencySortMode", 2, 2},
                {"get_depthTextureMode", "set_depthTextureMode", 4, 5}};
    for (const IntCase& c : ints)
    {
        LogCapture log;
        CameraCall<SetInt>(c.set)(camera, c.value);
        EXPECT_EQ(CameraCall<GetInt>(c.get)(camera), c.read) << c.get;
    }
    EXPECT_FALSE(Native(camera).GetUsesDefaultTransparencySort());
    CameraCall<SetBool>("set_orthographic")(camera, true);
    EXPECT_TRUE(CameraCall<GetBool>("get_orthographic")(camera));
    EXPECT_TRUE(CameraCall<GetBool>("get_hdr")(camera));
    EXPECT_FALSE(CameraCall<GetBool>("get_stereoEnabled")(camera));
    EXPECT_EQ(CameraCall<GetInt>("get_targetDisplay")(camera), 0);
}

TEST_F(CameraBindings, RectsMatricesAndConversions)
{
    MorlatObject* camera = Make("Rects");
    const Rectf rect(0.5f, 0, 0.75f, 1);
    CameraCall<SetRect>("INTERNAL_set_rect")(camera, &rect);
    Rectf normalized;
    CameraCall<GetRect>("INTERNAL_get_rect")(camera, &normalized);
    EXPECT_EQ(normalized, rect);
    Rectf pixels;
    CameraCall<GetRect>("INTERNAL_get_pixelRect")(camera, &pixels);
    EXPECT_EQ(pixels, Rectf(500, 0, 500, 500));
    EXPECT_FLOAT_EQ(CameraCall<GetFloat>("get_aspect")(camera), 1.0f);

    Matrix4x4f projection;
    CameraCall<GetMatrix>("INTERNAL_get_projectionMatrix")(camera, &projection);
    EXPECT_FLOAT_EQ(projection[0], Native(camera).GetProjectionMatrix()[0]);
    Native(camera).GetGameObject().QueryTransform()->SetPosition(Vector3f(0, 0, -4));
    Matrix4x4f view;
    CameraCall<GetMatrix>("INTERNAL_get_worldToCameraMatrix")(camera, &view);
    EXPECT_FLOAT_EQ(view[14], -4.0f);

    const Vector3f point(0, 0, 6);
    Vector3f screen;
    CameraCall<Convert>("INTERNAL_CALL_WorldToScreenPoint")(camera, &point, &screen);
    EXPECT_NEAR(screen.x, 750.0f, 1e-3f);
    EXPECT_NEAR(screen.y, 250.0f, 1e-3f);
    EXPECT_NEAR(screen.z, 10.0f, 1e-4f);
    Vector3f back;
    CameraCall<Convert>("INTERNAL_CALL_ScreenToWorldPoint")(camera, &screen, &back);
    EXPECT_NEAR(back.z, 6.0f, 1e-3f);
    Vector3f viewport;
    CameraCall<Convert>("INTERNAL_CALL_ScreenToViewportPoint")(camera, &screen, &viewport);
    EXPECT_NEAR(viewport.x, 0.5f, 1e-5f);
    Ray ray;
    CameraCall<RayCall>("INTERNAL_CALL_ScreenPointToRay")(camera, &screen, &ray);
    EXPECT_NEAR(ray.direction.z, 1.0f, 1e-5f);
}

TEST_F(CameraBindings, NullCamerasAndShortArrays)
{
    EXPECT_EQ(Raised([] { CameraCall<GetFloat>("get_fieldOfView")(nullptr); }), "NullReferenceException: ");
    MorlatObject* camera = Make("Copy");
    LogCapture log;
    CameraCall<CopyCall>("CopyFrom")(camera, nullptr);
    EXPECT_NE(log.Take().find("Camera to copy from must not be null"), std::string::npos);

    Make("Second");
    const int32_t count = CameraCall<CountCall>("get_allCamerasCount")();
    EXPECT_EQ(count, GetRenderManagerPtr()->GetCameraCount());
    ASSERT_GE(count, 2);
    EXPECT_EQ(Raised(
                  []
                  {
                      MorlatArray* array = ScriptingArrayNew(GetCommonScriptingClasses().object, 8, 1);
                      CameraCall<FillCall>("GetAllCameras")(array);
                  }),
              "ArgumentException: Passed in array to fill with cameras is to small");
}

namespace
{
typedef void (*RenderWithShaderCall)(MorlatObject*, MorlatObject*, System::String*);
int gStandaloneDraws = 0;

TEST_F(CameraBindings, RenderWithShaderDrawsTheCameraOnceAndRefusesANullCamera)
{
    MorlatObject* camera = Make("Standalone");
    ShaderPassContext::CreateDefault();
    RenderLoopOperations loop;
    loop.forwardLoop = [](RenderLoopContext&, RenderObjectList&, CullResults&, bool opaque)
    {
        if (opaque)
            ++gStandaloneDraws;
    };
    const RenderLoopOperations previous = SetRenderLoopOperations(loop);
    gStandaloneDraws = 0;
    CameraCall<RenderWithShaderCall>("RenderWithShader")(camera, nullptr, nullptr);
    EXPECT_EQ(gStandaloneDraws, 1);
    EXPECT_FALSE(Native(camera).IsStandaloneRendering());
    EXPECT_EQ(Raised([] { CameraCall<RenderWithShaderCall>("RenderWithShader")(nullptr, nullptr, nullptr); }),
              "NullReferenceException: ");
    SetRenderLoopOperations(previous);
}
} // namespace

namespace
{
TEST_F(CameraBindings, TheSkyClearRefusesANullCamera)
{
    typedef void (*SkyClearCall)(bool, MorlatObject*);
    const void* function = morlat::ResolveInternalCall("VemroEngine.GL::ClearWithSkybox");
    ASSERT_NE(function, nullptr);
    const SkyClearCall call = reinterpret_cast<SkyClearCall>(const_cast<void*>(function));
    EXPECT_EQ(Raised([call] { call(true, nullptr); }), "NullReferenceException: ");
    call(true, Make("Sky")); // no device: nothing to draw, nothing raised
}
} // namespace
