#include "Runtime/shaders/IntShader.h"

#include <xxhash.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxThreadableDevice.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/shaders/GrabPasses.h"
#include "Runtime/shaders/ShaderPassContext.h"
#include "Runtime/shaders/ShaderProgram.h"
#include "Runtime/shaders/ShaderPropertySheet.h"

namespace
{
int32_t gGlobalMaximumShaderLOD = INT32_MAX;
std::string gCurrentRenderPipelineName;
IntShader* gErrorIntShader = nullptr;
FindIntShaderFunction gFindIntShader = nullptr;
std::vector<int32_t> gShadersWithUnsupportedVariants;
std::vector<int32_t> gShadersDrawnWithErrorShader;

void AddShaderProblemOnce(std::vector<int32_t>& list, int32_t instanceID)
{
    if (std::find(list.begin(), list.end(), instanceID) == list.end())
        list.push_back(instanceID);
}

// Whether the device can blend as one target asks.
bool BlendTargetIsSupported(const GfxBlendState& target, const GraphicsCaps& caps)
{
    if ((target.srcBlend != target.srcBlendAlpha || target.dstBlend != target.dstBlendAlpha ||
         target.blendOp != target.blendOpAlpha) &&
        !caps.hasSeparateAlphaBlend)
        return false;
    for (int op : {int(target.blendOp), int(target.blendOpAlpha)})
    {
        if ((op == 1 || op == 2) && !caps.hasBlendSubtract)
            return false;
        if ((op == 3 || op == 4) && !caps.hasBlendMinMax)
            return false;
    }
    if (target.blendOp >= 5 && target.blendOp <= 20 && !caps.hasBlendLogicOps)
        return false;
    if (target.blendOp >= 21 && target.blendOp <= 35 &&
        (!caps.hasBlendAdvanced || target.blendOpAlpha != target.blendOp))
        return false;
    if (target.blendOpAlpha >= 21 && target.blendOpAlpha <= 35 && target.blendOpAlpha != target.blendOp)
        return false;
    return true;
}

// The first subprogram of each program of the error shader's first pass.
bool UseErrorShaderPrograms(SubProgram* out[kPassProgramSlotCount])
{
    for (int slot = 0; slot < kPassProgramSlotCount; ++slot)
        out[slot] = nullptr;
    IntShader* error = gErrorIntShader;
    if (error == nullptr || error->GetSubShaderCount() == 0)
        return false;
    SubShader& sub = error->GetSubShader(std::max(0, error->GetActiveSubShaderIndex()));
    if (sub.GetValidPassCount() == 0)
        return false;
    const Pass* pass = sub.GetPass(0);
    for (int slot = 0; slot < kPassProgramSlotCount; ++slot)
        if (const Program* program = pass->GetProgram(slot);
            program != nullptr && program->GetSubProgramCount() > 0)
            out[slot] = program->GetSubProgram(0);
    return true;
}
} // namespace

int32_t GetGlobalMaximumShaderLOD() noexcept
{
    return gGlobalMaximumShaderLOD;
}
void SetGlobalMaximumShaderLOD(int32_t lod) noexcept
{
    gGlobalMaximumShaderLOD = lod;
}
const std::string& GetCurrentRenderPipelineName() noexcept
{
    return gCurrentRenderPipelineName;
}
void SetCurrentRenderPipelineName(const char* name) noexcept
{
    gCurrentRenderPipelineName = name != nullptr ? name : "";
}
IntShader* GetErrorIntShader() noexcept
{
    return gErrorIntShader;
}
void SetErrorIntShader(IntShader* shader) noexcept
{
    gErrorIntShader = shader;
}
void SetFindIntShaderFunction(FindIntShaderFunction function) noexcept
{
    gFindIntShader = function;
}
const std::vector<int32_t>& GetShadersWithUnsupportedVariants() noexcept
{
    return gShadersWithUnsupportedVariants;
}
const std::vector<int32_t>& GetShadersDrawnWithErrorShader() noexcept
{
    return gShadersDrawnWithErrorShader;
}
void ClearShaderProblemLists() noexcept
{
    gShadersWithUnsupportedVariants.clear();
    gShadersDrawnWithErrorShader.clear();
}

