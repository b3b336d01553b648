#include "Runtime/shaders/PassRenderState.h"

#include <xxhash.h>

#include <cmath>
#include <cstring>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/shaders/ShaderPassContext.h"
#include "Runtime/shaders/ShaderPropertyName.h"
#include "Runtime/shaders/ShaderPropertySheet.h"

namespace
{
const uint32_t kPassStateKeySeed = 0x8f37154bu;

uint8_t ClampStateToRange(float value, int32_t high)
{
    const int32_t v = ShaderStateToInt(value);
    return uint8_t(v < 0 ? 0 : v > high ? high : v);
}

bool StateValueIsDefault(const ShaderStateValue& value, float constant)
{
    return value.nameID == -1 && value.value == constant;
}

// The values a description may read from properties, in the order their names are collected.
template <class Visit>
void VisitPassStateValues(const PassRenderDescription& d, Visit visit)
{
    const int targets = d.perTargetBlending ? 8 : 1;
    for (int t = 0; t < targets; ++t)
    {
        const PassBlendTarget& target = d.targets[t];
        visit(target.srcColor);
        visit(target.dstColor);
        visit(target.srcAlpha);
        visit(target.dstAlpha);
        visit(target.writeMask);
        visit(target.colorOp);
        visit(target.alphaOp);
    }
    visit(d.alphaToMask);
    visit(d.depthWrite);
    visit(d.depthTest);
    visit(d.cullMode);
    visit(d.depthOffsetFactor);
    visit(d.depthOffsetUnits);
    visit(d.stencilReadMask);
    visit(d.stencilWriteMask);
    for (const PassStencilFace* face : {&d.stencil, &d.stencilFront, &d.stencilBack})
    {
        visit(face->comparison);
        visit(face->pass);
        visit(face->fail);
        visit(face->depthFail);
    }
}

bool ContainsStateID(const dynamic_array<int32_t>& ids, int32_t id)
{
    for (int32_t existing : ids)
        if (existing == id)
            return true;
    return false;
}
} // namespace

int32_t ShaderStateToInt(float value) noexcept
{
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.f)
        return INT32_MAX;
    if (value <= -2147483648.f)
        return INT32_MIN;
    return int32_t(value);
}

bool PassStencilFace::IsDefault() const noexcept
{
    return StateValueIsDefault(comparison, 8.f) && StateValueIsDefault(pass, 0.f) &&
           StateValueIsDefault(fail, 0.f) && StateValueIsDefault(depthFail, 0.f);
}

PassRenderState::PassRenderState() noexcept
    : m_Cache(kMemShader), m_StatePropertyIDs(kMemShader), m_ResolvePerDraw(false), m_Invalid(false)
{
}

void PassRenderState::CollectStateProperties(const ShaderPropertySheet* shaderDefaults,
                                             dynamic_array<int32_t>& shaderIDs) noexcept
{
    m_StatePropertyIDs.clear();
    m_ResolvePerDraw = false;
    VisitPassStateValues(m_Description,
                         [&](const ShaderStateValue& value)
                         {
                             if (value.nameID == -1 || ShaderPropertyName::IsBuiltin(value.nameID))
                                 return;
                             if (!ContainsStateID(m_StatePropertyIDs, value.nameID))
                                 m_StatePropertyIDs.push_back(value.nameID);
                             // Only the global sheet can supply it, and that may change at any time.
                             if (shaderDefaults == nullptr ||
                                 shaderDefaults->FindPropertyIndex(value.nameID, kShaderPropFloat) < 0)
                                 m_ResolvePerDraw = true;
                         });
    for (int32_t id : m_StatePropertyIDs)
        if (!ContainsStateID(shaderIDs, id))
            shaderIDs.push_back(id);
}

float PassRenderState::ResolveValue(const ShaderStateValue& value, const ShaderPropertySheet* material,
                                    const ShaderPropertySheet* global) const noexcept
{
    if (value.nameID == -1)
        return value.value;
    const ShaderPropertyLookup found =
        ShaderPropertySheet::LookupFloat(material, global, nullptr, value.nameID);
    float resolved;
    std::memcpy(&resolved, found.value, sizeof(resolved));
    return resolved;
}

int32_t PassRenderState::ComputeStateKey(const ShaderPropertySheet* material,
                                         const ShaderPropertySheet* global) const noexcept
{
    if (m_StatePropertyIDs.empty())
        return 0;
    dynamic_array<uint32_t> bits(kMemTempAlloc);
    bits.resize_uninitialized(m_StatePropertyIDs.size());
    for (size_t i = 0; i < m_StatePropertyIDs.size(); ++i)
    {
        const float value = ResolveValue(ShaderStateValue::Property(m_StatePropertyIDs[i]), material, global);
        std::memcpy(&bits[i], &value, sizeof(value));
    }
    return int32_t(XXH32(bits.data(), bits.size() * sizeof(uint32_t), kPassStateKeySeed));
}

