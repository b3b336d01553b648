#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/shaders/PassRenderState.h"
#include "Runtime/shaders/ShaderPassContext.h"
#include "Runtime/shaders/ShaderPropertyName.h"
#include "Runtime/shaders/ShaderPropertySheet.h"
#include "Runtime/shaders/ShaderTimeParameters.h"
#include "Runtime/shaders/tests/ShaderTestDevice.h"

namespace
{
int32_t Id(const char* name)
{
    return ShaderPropertyName::GetID(name);
}

TEST(PassRenderStates, ConversionsTruncateSaturateAndClampIntoDeviceRanges)
{
    struct IntCase
    {
        float value;
        int32_t expected;
    };
    const IntCase ints[] = {
        {7.9f, 7},          {-7.9f, -7},         {std::numeric_limits<float>::quiet_NaN(), 0},
        {1e20f, INT32_MAX}, {-1e20f, INT32_MIN}, {std::numeric_limits<float>::infinity(), INT32_MAX},
    };
    for (const IntCase& c : ints)
        EXPECT_EQ(ShaderStateToInt(c.value), c.expected) << c.value;

    ShaderPropertySheet* material = ShaderPropertySheet::Create(kMemTest);
    material->SetFloat(Id("_SrcBlend"), 12.f);
    material->SetFloat(Id("_BlendOp"), -3.f);
    material->SetFloat(Id("_ColorMask"), 7.9f);
    material->SetFloat(Id("_ZTest"), std::numeric_limits<float>::quiet_NaN());
    material->SetFloat(Id("_Offset"), 1e20f);
    material->SetFloat(Id("_ReadMask"), 300.f);
    PassRenderState state;
    PassRenderDescription& d = state.GetDescription();
    d.targets[0].srcColor = ShaderStateValue::Property(Id("_SrcBlend"));
    d.targets[0].colorOp = ShaderStateValue::Property(Id("_BlendOp"));
    d.targets[0].writeMask = ShaderStateValue::Property(Id("_ColorMask"));
    d.depthTest = ShaderStateValue::Property(Id("_ZTest"));
    d.depthOffsetFactor = ShaderStateValue::Property(Id("_Offset"));
    d.stencilReadMask = ShaderStateValue::Property(Id("_ReadMask"));
    d.depthWrite = ShaderStateValue::Property(Id("_NotAnywhere"));
    const ResolvedPassStates states = state.Resolve(material, nullptr);
    EXPECT_EQ(states.blend.srcBlend, 10) << "factor 12 clamps to 10";
    EXPECT_EQ(states.blend.blendOp, 0) << "a negative operation becomes 0";
    EXPECT_EQ(states.blend.renderTargetWriteMask, 7);
    EXPECT_EQ(states.depth.depthFunc, 0) << "NaN converts to 0";
    EXPECT_EQ(states.raster.depthBias, INT32_MAX) << "saturates, never wraps";
    EXPECT_EQ(states.stencil.readMask, 300 & 0xff);
    EXPECT_EQ(states.depth.depthWrite, 0) << "a property no sheet defines reads 0";
    material->Release();
}

TEST(PassRenderStates, StencilFacesFollowTheCullMode)
{
    struct Case
    {
        float cull;
        int front;
        int back;
    };
    const Case cases[] = {{2.f, 3, 8}, {1.f, 8, 3}, {0.f, 3, 3}};
    for (const Case& c : cases)
    {
        PassRenderState state;
        state.GetDescription().cullMode = ShaderStateValue::Constant(c.cull);
        state.GetDescription().stencil.comparison = ShaderStateValue::Constant(3.f);
        const ResolvedPassStates states = state.Resolve(nullptr, nullptr);
        EXPECT_EQ(states.stencil.stencilEnable, 1) << c.cull;
        EXPECT_EQ(states.stencil.stencilFuncFront, c.front) << c.cull;
        EXPECT_EQ(states.stencil.stencilFuncBack, c.back) << c.cull;
    }
    PassRenderState plain;
    plain.GetDescription().stencilFront.comparison = ShaderStateValue::Constant(5.f);
    const ResolvedPassStates states = plain.Resolve(nullptr, nullptr);
    EXPECT_EQ(states.stencil.stencilFuncFront, 5) << "no unqualified faces: front and back as written";
    EXPECT_EQ(states.stencil.stencilFuncBack, 8);
}

TEST(PassRenderStates, KeysShareEntriesAndUndeclaredPropertiesResolvePerDraw)
{
    ShaderPropertySheet* defaults = ShaderPropertySheet::Create(kMemTest);
    defaults->SetFloat(Id("_Cull"), 2.f);
    PassRenderState state;
    state.GetDescription().cullMode = ShaderStateValue::Property(Id("_Cull"));
    dynamic_array<int32_t> shaderIDs(kMemTest);
    state.CollectStateProperties(defaults, shaderIDs);
    EXPECT_FALSE(state.ResolvesPerDraw());
    ASSERT_EQ(shaderIDs.size(), 1u);

    ShaderPropertySheet* first = ShaderPropertySheet::Create(kMemTest);
    ShaderPropertySheet* second = ShaderPropertySheet::Create(kMemTest);
    first->SetFloat(Id("_Cull"), 0.f);
    second->SetFloat(Id("_Cull"), 0.f);
    const int32_t key = state.ComputeStateKey(first, nullptr);
    EXPECT_NE(key, 0);
    EXPECT_EQ(state.ComputeStateKey(second, nullptr), key);
    shader_test::ShaderTestDevice device;
    state.PrepareStates(device, key, first, nullptr);
    state.PrepareStates(device, key, second, nullptr);
    EXPECT_EQ(state.GetCacheEntryCount(), 1) << "equal values share one entry";
    EXPECT_EQ(state.GetCacheEntry(0).raster->sourceState.cullMode, 0);

    PassRenderState constant;
    constant.CollectStateProperties(defaults, shaderIDs);
    EXPECT_EQ(constant.ComputeStateKey(first, nullptr), 0) << "no property-driven values";
    // An empty cache builds an entry instead of reading a missing first one.
    PassStateCacheEntry scratch;
    const PassStateCacheEntry& built = constant.ChooseEntry(device, 0, first, nullptr, scratch);
    EXPECT_NE(built.blend, nullptr);

    // "_Cull" not declared by the shader: only the global sheet can give it, at every draw.
    PassRenderState global;
    global.GetDescription().cullMode = ShaderStateValue::Property(Id("_GlobalCull"));
    global.CollectStateProperties(defaults, shaderIDs);
    EXPECT_TRUE(global.ResolvesPerDraw());
    EXPECT_EQ(shaderIDs.size(), 2u);
    ShaderPropertySheet* globals = ShaderPropertySheet::Create(kMemTest);
    globals->SetFloat(Id("_GlobalCull"), 1.f);
    ShaderPassContext context;
    context.properties = globals;
    global.ApplyStates(device, context, first, global.ChooseEntry(device, 0, first, globals, scratch));
    ASSERT_NE(device.raster, nullptr);
    EXPECT_EQ(device.raster->sourceState.cullMode, 1);
    globals->Release();
    first->Release();
    second->Release();
    defaults->Release();
}
} // namespace

