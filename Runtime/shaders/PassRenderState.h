#pragma once
// The render state of a pass (blending, depth, culling, depth offsets, stencil) as written by the
// shader author: each value a constant or the name of a material property, so that one shader
// serves materials with different blending or culling. Values are resolved against the
// material's sheet and the global sheet, clamped into their device ranges, and turned into device
// state objects, cached per material key.
//
// The cache is filled by materials on the main thread; drawing threads only read it.
#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/core/containers/dynamic_array.h"

class GfxDevice;
class ShaderPropertySheet;
struct BuiltinShaderParamValues;
struct ShaderPassContext;

// A constant, or the property named by nameID when it is not -1.
struct ShaderStateValue
{
    float value = 0.f;
    int32_t nameID = -1;

    static ShaderStateValue Constant(float v) noexcept { return ShaderStateValue{v, -1}; }
    static ShaderStateValue Property(int32_t id) noexcept { return ShaderStateValue{0.f, id}; }
};

struct PassBlendTarget
{
    ShaderStateValue srcColor = ShaderStateValue::Constant(1.f);
    ShaderStateValue dstColor = ShaderStateValue::Constant(0.f);
    ShaderStateValue srcAlpha = ShaderStateValue::Constant(1.f);
    ShaderStateValue dstAlpha = ShaderStateValue::Constant(0.f);
    ShaderStateValue colorOp = ShaderStateValue::Constant(0.f);
    ShaderStateValue alphaOp = ShaderStateValue::Constant(0.f);
    ShaderStateValue writeMask = ShaderStateValue::Constant(15.f);
};

struct PassStencilFace
{
    ShaderStateValue comparison = ShaderStateValue::Constant(8.f);
    ShaderStateValue pass = ShaderStateValue::Constant(0.f);
    ShaderStateValue fail = ShaderStateValue::Constant(0.f);
    ShaderStateValue depthFail = ShaderStateValue::Constant(0.f);

    // Comparison 8 and no operations, none of them a property.
    bool IsDefault() const noexcept;
};

struct PassRenderDescription
{
    PassBlendTarget targets[8];
    ShaderStateValue alphaToMask = ShaderStateValue::Constant(0.f);
    bool perTargetBlending = false;
    ShaderStateValue depthWrite = ShaderStateValue::Constant(1.f);
    ShaderStateValue depthTest = ShaderStateValue::Constant(4.f);
    ShaderStateValue cullMode = ShaderStateValue::Constant(2.f);
    ShaderStateValue depthOffsetFactor = ShaderStateValue::Constant(0.f);
    ShaderStateValue depthOffsetUnits = ShaderStateValue::Constant(0.f);
    ShaderStateValue stencilReadMask = ShaderStateValue::Constant(255.f);
    ShaderStateValue stencilWriteMask = ShaderStateValue::Constant(255.f);
    PassStencilFace stencil; // faces the cull mode leaves
    PassStencilFace stencilFront;
    PassStencilFace stencilBack;
    ShaderStateValue stencilRef = ShaderStateValue::Constant(0.f);
};

// The device descriptors a description resolves to. The device's blend descriptor carries one
// target; the other seven are resolved for the capability check.
struct ResolvedPassStates
{
    GfxBlendState blendTargets[8];
    bool perTargetBlending;
    GfxBlendState blend; // target 0 with alpha to mask, what the device gets
    GfxDepthState depth;
    GfxRasterState raster;
    GfxStencilState stencil;
};

struct PassStateCacheEntry
{
    int32_t key;
    const DeviceBlendState* blend;
    const DeviceDepthState* depth;
    const DeviceRasterState* raster;
    const DeviceStencilState* stencil;
};

// Float to integer by truncation toward zero, saturating at the int32 range; NaN gives 0.
int32_t ShaderStateToInt(float value) noexcept;

class PassRenderState
{
public:
    PassRenderState() noexcept;

    PassRenderDescription& GetDescription() noexcept { return m_Description; }
    const PassRenderDescription& GetDescription() const noexcept { return m_Description; }

    // Lists the property names the description reads (built-in names skipped), each once, marks
    // the pass for resolution at every draw when one of them is not a float of the shader's
    // defaults, and adds them to shaderIDs.
    void CollectStateProperties(const ShaderPropertySheet* shaderDefaults,
                                dynamic_array<int32_t>& shaderIDs) noexcept;
    const dynamic_array<int32_t>& GetStatePropertyIDs() const noexcept { return m_StatePropertyIDs; }
    bool ResolvesPerDraw() const noexcept { return m_ResolvePerDraw; }

    // 0 without property-driven values; else XXH32 of the resolved floats' bits.
    int32_t ComputeStateKey(const ShaderPropertySheet* material,
                            const ShaderPropertySheet* global) const noexcept;
    float ResolveValue(const ShaderStateValue& value, const ShaderPropertySheet* material,
                       const ShaderPropertySheet* global) const noexcept;
    ResolvedPassStates Resolve(const ShaderPropertySheet* material,
                               const ShaderPropertySheet* global) const noexcept;

    PassStateCacheEntry BuildDeviceStates(GfxDevice& device, const ShaderPropertySheet* material,
                                          const ShaderPropertySheet* global) const noexcept;
    void PrepareStates(GfxDevice& device, int32_t key, const ShaderPropertySheet* material,
                       const ShaderPropertySheet* global) noexcept;
    // The entry of a key; the first entry when none has it; one built now when the cache is empty
    // or the pass resolves per draw (written to scratch).
    const PassStateCacheEntry& ChooseEntry(GfxDevice& device, int32_t key,
                                           const ShaderPropertySheet* material,
                                           const ShaderPropertySheet* global,
                                           PassStateCacheEntry& scratch) noexcept;
    void ApplyStates(GfxDevice& device, const ShaderPassContext& context, const ShaderPropertySheet* material,
                     const PassStateCacheEntry& entry) const noexcept;

    int GetCacheEntryCount() const noexcept { return int(m_Cache.size()); }
    const PassStateCacheEntry& GetCacheEntry(int index) const noexcept { return m_Cache[index]; }
    bool IsInvalid() const noexcept { return m_Invalid; }
    void MarkInvalid() noexcept { m_Invalid = true; }

private:
    dynamic_array<PassStateCacheEntry> m_Cache;
    dynamic_array<int32_t> m_StatePropertyIDs;
    PassRenderDescription m_Description;
    bool m_ResolvePerDraw;
    bool m_Invalid;
};