// ---------------------------------------------------------------------------------------------
Pass::Pass(PassKind kind) noexcept
    : m_UsedPropertyIDs(kMemShader), m_Programs(), m_RemovedKeywordSets(kMemShader), m_PassType(kPassAlways),
      m_Kind(kind), m_RefCount(1), m_PassFlags(0), m_GrabTextureName(-1)
{
}

Pass* Pass::Create(PassKind kind) noexcept
{
    return VEMRO_NEW(Pass, kMemShader)(kind);
}

Pass::~Pass() noexcept
{
    for (Program*& program : m_Programs)
        if (program != nullptr)
            program->Release();
}

void Pass::Release() noexcept
{
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
        Pass* self = this;
        self->~Pass();
        FreeWithLabel(self, kMemShader);
    }
}

void Pass::ComputeTypeAndFlags() noexcept
{
    m_PassType = GetPassTypeFromTags(m_Tags);
    m_PassFlags = GetPassFlagsFromTags(m_Tags);
}

bool Pass::IsSupported(const char* shaderName, const ShaderPropertySheet* shaderDefaults) const noexcept
{
    if (m_Kind == kPassKindUsePass)
        return false;
    const GraphicsCaps* caps = GetGraphicsCaps();
    if (m_Kind == kPassKindGrab)
        return caps != nullptr && caps->npotRenderTextureSupport > 0;
    if (m_Programs[kShaderVertex] == nullptr)
    {
        PrintfConsole("WARNING: Shader Unsupported: '%s' - Pass '%s' has no vertex shader\n", shaderName,
                      m_Name.c_str());
        return false;
    }
    if (m_Programs[kShaderFragment] == nullptr)
    {
        PrintfConsole("WARNING: Shader Unsupported: '%s' - Pass '%s' has no fragment shader\n", shaderName,
                      m_Name.c_str());
        return false;
    }
    if (m_State.IsInvalid())
        return false;
    if (caps == nullptr)
        return true;
    const ResolvedPassStates states = m_State.Resolve(shaderDefaults, nullptr);
    if (states.perTargetBlending && !caps->hasBlendPerRenderTarget)
        return false;
    const int targets = states.perTargetBlending ? 8 : 1;
    for (int t = 0; t < targets; ++t)
        if (!BlendTargetIsSupported(states.blendTargets[t], *caps))
            return false;
    return true;
}

void Pass::AttachProgram(int slot, Program* program) noexcept
{
    if (slot < 0 || slot >= kPassProgramSlotCount || program == nullptr)
        return;
    if (!program->HasSubPrograms() || program->GetSubProgramCount() == 0)
    {
        m_State.MarkInvalid();
        return;
    }
    {
        WriteSpinLockScope write(m_RemovedLock);
        program->CopyRemovedKeywords(m_RemovedKeywordSets);
    }
    program->AddRef();
    if (m_Programs[slot] != nullptr)
        m_Programs[slot]->Release();
    m_Programs[slot] = program;
}

void Pass::MergeRemovedKeywords() noexcept
{
    WriteSpinLockScope write(m_RemovedLock);
    for (Program* program : m_Programs)
        if (program != nullptr)
            program->CopyRemovedKeywords(m_RemovedKeywordSets);
}

bool Pass::HasRemovedVariants() const noexcept
{
    ReadSpinLockScope read(m_RemovedLock);
    if (m_RemovedKeywordSets.empty())
        return false;
    for (const Program* program : m_Programs)
        if (program != nullptr && program->ContainsAny(m_RemovedKeywordSets))
            return true;
    return false;
}

