#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/camera/DrawBatch.h"
#include "Runtime/camera/ProbeShaderParameters.h"
#include "Runtime/camera/tests/CameraTestSupport.h"
#include "Runtime/shaders/ShaderPropertyName.h"
#include "Runtime/shaders/ShaderPropertySheet.h"
#include "TestSupport/RecordingGfxDevice.h"

namespace
{
// Records the flushes of its pending draws, and what the device held for them when they went.
class RecordingDrawBatch : public DrawBatch
{
public:
    RecordingDrawBatch(ShaderPropertySheet& sheet, GfxDevice& device) noexcept
        : DrawBatch(sheet), m_Device(device)
    {
    }
    bool HasPendingDraws() const noexcept override { return pending; }
    void Flush(int32_t breakReason) noexcept override
    {
        int index = -1;
        FindBuiltinVectorParam("vemro_SHC", &index);
        flushes += std::to_string(breakReason) + " SHC.x " +
                   std::to_string(int(m_Device.GetBuiltinParamValues().GetVector(index).x)) + ";";
        pending = false;
    }

    bool pending = false;
    std::string flushes;

private:
    GfxDevice& m_Device;
};

class ProbeParametersFixture : public CameraFixture
{
protected:
    void SetUp() override
    {
        m_Device = std::make_unique<vemro_test::RecordingGfxDevice>();
        SetGfxDevice(m_Device.get());
        m_Sheet = ShaderPropertySheet::Create(kMemTest);
        m_Draw = std::make_unique<RecordingDrawBatch>(*m_Sheet, *m_Device);
    }
    void TearDown() override
    {
        m_Draw.reset();
        m_Sheet->Release();
        SetGfxDevice(nullptr);
        m_Device.reset();
        CameraFixture::TearDown();
    }

    Vector4f Builtin(const char* name) const
    {
        int index = -1;
        EXPECT_TRUE(FindBuiltinVectorParam(name, &index)) << name;
        return m_Device->GetBuiltinParamValues().GetVector(index);
    }
    TexEnvValue BuiltinTexture(const char* name) const
    {
        int index = -1;
        EXPECT_TRUE(FindBuiltinTexEnvParam(name, &index)) << name;
        return m_Device->GetBuiltinParamValues().GetTexEnv(index);
    }
    void SetBuiltin(const char* name, const Vector4f& value)
    {
        int index = -1;
        ASSERT_TRUE(FindBuiltinVectorParam(name, &index)) << name;
        m_Device->GetBuiltinParamValues().SetVector(index, value);
    }
    Vector4f SheetVector(const char* name) const
    {
        const int index = m_Sheet->FindPropertyIndex(ShaderPropertyName::GetID(name), kShaderPropVector);
        EXPECT_GE(index, 0) << name;
        return index >= 0 ? m_Sheet->GetVector(index) : Vector4f(-9.f, -9.f, -9.f, -9.f);
    }

    std::unique_ptr<vemro_test::RecordingGfxDevice> m_Device;
    ShaderPropertySheet* m_Sheet = nullptr;
    std::unique_ptr<RecordingDrawBatch> m_Draw;
};

void ExpectProbeVector(const Vector4f& actual, const Vector4f& expected, const char* name)
{
    EXPECT_FLOAT_EQ(actual.x, expected.x) << name;
    EXPECT_FLOAT_EQ(actual.y, expected.y) << name;
    EXPECT_FLOAT_EQ(actual.z, expected.z) << name;
    EXPECT_FLOAT_EQ(actual.w, expected.w) << name;
}
} // namespace

TEST_F(ProbeParametersFixture, ClearedPairResetsTheDevicesProbeState)
{
    SetBuiltin("vemro_SpecCube0_HDR", Vector4f(5.f, 5.f, 5.f, 5.f));
    SetBuiltin("vemro_SpecCube1_BoxMin", Vector4f(5.f, 5.f, 5.f, 5.f));
    const ReflectionProbePairParams pair(m_Draw.get(), nullptr);
    const struct
    {
        const char* name;
        Vector4f expected;
    } cases[] = {
        {"vemro_SpecCube0_HDR", Vector4f(0.f, 0.f, 0.f, 0.f)},
        {"vemro_SpecCube0_BoxMax", Vector4f(0.f, 0.f, 0.f, 1.f)},
        {"vemro_SpecCube0_BoxMin", Vector4f(0.f, 0.f, 0.f, 0.f)},
        {"vemro_SpecCube0_ProbePosition", Vector4f(0.f, 0.f, 0.f, 0.f)},
        {"vemro_SpecCube1_HDR", Vector4f(0.f, 0.f, 0.f, 0.f)},
        {"vemro_SpecCube1_BoxMax", Vector4f(0.f, 0.f, 0.f, 1.f)},
        {"vemro_SpecCube1_BoxMin", Vector4f(0.f, 0.f, 0.f, 1.f)},
        {"vemro_SpecCube1_ProbePosition", Vector4f(0.f, 0.f, 0.f, 0.f)},
    };
    for (const auto& c : cases)
        ExpectProbeVector(Builtin(c.name), c.expected, c.name);
    for (const char* name : {"vemro_SpecCube0", "vemro_SpecCube1"})
    {
        EXPECT_EQ(BuiltinTexture(name).textureID, TextureID(0)) << name;
        EXPECT_EQ(BuiltinTexture(name).dimension, kTexDimCUBE) << name;
    }
    EXPECT_EQ(pair.drawContext, m_Draw.get());
}

