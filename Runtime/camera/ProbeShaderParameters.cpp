#include "Runtime/camera/ProbeShaderParameters.h"

#include <cstring>

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/camera/DrawBatch.h"
#include "Runtime/shaders/ShaderPropertyName.h"
#include "Runtime/shaders/ShaderPropertySheet.h"

namespace
{
constexpr int kProbeVectorCount = 8;
constexpr int kSHVectorCount = 7;

// In the order the values are written: HDR, BoxMin, BoxMax, ProbePosition of each probe.
const char* const kProbeVectorNames[kProbeVectorCount] = {
    "vemro_SpecCube0_HDR",           "vemro_SpecCube0_BoxMin",        "vemro_SpecCube0_BoxMax",
    "vemro_SpecCube0_ProbePosition", "vemro_SpecCube1_HDR",           "vemro_SpecCube1_BoxMin",
    "vemro_SpecCube1_BoxMax",        "vemro_SpecCube1_ProbePosition",
};
const char* const kProbeTextureNames[2] = {"vemro_SpecCube0", "vemro_SpecCube1"};
const char* const kSHVectorNames[kSHVectorCount] = {
    "vemro_SHAr", "vemro_SHAg", "vemro_SHAb", "vemro_SHBr", "vemro_SHBg", "vemro_SHBb", "vemro_SHC",
};

void ComputeProbeVectors(const ReflectionProbePairParams& pair, Vector4f out[kProbeVectorCount]) noexcept
{
    for (int p = 0; p < 2; ++p)
    {
        const ReflectionProbeShaderParams& probe = pair.probes[p];
        const Vector3f max = probe.center + probe.extents;
        const Vector3f min = probe.center - probe.extents;
        out[4 * p + 0] = probe.decodeValues;
        // Probe 0's box carries the blend between the two probes.
        out[4 * p + 1] = Vector4f(min.x, min.y, min.z, p == 0 ? pair.blend : 1.f);
        out[4 * p + 2] = Vector4f(max.x, max.y, max.z, 1.f);
        out[4 * p + 3] = probe.position;
    }
}

void ComputeSHVectors(const float* k, Vector4f out[kSHVectorCount]) noexcept
{
    for (int c = 0; c < 3; ++c)
    {
        const float* channel = k + 9 * c;
        out[c] = Vector4f(channel[3], channel[1], channel[2], channel[0] - channel[6]);
        out[3 + c] = Vector4f(channel[4], channel[5], 3.f * channel[6], channel[7]);
    }
    out[6] = Vector4f(k[8], k[9 + 8], k[18 + 8], 1.f);
}

void StoreBuiltinVector(const char* name, const Vector4f& value) noexcept
{
    int index = -1;
    if (FindBuiltinVectorParam(name, &index))
        GetGfxDevice().GetBuiltinParamValues().SetVector(index, value);
}

void AssignBuiltinCube(const char* name, TextureID texture) noexcept
{
    int index = -1;
    if (!FindBuiltinTexEnvParam(name, &index))
        return;
    BuiltinShaderParamValues& values = GetGfxDevice().GetBuiltinParamValues();
    TexEnvValue slot = values.GetTexEnv(index);
    slot.textureID = texture;
    slot.dimension = kTexDimCUBE;
    values.SetTexEnv(index, slot);
}
} // namespace

ReflectionProbePairParams::ReflectionProbePairParams(DrawBatch* draw, void* second) noexcept
{
    std::memset(static_cast<void*>(this), 0, sizeof(*this));
    secondContext = second;
    drawContext = draw;
    Vector4f vectors[kProbeVectorCount];
    ComputeProbeVectors(*this, vectors);
    for (int i = 0; i < kProbeVectorCount; ++i)
        StoreBuiltinVector(kProbeVectorNames[i], vectors[i]);
    for (const char* name : kProbeTextureNames)
        AssignBuiltinCube(name, TextureID(0));
}

void SetReflectionProbePairVectors(DrawBatch& draw, const ReflectionProbePairParams& pair) noexcept
{
    Vector4f vectors[kProbeVectorCount];
    ComputeProbeVectors(pair, vectors);
    ShaderPropertySheet& sheet = draw.GetPropertySheet();
    for (int i = 0; i < kProbeVectorCount; ++i)
    {
        StoreBuiltinVector(kProbeVectorNames[i], vectors[i]);
        sheet.SetVector(ShaderPropertyName::GetID(kProbeVectorNames[i]), vectors[i]);
    }
}

void SetReflectionProbePairOnDraw(DrawBatch& draw, const ReflectionProbePairParams& pair) noexcept
{
    if (draw.HasPendingDraws())
        draw.Flush(kBatchBreakReflectionProbes);
    SetReflectionProbePairVectors(draw, pair);
    ShaderPropertySheet& sheet = draw.GetPropertySheet();
    for (int p = 0; p < 2; ++p)
    {
        AssignBuiltinCube(kProbeTextureNames[p], pair.probes[p].texture);
        ShaderTextureInfo info;
        info.textureID = pair.probes[p].texture;
        info.dimension = kTexDimCUBE;
        // The sheet keeps the texture's "_HDR" companion, the probe's decode values written above.
        info.decodeValues = pair.probes[p].decodeValues;
        sheet.SetTextureID(ShaderPropertyName::GetID(kProbeTextureNames[p]), info);
    }
}

LightProbeSHParams::LightProbeSHParams(void* first, void* second) noexcept
    : firstContext(first), secondContext(second)
{
    std::memset(coefficientsA, 0, sizeof(coefficientsA));
    std::memset(coefficientsB, 0, sizeof(coefficientsB));
    Vector4f vectors[kSHVectorCount];
    ComputeSHVectors(coefficientsA, vectors);
    for (int i = 0; i < kSHVectorCount; ++i)
        StoreBuiltinVector(kSHVectorNames[i], vectors[i]);
}

void WriteLightProbeSHVectors(ShaderPropertySheet& sheet, const LightProbeSHParams& sh) noexcept
{
    Vector4f vectors[kSHVectorCount];
    ComputeSHVectors(sh.coefficientsA, vectors);
    for (int i = 0; i < kSHVectorCount; ++i)
    {
        StoreBuiltinVector(kSHVectorNames[i], vectors[i]);
        sheet.SetVector(ShaderPropertyName::GetID(kSHVectorNames[i]), vectors[i]);
    }
}

void SetLightProbeSHOnSheet(ShaderPropertySheet& sheet, const LightProbeSHParams& sh) noexcept
{
    sheet.ReserveProperties(kSHVectorCount);
    WriteLightProbeSHVectors(sheet, sh);
}

void SetLightProbeSHOnDraw(DrawBatch& draw, const LightProbeSHParams& sh) noexcept
{
    if (draw.HasPendingDraws())
        draw.Flush(kBatchBreakLightProbes);
    SetLightProbeSHOnSheet(draw.GetPropertySheet(), sh);
}