void Pass::PruneRemovedVariants() noexcept
{
    if (!HasRemovedVariants())
        return;
    dynamic_array<ShaderKeywordSet> removed(kMemTempAlloc);
    {
        ReadSpinLockScope read(m_RemovedLock);
        removed = m_RemovedKeywordSets;
    }
    for (Program* program : m_Programs)
    {
        if (program == nullptr)
            continue;
        program->RemoveSubProgramsWith(removed);
        if (program->GetSubProgramCount() == 0)
            m_State.MarkInvalid();
    }
}

bool Pass::SelectPassPrograms(const IntShader* shader, SubProgram* out[kPassProgramSlotCount],
                              const ShaderPassContext& context, GfxDevice* device) noexcept
{
    const ShaderKeywordSet requested = context.keywords;
    bool sawUnsupported = false;
    bool failed = false;
    bool stands = false;
    bool everUnsupported = false;
    for (int round = 0; round < kPassSelectionRounds; ++round)
    {
        bool restart = false;
        for (int slot = 0; slot < kPassProgramSlotCount; ++slot)
            out[slot] = nullptr;
        for (int slot = 0; slot < kPassProgramSlotCount && !restart; ++slot)
        {
            Program* program = m_Programs[slot];
            if (program == nullptr)
                continue;
            ShaderKeywordSet variant;
            int32_t status = kSubProgramFound;
            out[slot] = program->FindSubProgram(requested, &variant, status, device);
            if (status != kSubProgramUnsupported)
                continue;
            sawUnsupported = true;
            everUnsupported = true;
            for (Program* other : m_Programs)
                if (other != nullptr)
                {
                    other->AddRemovedKeywords(requested);
                    other->AddRemovedKeywords(variant);
                }
            if (round + 1 < kPassSelectionRounds)
                restart = true;
            else
                failed = true;
        }
        if (restart)
            continue;
        if (!sawUnsupported)
        {
            stands = !failed;
            break;
        }
        MergeRemovedKeywords();
        if (!HasRemovedVariants())
        {
            stands = !m_State.IsInvalid() && !failed;
            break;
        }
        if (context.jobified)
        {
            WarningString(
                "ShaderProgram is unsupported, but because jobified rendering is enabled the ShaderProgram "
                "can not be removed.");
            stands = !m_State.IsInvalid() && !failed;
            break;
        }
        PruneRemovedVariants();
        if (m_State.IsInvalid())
        {
            stands = false;
            break;
        }
        sawUnsupported = false;
        failed = false;
    }
    if (stands && out[kShaderVertex] == nullptr && out[kShaderFragment] != nullptr)
    {
        const GpuProgram* fragment = out[kShaderFragment]->GetGpuProgram();
        if (fragment != nullptr && fragment->GetImplementationKind() == 6)
            stands = false;
    }
    if (stands)
        return true;
    UseErrorShaderPrograms(out);
    if (shader != nullptr)
        AddShaderProblemOnce(everUnsupported ? gShadersWithUnsupportedVariants : gShadersDrawnWithErrorShader,
                             shader->GetInstanceID());
    return false;
}

uint32_t Pass::HashPassProgramValues(GfxDevice& device, const ShaderKeywordSet& keywords,
                                     const ShaderPropertySheet* material,
                                     const ShaderPropertySheet* global) noexcept
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    const uint64_t identity = uint64_t(reinterpret_cast<uintptr_t>(this));
    bytes.resize_uninitialized(sizeof(identity) + sizeof(keywords.words));
    std::memcpy(bytes.data(), &identity, sizeof(identity));
    std::memcpy(bytes.data() + sizeof(identity), keywords.words, sizeof(keywords.words));
    for (Program* program : m_Programs)
    {
        if (program == nullptr)
            continue;
        int32_t status = kSubProgramFound;
        SubProgram* sub = program->FindSubProgram(keywords, nullptr, status, &device);
        if (sub != nullptr && sub->GetParameters() != nullptr)
            sub->GetParameters()->PrepareValues(device.GetBuiltinParamValues(), material, global, bytes, 0,
                                                nullptr, nullptr);
    }
    return XXH32(bytes.data(), bytes.size(), kShaderProgramHashSeed);
}