ResolvedPassStates PassRenderState::Resolve(const ShaderPropertySheet* material,
                                            const ShaderPropertySheet* global) const noexcept
{
    const PassRenderDescription& d = m_Description;
    auto value = [&](const ShaderStateValue& v) { return ResolveValue(v, material, global); };
    ResolvedPassStates out;
    out.perTargetBlending = d.perTargetBlending;
    const int targets = d.perTargetBlending ? 8 : 1;
    for (int t = 0; t < targets; ++t)
    {
        const PassBlendTarget& in = d.targets[t];
        GfxBlendState& target = out.blendTargets[t];
        target.srcBlend = ClampStateToRange(value(in.srcColor), 10);
        target.dstBlend = ClampStateToRange(value(in.dstColor), 10);
        target.srcBlendAlpha = ClampStateToRange(value(in.srcAlpha), 10);
        target.dstBlendAlpha = ClampStateToRange(value(in.dstAlpha), 10);
        target.blendOp = ClampStateToRange(value(in.colorOp), 35);
        target.blendOpAlpha = ClampStateToRange(value(in.alphaOp), 35);
        target.renderTargetWriteMask = ClampStateToRange(value(in.writeMask), 15);
    }
    out.blend = out.blendTargets[0];
    out.blend.alphaToMask = value(d.alphaToMask) != 0.f ? 1 : 0;

    out.depth.depthWrite = value(d.depthWrite) != 0.f ? 1 : 0;
    out.depth.depthFunc = int8_t(ClampStateToRange(value(d.depthTest), 8));

    const int cull = ClampStateToRange(value(d.cullMode), 2);
    out.raster.cullMode = cull;
    out.raster.depthBias = ShaderStateToInt(value(d.depthOffsetFactor));
    out.raster.slopeScaledDepthBias = value(d.depthOffsetUnits);

    out.stencil.readMask = uint8_t(ShaderStateToInt(value(d.stencilReadMask)) & 0xff);
    out.stencil.writeMask = uint8_t(ShaderStateToInt(value(d.stencilWriteMask)) & 0xff);
    const PassStencilFace* front = &d.stencilFront;
    const PassStencilFace* back = &d.stencilBack;
    if (!d.stencil.IsDefault())
    {
        if (cull == 1)
            back = &d.stencil;
        else if (cull == 2)
            front = &d.stencil;
        else
            front = back = &d.stencil;
    }
    if (!front->IsDefault())
    {
        out.stencil.stencilEnable = 1;
        out.stencil.stencilFuncFront = ClampStateToRange(value(front->comparison), 8);
        out.stencil.stencilPassOpFront = ClampStateToRange(value(front->pass), 7);
        out.stencil.stencilFailOpFront = ClampStateToRange(value(front->fail), 7);
        out.stencil.stencilZFailOpFront = ClampStateToRange(value(front->depthFail), 7);
    }
    if (!back->IsDefault())
    {
        out.stencil.stencilEnable = 1;
        out.stencil.stencilFuncBack = ClampStateToRange(value(back->comparison), 8);
        out.stencil.stencilPassOpBack = ClampStateToRange(value(back->pass), 7);
        out.stencil.stencilFailOpBack = ClampStateToRange(value(back->fail), 7);
        out.stencil.stencilZFailOpBack = ClampStateToRange(value(back->depthFail), 7);
    }
    return out;
}

PassStateCacheEntry PassRenderState::BuildDeviceStates(GfxDevice& device, const ShaderPropertySheet* material,
                                                       const ShaderPropertySheet* global) const noexcept
{
    const ResolvedPassStates states = Resolve(material, global);
    PassStateCacheEntry entry;
    entry.key = 0;
    entry.blend = device.CreateBlendState(states.blend);
    entry.depth = device.CreateDepthState(states.depth);
    entry.raster = device.CreateRasterState(states.raster);
    entry.stencil = device.CreateStencilState(states.stencil);
    return entry;
}

void PassRenderState::PrepareStates(GfxDevice& device, int32_t key, const ShaderPropertySheet* material,
                                    const ShaderPropertySheet* global) noexcept
{
    for (const PassStateCacheEntry& entry : m_Cache)
        if (entry.key == key)
            return;
    PassStateCacheEntry entry = BuildDeviceStates(device, material, global);
    entry.key = key;
    m_Cache.push_back(entry);
}

const PassStateCacheEntry& PassRenderState::ChooseEntry(GfxDevice& device, int32_t key,
                                                        const ShaderPropertySheet* material,
                                                        const ShaderPropertySheet* global,
                                                        PassStateCacheEntry& scratch) noexcept
{
    if (!m_ResolvePerDraw)
    {
        for (const PassStateCacheEntry& entry : m_Cache)
            if (entry.key == key)
                return entry;
        if (!m_Cache.empty())
            return m_Cache[0];
    }
    scratch = BuildDeviceStates(device, material, global);
    scratch.key = key;
    return scratch;
}

void PassRenderState::ApplyStates(GfxDevice& device, const ShaderPassContext& context,
                                  const ShaderPropertySheet* material,
                                  const PassStateCacheEntry& entry) const noexcept
{
    device.SetBlendState(entry.blend);
    device.SetDepthState(entry.depth);
    device.SetRasterState(entry.raster);
    const int reference =
        ShaderStateToInt(ResolveValue(m_Description.stencilRef, material, context.properties));
    if (context.applyPassStencil)
        device.SetStencilState(entry.stencil, reference);
    else
        device.SetStencilState(nullptr, reference);
}