TEST_F(ProbeParametersFixture, PairOnDrawFlushesPendingDrawsAndFillsDeviceAndSheet)
{
    ReflectionProbePairParams pair(m_Draw.get(), nullptr);
    pair.probes[0].center = Vector3f(1.f, 2.f, 3.f);
    pair.probes[0].extents = Vector3f(1.f, 1.f, 1.f);
    pair.probes[0].texture = TextureID(31);
    pair.probes[0].decodeValues = Vector4f(2.f, 1.f, 0.f, 0.f);
    pair.probes[1].center = Vector3f(-4.f, 0.f, 0.f);
    pair.probes[1].extents = Vector3f(2.f, 2.f, 2.f);
    pair.probes[1].texture = TextureID(32);
    pair.probes[1].position = Vector4f(-4.f, 0.f, 0.f, 1.f);
    pair.blend = 0.25f;

    m_Draw->pending = true;
    SetReflectionProbePairOnDraw(*m_Draw, pair);
    EXPECT_EQ(m_Draw->flushes, "17 SHC.x 0;");
    SetReflectionProbePairOnDraw(*m_Draw, pair);
    EXPECT_EQ(m_Draw->flushes, "17 SHC.x 0;") << "nothing pending, nothing flushed";

    const struct
    {
        const char* name;
        Vector4f expected;
    } cases[] = {
        {"vemro_SpecCube0_HDR", Vector4f(2.f, 1.f, 0.f, 0.f)},
        {"vemro_SpecCube0_BoxMax", Vector4f(2.f, 3.f, 4.f, 1.f)},
        {"vemro_SpecCube0_BoxMin", Vector4f(0.f, 1.f, 2.f, 0.25f)},
        {"vemro_SpecCube1_BoxMax", Vector4f(-2.f, 2.f, 2.f, 1.f)},
        {"vemro_SpecCube1_BoxMin", Vector4f(-6.f, -2.f, -2.f, 1.f)},
        {"vemro_SpecCube1_ProbePosition", Vector4f(-4.f, 0.f, 0.f, 1.f)},
    };
    for (const auto& c : cases)
    {
        ExpectProbeVector(Builtin(c.name), c.expected, c.name);
        ExpectProbeVector(SheetVector(c.name), c.expected, c.name);
    }
    EXPECT_EQ(BuiltinTexture("vemro_SpecCube0").textureID, TextureID(31));
    EXPECT_EQ(BuiltinTexture("vemro_SpecCube1").textureID, TextureID(32));
    const int texture =
        m_Sheet->FindPropertyIndex(ShaderPropertyName::GetID("vemro_SpecCube1"), kShaderPropTexture);
    ASSERT_GE(texture, 0);
    EXPECT_EQ(m_Sheet->GetTextureBindingAt(texture).textureID, TextureID(32));
    EXPECT_EQ(m_Sheet->GetTextureBindingAt(texture).dimension, kTexDimCUBE);
}

TEST_F(ProbeParametersFixture, SHCoefficientsBecomeTheSevenShaderVectors)
{
    SetBuiltin("vemro_SHAr", Vector4f(5.f, 5.f, 5.f, 5.f));
    LightProbeSHParams sh(nullptr, nullptr);
    ExpectProbeVector(Builtin("vemro_SHAr"), Vector4f(0.f, 0.f, 0.f, 0.f), "zero coefficients");
    ExpectProbeVector(Builtin("vemro_SHC"), Vector4f(0.f, 0.f, 0.f, 1.f), "zero coefficients");

    // Coefficient k of channel c is 100c + k + 1.
    for (int c = 0; c < 3; ++c)
        for (int k = 0; k < 9; ++k)
            sh.coefficientsA[9 * c + k] = float(100 * c + k + 1);
    m_Draw->pending = true;
    SetLightProbeSHOnDraw(*m_Draw, sh);
    EXPECT_EQ(m_Draw->flushes, "16 SHC.x 0;") << "the earlier draws keep their own SH";
    const struct
    {
        const char* name;
        Vector4f expected;
    } cases[] = {
        {"vemro_SHAr", Vector4f(4.f, 2.f, 3.f, 1.f - 7.f)},
        {"vemro_SHAg", Vector4f(104.f, 102.f, 103.f, 101.f - 107.f)},
        {"vemro_SHBb", Vector4f(205.f, 206.f, 3.f * 207.f, 208.f)},
        {"vemro_SHC", Vector4f(9.f, 109.f, 209.f, 1.f)},
    };
    for (const auto& c : cases)
    {
        ExpectProbeVector(Builtin(c.name), c.expected, c.name);
        ExpectProbeVector(SheetVector(c.name), c.expected, c.name);
    }
}