uint32_t ComputeShadowCasterHash(Pass& pass, const ShaderKeywordSet& keywords,
                                 const ShaderPropertySheet* sheet, const ShaderPassContext* context) noexcept
{
    if (IsGfxDevice())
        return pass.HashPassProgramValues(GetGfxDevice(), keywords, sheet,
                                          context != nullptr ? context->properties : nullptr);
    uint8_t bytes[sizeof(uint64_t) + sizeof(keywords.words)];
    const uint64_t identity = uint64_t(reinterpret_cast<uintptr_t>(&pass));
    std::memcpy(bytes, &identity, sizeof(identity));
    std::memcpy(bytes + sizeof(identity), keywords.words, sizeof(keywords.words));
    return XXH32(bytes, sizeof(bytes), kShaderProgramHashSeed);
}

uint32_t ComputeStateKey(const dynamic_array<int32_t>& stateProperties, const ShaderPropertySheet* sheet,
                         const ShaderPropertySheet* global) noexcept
{
    if (stateProperties.empty())
        return 0;
    // Most shaders reference a handful of properties: no allocation for those.
    constexpr size_t kStackValues = 2000 / sizeof(float) - 1;
    float stackValues[kStackValues];
    dynamic_array<float> heapValues(kMemTempAlloc);
    float* values = stackValues;
    if (stateProperties.size() > kStackValues)
    {
        heapValues.resize_uninitialized(stateProperties.size());
        values = heapValues.data();
    }
    for (size_t i = 0; i < stateProperties.size(); ++i)
    {
        const ShaderPropertyLookup found =
            ShaderPropertySheet::LookupFloat(sheet, global, nullptr, stateProperties[i]);
        std::memcpy(&values[i], found.value, sizeof(float));
    }
    return XXH32(values, stateProperties.size() * sizeof(float), kShaderProgramHashSeed);
}

int32_t Pass::ApplyPass(GfxDevice& device, const ShaderPropertySheet* material, int32_t stateKey,
                        const ShaderPassContext& context, const IntShader* shader,
                        SubProgram* outSubPrograms[kPassProgramSlotCount]) noexcept
{
    device.RecordSetPassCall();
    SubProgram* chosen[kPassProgramSlotCount] = {};
    if (m_Kind != kPassKindNormal)
    {
        if (m_Kind == kPassKindGrab)
            ApplyGrabPass(*this, context);
        if (outSubPrograms != nullptr)
            std::copy(chosen, chosen + kPassProgramSlotCount, outSubPrograms);
        return -1;
    }
    SelectPassPrograms(shader, chosen, context, &device);

    GpuProgram* programs[kShaderTypeCount] = {};
    const GpuProgramParameters* parameters[kShaderTypeCount] = {};
    for (int slot = 0; slot < kPassProgramSlotCount; ++slot)
        if (chosen[slot] != nullptr)
        {
            programs[slot] = chosen[slot]->EnsureGpuProgram(device);
            parameters[slot] = chosen[slot]->GetParameters();
        }
    if (device.IsThreadable())
    {
        dynamic_array<uint8_t> values(kMemTempAlloc);
        const uint8_t* buffers[kShaderTypeCount] = {};
        GpuProgram* usedPrograms[kShaderTypeCount] = {};
        const GpuProgramParameters* usedParameters[kShaderTypeCount] = {};
        PackShaderStageParameters(values, device.GetBuiltinParamValues(), programs, parameters, buffers,
                                  usedPrograms, usedParameters, material, context.properties);
        static_cast<GfxThreadableDevice&>(device).SetShadersThreadable(usedPrograms, usedParameters, buffers);
    }
    else
    {
        device.SetShadersMainThread(programs, parameters, material);
    }

    PassStateCacheEntry scratch;
    const PassStateCacheEntry& entry =
        m_State.ChooseEntry(device, stateKey, material, context.properties, scratch);
    m_State.ApplyStates(device, context, material, entry);

    if (outSubPrograms != nullptr)
        std::copy(chosen, chosen + kPassProgramSlotCount, outSubPrograms);
    return chosen[kShaderVertex] != nullptr ? chosen[kShaderVertex]->GetChannelMask() : -1;
}