namespace
{
TEST(ShaderTimeParameters, TimeVectorsFollowTheGivenTimeAndClampedDeltas)
{
    BuiltinShaderParamValues values;
    SetShaderTimeParametersOn(values, 10.f, 1.f, 0.f);
    int index = 0;
    ASSERT_TRUE(FindBuiltinVectorParam("_Time", &index));
    EXPECT_EQ(values.GetVector(index), Vector4f(0.5f, 10.f, 20.f, 30.f));
    ASSERT_TRUE(FindBuiltinVectorParam("_SinTime", &index));
    EXPECT_FLOAT_EQ(values.GetVector(index).w, std::sin(10.f));
    ASSERT_TRUE(FindBuiltinVectorParam("_PiTime", &index));
    EXPECT_FLOAT_EQ(values.GetVector(index).x, std::fmod(10.f, 3.1415927f));
    ASSERT_TRUE(FindBuiltinVectorParam("vemro_DeltaTime", &index));
    const Vector4f deltas = values.GetVector(index);
    const float expected[4] = {0.2f, 5.f, 0.005f, 200.f}; // deltas clamp to [0.005, 0.2]
    for (int c = 0; c < 4; ++c)
        EXPECT_FLOAT_EQ((&deltas.x)[c], expected[c]) << c;
}
} // namespace
