#pragma once
// The reflection probes and light-probe SH chosen for an object, as shader parameters: written to
// the device's built-in values, so that every later draw sees them, and to the draw context's
// property sheet, so that a recorded draw keeps its own copy. A render loop builds the cleared
// records at the start of a draw list so that no earlier object's probes leak into it.
//
// The records live on the stack of a render-loop job and own nothing; they are used by the
// thread that records the job's draws.
#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/core/math/Vector3.h"
#include "Runtime/core/math/Vector4.h"

class DrawBatch;
class ShaderPropertySheet;

struct ReflectionProbeShaderParams
{
    Vector3f center;
    Vector3f extents; // half size of the probe's box
    TextureID texture;
    Vector4f decodeValues;
    Vector4f position; // w: the probe's projection setting, as the caller fills it
};

// The loops compare every field before the two pointers bytewise to skip redundant updates, so
// the record is cleared as a whole, padding included, before it is filled.
struct ReflectionProbePairParams
{
    ReflectionProbePairParams(DrawBatch* drawContext, void* secondContext) noexcept;

    ReflectionProbeShaderParams probes[2];
    float blend; // weight of probe 0 against probe 1
    void* secondContext;
    DrawBatch* drawContext;
};

struct LightProbeSHParams
{
    LightProbeSHParams(void* firstContext, void* secondContext) noexcept;

    float coefficientsA[27]; // nine per channel, red, green, blue
    float coefficientsB[27];
    void* firstContext;
    void* secondContext;
};

void SetReflectionProbePairOnDraw(DrawBatch& draw, const ReflectionProbePairParams& pair) noexcept;
void SetReflectionProbePairVectors(DrawBatch& draw, const ReflectionProbePairParams& pair) noexcept;

void SetLightProbeSHOnSheet(ShaderPropertySheet& sheet, const LightProbeSHParams& sh) noexcept;
void WriteLightProbeSHVectors(ShaderPropertySheet& sheet, const LightProbeSHParams& sh) noexcept;
void SetLightProbeSHOnDraw(DrawBatch& draw, const LightProbeSHParams& sh) noexcept;