// ---------------------------------------------------------------------------------------------
SubShader::SubShader() noexcept
    : m_Passes(kMemShader), m_LOD(0), m_RenderPathMask(0), m_HasForwardAdd(false),
      m_DirectionalOnlyForwardBase(false), m_ForwardAddShadows(false), m_LitPasses(false), m_CastsShadows(1),
      m_ShadowCasterPass(-1), m_Queue(-1)
{
}

SubShader::~SubShader() noexcept
{
    for (Pass* pass : m_Passes)
        pass->Release();
}

void SubShader::AddPass(Pass* pass) noexcept
{
    if (pass != nullptr)
        m_Passes.push_back(pass);
}

void SubShader::CopyFrom(const SubShader& other) noexcept
{
    for (Pass* pass : m_Passes)
        pass->Release();
    m_Passes.clear();
    for (Pass* pass : other.m_Passes)
    {
        pass->AddRef();
        m_Passes.push_back(pass);
    }
    m_Tags = other.m_Tags;
    m_LOD = other.m_LOD;
    m_CastsShadows = other.m_CastsShadows;
    m_ShadowCasterPass = other.m_ShadowCasterPass;
    m_RenderPathMask = 0;
    m_HasForwardAdd = false;
    m_DirectionalOnlyForwardBase = false;
    m_ForwardAddShadows = false;
    m_LitPasses = false;
    m_Queue = -1;
}

void SubShader::AddPassesNamed(const char* name, dynamic_array<Pass*>& out) const noexcept
{
    for (Pass* pass : m_Passes)
        if (name != nullptr && pass->GetName() == name)
        {
            pass->AddRef();
            out.push_back(pass);
        }
}

int SubShader::FindShadowCasterPass() const noexcept
{
    const ShaderTagID caster = GetPassTypeTagID(kPassShadowCaster);
    for (size_t i = 0; i < m_Passes.size(); ++i)
        if (FindShaderTag(m_Passes[i]->GetTags(), kShaderTagLightMode) == caster)
            return int(i);
    return -1;
}

bool SubShader::RemoveUnsupportedPasses(const char* shaderName,
                                        const ShaderPropertySheet* shaderDefaults) noexcept
{
    uint32_t removedTypes = 0;
    uint32_t removedGroups = 0;
    for (size_t i = 0; i < m_Passes.size();)
    {
        Pass* pass = m_Passes[i];
        pass->ComputeTypeAndFlags();
        if (pass->IsSupported(shaderName, shaderDefaults))
        {
            ++i;
            continue;
        }
        const auto lightMode = pass->GetTags().find(kShaderTagLightMode);
        if (lightMode == pass->GetTags().end() || lightMode->second == kShaderTagVertex ||
            lightMode->second == kShaderTagVertexLM || lightMode->second == kShaderTagVertexLMRGBM)
            return false;
        removedTypes |= 1u << pass->GetPassType();
        const int32_t group = GetPassTypeRenderPathGroup(pass->GetPassType());
        if (group != kRenderPathGroupNone)
            removedGroups |= 1u << group;
        pass->Release();
        m_Passes.erase(m_Passes.begin() + i);
    }
    if (removedTypes != 0)
    {
        // A render path is usable only with all its passes.
        for (size_t i = 0; i < m_Passes.size();)
        {
            Pass* pass = m_Passes[i];
            const int32_t group = GetPassTypeRenderPathGroup(pass->GetPassType());
            if ((removedTypes >> pass->GetPassType()) & 1 ||
                (group != kRenderPathGroupNone && ((removedGroups >> group) & 1)))
            {
                pass->Release();
                m_Passes.erase(m_Passes.begin() + i);
                continue;
            }
            ++i;
        }
        m_ShadowCasterPass = FindShadowCasterPass();
    }
    if (!m_Passes.empty())
        return true;
    PrintfConsole("WARNING: Shader Unsupported: '%s' - All passes removed\n", shaderName);
    return false;
}

