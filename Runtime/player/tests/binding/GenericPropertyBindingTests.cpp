#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/objects/TypeManager.h"
#include "Runtime/player/GenericPropertyBinding.h"
#include "TestSupport/LogCapture.h"

namespace
{
// The light's fourteen properties in their registration order.
const char* const kLightProperties[] = {
    "m_Color.r",
    "m_Color.g",
    "m_Color.b",
    "m_Color.a",
    "m_CookieSize",
    "m_DrawHalo",
    "m_Intensity",
    "m_Range",
    "m_Shadows.m_Strength",
    "m_Shadows.m_Bias",
    "m_Shadows.m_NormalBias",
    "m_Shadows.m_NearPlane",
    "m_SpotAngle",
    "m_ColorTemperature",
};

std::vector<std::string> gCalls;
float gIntensity = 0;
float GetIntensity(Object&)
{
    return gIntensity;
}
void SetIntensity(Object&, float value)
{
    gCalls.push_back("intensity");
    gIntensity = value;
}
float GetOther(Object&)
{
    return -1;
}
void SetOther(Object&, float)
{
    gCalls.push_back("other");
}

void RegisterLightProperties(GenericPropertyBinding& binding)
{
    for (const char* path : kLightProperties)
    {
        const bool intensity = std::string(path) == "m_Intensity";
        const TypeRTTI* type =
            std::string(path) == "m_DrawHalo" ? &NonObjectType::Bool : &NonObjectType::Float;
        EXPECT_TRUE(binding.Register(path, type, intensity ? &GetIntensity : &GetOther,
                                     intensity ? &SetIntensity : &SetOther));
    }
}

TEST(GenericPropertyBinding, TheLightsIntensityBindsTheSeventhSlot)
{
    GenericPropertyBinding binding;
    RegisterLightProperties(binding);
    GenericBinding generic;
    ASSERT_TRUE(binding.GenerateBinding("m_Intensity", false, generic));
    BoundCurve bound;
    EXPECT_EQ(binding.GetValueType(generic, &bound), &NonObjectType::Float);
    EXPECT_EQ(bound.customIndex, 6);

    alignas(16) char target[64] = {};
    bound.targetObject = reinterpret_cast<Object*>(target);
    gCalls.clear();
    binding.SetFloatValue(bound, 2.5f);
    EXPECT_EQ(gCalls, std::vector<std::string>{"intensity"});
    EXPECT_EQ(binding.GetFloatValue(bound), 2.5f);

    GenericBinding halo;
    ASSERT_TRUE(binding.GenerateBinding("m_DrawHalo", false, halo));
    EXPECT_EQ(binding.GetValueType(halo, &bound), &NonObjectType::Bool);
}

TEST(GenericPropertyBinding, UnknownPathsAndObjectReferenceCurvesStayUnbound)
{
    GenericPropertyBinding binding;
    RegisterLightProperties(binding);
    GenericBinding generic;
    EXPECT_FALSE(binding.GenerateBinding("m_Intensity.x", false, generic));
    EXPECT_FALSE(binding.GenerateBinding("m_Intensity", true, generic));
    ASSERT_TRUE(binding.GenerateBinding("m_Range", false, generic));
    generic.isObjectReference = true;
    BoundCurve bound;
    EXPECT_EQ(binding.GetValueType(generic, &bound), nullptr);
    EXPECT_EQ(bound.customIndex, -1);
}

TEST(GenericPropertyBinding, ASeventeenthPropertyIsRefused)
{
    LogCapture log;
    GenericPropertyBinding binding;
    RegisterLightProperties(binding);
    EXPECT_TRUE(binding.Register("fifteen", &NonObjectType::Float, &GetOther, &SetOther));
    EXPECT_TRUE(binding.Register("sixteen", &NonObjectType::Float, &GetOther, &SetOther));
    EXPECT_EQ(log.Take(), "");
    EXPECT_FALSE(binding.Register("seventeen", &NonObjectType::Float, &GetOther, &SetOther));
    EXPECT_NE(log.Take().find("at most 16"), std::string::npos);
    EXPECT_EQ(binding.GetCount(), 16u);
    GenericBinding generic;
    EXPECT_FALSE(binding.GenerateBinding("seventeen", false, generic));
}
} // namespace
