#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/morlat/InternalCall.h"
#include "Platform/morlat/Metadata.h"
#include "Platform/morlat/MorlatApi.h"
#include "Runtime/Mono/ScriptingTwins.h"
#include "Runtime/core/math/ColorRGBA.h"
#include "Runtime/lighting/Light.h"
#include "Runtime/lighting/RenderSettings.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/Transform.h"

namespace LightingFixture
{
// Stands for the managed Light: the native pointer first.
class Twin : public System::Object
{
    MORLAT_CLASS(Twin, System::Object, "LightingScripts.dll", "Fixture", "Twin")
    Twin() = default;
    void* nativePointer;
};
} // namespace LightingFixture

namespace
{
template <class F>
F Call(const char* name)
{
    const void* function = morlat::ResolveInternalCall(name);
    EXPECT_NE(function, nullptr) << name;
    return reinterpret_cast<F>(const_cast<void*>(function));
}

typedef void (*GetColor)(MorlatObject*, ColorRGBAf*);
typedef void (*SetColor)(MorlatObject*, const ColorRGBAf*);
typedef void (*SetFloat)(MorlatObject*, float);
typedef void (*SetStaticColor)(const ColorRGBAf*);
typedef int32_t (*GetStaticInt)();
typedef float (*GetStaticFloat)();

class LightingBindings : public ::testing::Test
{
protected:
    void TearDown() override
    {
        for (int32_t id : m_Made)
            if (Object* object = Object::ResolveInstanceID(id))
                DestroyGameObjectHierarchy(*static_cast<GameObject*>(object));
    }
    MorlatObject* MakeLight(Light*& native)
    {
        GameObject& gameObject = *static_cast<GameObject*>(
            Object::Produce(GameObject::GetTypeStatic(), 0, kMemBaseObject, kCreateOnMainThread));
        gameObject.Reset();
        m_Made.push_back(gameObject.GetInstanceID());
        AddComponentByType(gameObject, Transform::GetTypeStatic());
        gameObject.Activate();
        native = static_cast<Light*>(AddComponentByType(gameObject, Light::GetTypeStatic()));
        return CreateManagedWrapperForClass(LightingFixture::Twin::StaticClass(), native);
    }

    std::vector<int32_t> m_Made;
};
} // namespace

TEST_F(LightingBindings, LightCallsReachTheLight)
{
    Light* light = nullptr;
    MorlatObject* twin = MakeLight(light);
    const ColorRGBAf color(0.25f, 0.5f, 0.75f, 1.0f);
    Call<SetColor>("VemroEngine.Light::INTERNAL_set_color")(twin, &color);
    ColorRGBAf read;
    Call<GetColor>("VemroEngine.Light::INTERNAL_get_color")(twin, &read);
    EXPECT_EQ(read, color);
    Call<SetFloat>("VemroEngine.Light::set_intensity")(twin, -2.0f);
    EXPECT_EQ(light->GetIntensity(), 0.0f);
    Call<SetFloat>("VemroEngine.Light::set_shadowStrength")(twin, 0.25f);
    EXPECT_FLOAT_EQ(light->GetLightData().m_Shadows.m_Strength, 0.25f);
}

TEST_F(LightingBindings, RenderSettingsCallsReachTheActiveScenesSettings)
{
    RenderSettings* settings = static_cast<RenderSettings*>(
        Object::Produce(RenderSettings::GetTypeStatic(), 0, kMemManager, kCreateOnMainThread));
    settings->Reset();
    GameManager* previous = ManagerTableGet(ManagerContext::kRenderSettings);
    SetManagerInTable(ManagerContext::kRenderSettings, settings);

    const ColorRGBAf sky(1, 0, 0, 1), equator(0, 1, 0, 1), ground(0, 0, 1, 1);
    Call<SetStaticColor>("VemroEngine.RenderSettings::INTERNAL_set_ambientSkyColor")(&sky);
    Call<SetStaticColor>("VemroEngine.RenderSettings::INTERNAL_set_ambientEquatorColor")(&equator);
    Call<SetStaticColor>("VemroEngine.RenderSettings::INTERNAL_set_ambientGroundColor")(&ground);
    EXPECT_EQ(settings->GetAmbientSkyColor(), sky);
    EXPECT_EQ(settings->GetAmbientEquatorColor(), equator);
    EXPECT_EQ(settings->GetAmbientGroundColor(), ground);
    EXPECT_EQ(Call<GetStaticInt>("VemroEngine.RenderSettings::get_fogMode")(), 3);
    EXPECT_FLOAT_EQ(Call<GetStaticFloat>("VemroEngine.RenderSettings::get_fogDensity")(), 0.01f);
    EXPECT_FLOAT_EQ(Call<GetStaticFloat>("VemroEngine.RenderSettings::get_fogStartDistance")(), 0.0f);
    EXPECT_FLOAT_EQ(Call<GetStaticFloat>("VemroEngine.RenderSettings::get_fogEndDistance")(), 300.0f);

    SetManagerInTable(ManagerContext::kRenderSettings, nullptr);
    Call<SetStaticColor>("VemroEngine.RenderSettings::INTERNAL_set_ambientSkyColor")(&ground);
    EXPECT_EQ(Call<GetStaticInt>("VemroEngine.RenderSettings::get_fogMode")(), 0) << "no settings: defaults";
    SetManagerInTable(ManagerContext::kRenderSettings, previous);
    DeleteObjectInternal(settings);
}