void SubShader::PostLoad(const IntShader& shader) noexcept
{
    m_RenderPathMask = 0;
    m_ForwardAddShadows = false;
    m_LitPasses = false;
    bool hasAlways = false;
    for (Pass* pass : m_Passes)
    {
        pass->ComputeTypeAndFlags();
        const ShaderPassType type = pass->GetPassType();
        const int32_t group = GetPassTypeRenderPathGroup(type);
        if (group != kRenderPathGroupNone)
            m_RenderPathMask |= 1 << group;
        m_LitPasses = (m_RenderPathMask & 13) != 0;
        if (type == kPassAlways)
            hasAlways = true;
        if (type == kPassForwardBase && (pass->GetPassFlags() & kPassFlagOnlyDirectional))
            m_DirectionalOnlyForwardBase = true;
        if (type == kPassForwardAdd)
        {
            m_HasForwardAdd = true;
            bool shadows = pass->GetTags().count(kShaderTagShadowSupport) != 0;
            for (int slot = 0; slot < kPassProgramSlotCount && !shadows; ++slot)
                if (const Program* program = pass->GetProgram(slot))
                    shadows = program->UsesKeywordsFiveToSeven();
            if (shadows)
                m_ForwardAddShadows = true;
        }
    }
    if (m_RenderPathMask == 0 && hasAlways)
        m_RenderPathMask = 5;
    m_LitPasses = (m_RenderPathMask & 13) != 0;
    m_ShadowCasterPass = FindShadowCasterPass();
    if (FindShaderTag(m_Tags, kShaderTagForceNoShadowCasting) == kShaderTagTrue)
        m_CastsShadows = 0;
    m_Queue = -1;
    if (const ShaderTagID queueTag = FindShaderTag(m_Tags, kShaderTagQueue); queueTag != 0)
    {
        const std::string text = GetShaderTagName(queueTag);
        int32_t queue = -1;
        if (ParseRenderQueue(text.c_str(), queue))
            m_Queue = queue;
        else
        {
            char message[512];
            std::snprintf(message, sizeof(message), "Shader %s uses undefined Queue: '%s'",
                          shader.GetName().empty() ? "Unknown" : shader.GetName().c_str(), text.c_str());
            LogMessage(message, 0, "", __LINE__, kError, shader.GetInstanceID(), 0, nullptr);
        }
    }
}

// ---------------------------------------------------------------------------------------------
IntShader::IntShader() noexcept
    : m_BestSubShader{-1, -1, -1, -1, -1, -1}, m_ActiveSubShader(0), m_Queue(kDefaultShaderQueue),
      m_MaximumLOD(-1), m_IgnoreProjector(0), m_DisableBatching(0), m_LitPasses(false),
      m_StatePropertyIDs(kMemShader), m_DefaultProperties(nullptr), m_InstanceID(0)
{
}

IntShader::~IntShader() noexcept
{
    for (SubShader* sub : m_SubShaders)
        VEMRO_DELETE(sub, kMemShader);
    if (m_DefaultProperties != nullptr)
        m_DefaultProperties->Release();
}

void IntShader::AddSubShader(SubShader* subShader) noexcept
{
    if (subShader != nullptr)
        m_SubShaders.push_back(subShader);
}

void IntShader::SetDefaultProperties(ShaderPropertySheet* sheet) noexcept
{
    if (m_DefaultProperties != nullptr)
        m_DefaultProperties->Release();
    m_DefaultProperties = sheet;
}

