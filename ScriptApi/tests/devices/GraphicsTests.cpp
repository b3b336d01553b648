#include <gtest/gtest.h>

#include <string>

#include "Platform/morlat/MorlatApi.h"
#include "Platform/morlat/corlib/Exceptions.h"
#include "ScriptApi/Gradient.h"
#include "ScriptApi/Graphics.h"
#include "ScriptApi/tests/devices/DeviceStandIns.h"

namespace
{
using DeviceStandIns::Raised;
using DeviceStandIns::Take;
using VemroEngine::Graphics;
using VemroEngine::RenderTexture;

TEST(GraphicsRenderTarget, OnlyALiveRenderTextureIsSelectedWithItsBuffersTheRestSelectTheScreen)
{
    morlat::Ref<RenderTexture> live = morlat::New<RenderTexture>();
    live->m_CachedPtr = live.Get();
    morlat::Ref<RenderTexture> destroyed = morlat::New<RenderTexture>();
    Take();
    Graphics::SetRenderTarget(live);
    Graphics::SetRenderTarget(nullptr);
    Graphics::SetRenderTarget(destroyed);
    Graphics::SetRenderTargetImpl(live, 2, VemroEngine::CubemapFace::NegativeY, 1);
    EXPECT_EQ(Take(), "SetRTSimple(11,12,0,-1,0) SetNullRT() SetNullRT() SetRTSimple(11,12,2,3,1)");
}

TEST(GraphicsDefaults, ShortFormsPassTheirFixedArguments)
{
    Take();
    VemroEngine::GL::Clear(true, true, VemroEngine::Color{0.25f, 0.f, 0.f, 1.f});
    VemroEngine::GL::Clear(true, false, VemroEngine::Color{0.5f, 0.f, 0.f, 1.f}, 0.5f);
    Graphics::Blit(nullptr, nullptr, nullptr);
    Graphics::Blit(nullptr, nullptr, nullptr, 2);
    EXPECT_EQ(Take(),
              "Clear(true,true,0.25,1) Clear(true,false,0.5,0.5) BlitMaterial(-1,true) BlitMaterial(2,true)");
}

// Scripts reach both forms by name; the short one draws with every material (-1).
TEST(GraphicsDrawMeshNow, BothFormsAreCallableByNameAndPassTheMatrixAndMaterialIndex)
{
    VemroEngine::Matrix4x4 matrix = {};
    matrix.m03 = 2.5f; // the x of the translation
    matrix.m33 = 1.f;
    const struct
    {
        int arguments;
        const char* native;
    } cases[] = {{2, "DrawMeshNow2(null,-1,2.5)"}, {3, "DrawMeshNow2(null,3,2.5)"}};
    for (const auto& c : cases)
    {
        MorlatMethod* method =
            morlat_class_get_method_from_name(Graphics::StaticClass(), "DrawMeshNow", c.arguments);
        ASSERT_NE(method, nullptr) << c.arguments << " arguments";
        int32_t materialIndex = 3;
        void* args[] = {nullptr, &matrix, &materialIndex};
        MorlatException* exception = nullptr;
        Take();
        morlat_runtime_invoke(method, nullptr, args, &exception);
        EXPECT_EQ(exception, nullptr);
        EXPECT_EQ(Take(), c.native);
    }
}

TEST(GraphicsRandomWriteTargets, NullAndReleasedBuffersAreRefusedNamingTheArgument)
{
    morlat::Ref<VemroEngine::ComputeBuffer> released = morlat::New<VemroEngine::ComputeBuffer>();
    morlat::Ref<VemroEngine::ComputeBuffer> live = morlat::New<VemroEngine::ComputeBuffer>();
    live->m_Ptr = 0x80;
    Take();
    try
    {
        Graphics::SetRandomWriteTarget(1, nullptr);
        ADD_FAILURE() << "a null buffer was accepted";
    }
    catch (const morlat::Thrown<System::ArgumentNullException>& thrown)
    {
        EXPECT_EQ(
            static_cast<System::ArgumentNullException*>(thrown.Exception().Get())->get_ParamName()->ToUtf8(),
            "uav");
    }
    try
    {
        Graphics::SetRandomWriteTarget(1, released, true);
        ADD_FAILURE() << "a released buffer was accepted";
    }
    catch (const morlat::Thrown<System::ObjectDisposedException>& thrown)
    {
        EXPECT_EQ(static_cast<System::ObjectDisposedException*>(thrown.Exception().Get())
                      ->get_ObjectName()
                      ->ToUtf8(),
                  "uav");
    }
    Graphics::SetRandomWriteTarget(1, live);
    Graphics::SetRandomWriteTarget(2, live, true);
    EXPECT_EQ(Take(), "SetRandomWriteTargetBuffer(1,false) SetRandomWriteTargetBuffer(2,true)");
}

TEST(GraphicsInstancing, TheInstanceLimitIsAskedForOnce)
{
    Take();
    EXPECT_EQ(Graphics::get_kMaxDrawMeshInstanceCount(), 1023);
    EXPECT_EQ(Graphics::get_kMaxDrawMeshInstanceCount(), 1023);
    EXPECT_EQ(Take(), "Internal_GetMaxDrawMeshInstanceCount()");
}

TEST(GradientLifetime, TheConstructorCreatesTheNativeGradientAndTheFinalizerFreesIt)
{
    Take();
    morlat::Ref<VemroEngine::Gradient> gradient = morlat::New<VemroEngine::Gradient>();
    EXPECT_EQ(Take(), "Gradient.Init()");
    gradient->Finalize();
    EXPECT_EQ(Take(), "Gradient.Cleanup()");
}

} // namespace