void IntShader::SetFallbackName(const char* name) noexcept
{
    m_FallbackName = name != nullptr ? name : "";
    if (m_FallbackName == m_Name)
        m_FallbackName.clear(); // a shader is never its own fallback
}

void IntShader::AddDependency(const char* dependencyName, const char* shaderName) noexcept
{
    m_Dependencies.emplace_back(dependencyName != nullptr ? dependencyName : "",
                                shaderName != nullptr ? shaderName : "");
}

void IntShader::ResolveFallback(void* loadingList) noexcept
{
    if (m_FallbackName.empty())
        return;
    bool exists = false;
    IntShader* fallback =
        gFindIntShader != nullptr ? gFindIntShader(m_FallbackName.c_str(), loadingList, &exists) : nullptr;
    if (fallback == nullptr)
    {
        if (exists)
            PrintfConsole("Shader '%s': failed to set fallback shader '%s'\n", m_Name.c_str(),
                          m_FallbackName.c_str());
        else
            PrintfConsole("Shader '%s': fallback shader '%s' not found\n", m_Name.c_str(),
                          m_FallbackName.c_str());
        return;
    }
    if (fallback == this)
        return;
    const size_t count = fallback->m_SubShaders.size();
    for (size_t i = 0; i < count; ++i)
    {
        SubShader* copy = VEMRO_NEW(SubShader, kMemShader)();
        copy->CopyFrom(*fallback->m_SubShaders[i]);
        m_SubShaders.push_back(copy);
    }
}

void IntShader::ResolveDependencies(void* loadingList) noexcept
{
    for (const auto& dependency : m_Dependencies)
        if (bool exists = false;
            gFindIntShader == nullptr ||
            (gFindIntShader(dependency.second.c_str(), loadingList, &exists) == nullptr && !exists))
            PrintfConsole("Shader '%s': dependency '%s' shader '%s' not found\n", m_Name.c_str(),
                          dependency.first.c_str(), dependency.second.c_str());
    RemoveUnsupportedSubShadersOnly();
    for (SubShader* sub : m_SubShaders)
        for (int p = 0; p < sub->GetValidPassCount(); ++p)
            sub->GetPass(p)->GetState().CollectStateProperties(m_DefaultProperties, m_StatePropertyIDs);
}

void IntShader::RemoveUnsupportedSubShadersOnly() noexcept
{
    for (size_t i = m_SubShaders.size(); i-- > 0;)
        if (!m_SubShaders[i]->RemoveUnsupportedPasses(m_Name.c_str(), m_DefaultProperties))
        {
            VEMRO_DELETE(m_SubShaders[i], kMemShader);
            m_SubShaders.erase(m_SubShaders.begin() + i);
        }
}
void IntShader::RemoveUnsupportedSubShaders() noexcept
{
    for (SubShader* sub : m_SubShaders)
        for (int p = 0; p < sub->GetValidPassCount(); ++p)
        {
            sub->GetPass(p)->MergeRemovedKeywords();
            sub->GetPass(p)->PruneRemovedVariants();
        }
    RemoveUnsupportedSubShadersOnly();
}
const char* IntShader::FindDependency(const char* name) const noexcept
{
    for (const auto& dependency : m_Dependencies)
        if (dependency.first == name)
            return dependency.second.c_str();
    return nullptr;
}
void IntShader::PostLoad() noexcept
{
    m_LitPasses = false;
    for (SubShader* sub : m_SubShaders)
    {
        sub->PostLoad(*this);
        m_LitPasses = m_LitPasses || sub->HasLitPasses();
    }
    const int32_t limit = m_MaximumLOD == -1 ? gGlobalMaximumShaderLOD : m_MaximumLOD;
    int32_t active = -1;
    for (int path = 0; path < kRenderPathGroupCount; ++path)
    {
        m_BestSubShader[path] = -1;
        for (size_t i = 0; i < m_SubShaders.size(); ++i)
        {
            const SubShader& sub = *m_SubShaders[i];
            if (sub.GetValidPassCount() == 0 || sub.GetLOD() > limit)
                continue;
            const ShaderTagID pipeline = FindShaderTag(sub.GetTags(), kShaderTagRenderPipeline);
            if (pipeline != 0 && GetShaderTagName(pipeline) != gCurrentRenderPipelineName)
                continue;
            if (active == -1)
                active = int32_t(i);
            if ((sub.GetRenderPathMask() >> path) & 1)
            {
                m_BestSubShader[path] = int32_t(i);
                break;
            }
        }
    }
    // A render path may not use a worse subshader than an earlier path found.
    for (int path = 2; path < kRenderPathGroupCount; ++path)
    {
        if (m_BestSubShader[path] == -1)
            continue;
        for (int earlier = 0; earlier < path; ++earlier)
            if (m_BestSubShader[earlier] != -1 && m_BestSubShader[earlier] < m_BestSubShader[path])
            {
                m_BestSubShader[path] = -1;
                break;
            }
    }
    m_ActiveSubShader = active == -1 ? 0 : active;
    m_Queue = kDefaultShaderQueue;
    m_IgnoreProjector = 0;
    m_DisableBatching = 0;
    if (m_SubShaders.empty())
        return;
    const SubShader& activeSub = *m_SubShaders[size_t(m_ActiveSubShader)];
    if (const ShaderTagID queueTag = FindShaderTag(activeSub.GetTags(), kShaderTagQueue); queueTag != 0)
    {
        const std::string text = GetShaderTagName(queueTag);
        int32_t queue = kDefaultShaderQueue;
        if (ParseRenderQueue(text.c_str(), queue))
            m_Queue = queue;
        else
        {
            char message[512];
            std::snprintf(message, sizeof(message), "Shader %s uses undefined Queue: '%s'", GetMessageName(),
                          text.c_str());
            LogMessage(message, 0, "", __LINE__, kError, m_InstanceID, 0, nullptr);
        }
    }
    if (FindShaderTag(activeSub.GetTags(), kShaderTagIgnoreProjector) == kShaderTagTrue)
        m_IgnoreProjector = 1;
    const ShaderTagID batching = FindShaderTag(activeSub.GetTags(), kShaderTagDisableBatching);
    m_DisableBatching = batching == kShaderTagTrue ? 1 : batching == kShaderTagLodFading ? 2 : 0;
}

int32_t IntShader::GetSubShaderQueue(int index) const noexcept
{
    if (index < 0 || size_t(index) >= m_SubShaders.size())
        return m_Queue;
    const int32_t own = m_SubShaders[size_t(index)]->GetQueue();
    return own != -1 ? own : m_Queue;
}

ShaderTagID IntShader::GetTag(ShaderTagID tag, bool activeOnly) const noexcept
{
    if (m_SubShaders.empty())
        return 0;
    if (activeOnly)
        return FindShaderTag(m_SubShaders[size_t(m_ActiveSubShader)]->GetTags(), tag);
    for (const SubShader* sub : m_SubShaders)
        if (const ShaderTagID value = FindShaderTag(sub->GetTags(), tag); value != 0)
            return value;
    return 0;
}

void IntShader::EnsureStateObjects(int32_t stateKey, const ShaderPropertySheet* sheet,
                                   const ShaderPropertySheet* global) const noexcept
{
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    for (SubShader* sub : m_SubShaders)
        for (int p = 0; p < sub->GetValidPassCount(); ++p)
            sub->GetPass(p)->GetState().PrepareStates(device, stateKey, sheet, global);
}

ShaderPropertySheet* IntShader::MakeProperties(MemLabelIdentifier label) const noexcept
{
    ShaderPropertySheet* sheet = ShaderPropertySheet::Create(label);
    if (m_DefaultProperties != nullptr)
        sheet->CopyFrom(*m_DefaultProperties);
    return sheet;
}
