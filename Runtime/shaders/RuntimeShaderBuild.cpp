#include "Runtime/shaders/RuntimeShaderBuild.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <string>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/shaders/IntShader.h"
#include "Runtime/shaders/SerializedShader.h"
#include "Runtime/shaders/Shader.h"
#include "Runtime/shaders/ShaderKeywords.h"
#include "Runtime/shaders/ShaderProgram.h"
#include "Runtime/shaders/ShaderPropertySheet.h"
#include "Runtime/shaders/SubProgramBlob.h"

namespace
{
enum : int32_t
{
    kBuildPropertyColour = 0,
    kBuildPropertyVector = 1,
    kBuildPropertyFloat = 2,
    kBuildPropertyRange = 3,
    kBuildPropertyTexture = 4,
    kBuildPropertyGammaFlag = 0x20,
    kBuildChannelSlots = 32,
    kBuildNullRenderer = 4,
    kBuildMetalRenderer = 16,
};

GfxDevice* GetBuildDevice() noexcept
{
    return IsGfxDevice() ? &GetUncheckedRealGfxDevice() : nullptr;
}

bool IsBuildOnNullDevice() noexcept
{
    GfxDevice* device = GetBuildDevice();
    return device == nullptr || device->GetRenderer() == kBuildNullRenderer;
}

// Device limits are reported once per distinct text, however many variants hit them.
void BuildWarningOnce(const char* text) noexcept
{
    static std::mutex lock;
    static std::set<std::string> seen;
    {
        std::lock_guard<std::mutex> guard(lock);
        if (!seen.insert(text).second)
            return;
    }
    WarningString(text);
}

// The object name, or the shader's own name when the object has none.
const char* BuildMessageName(const Shader* shader) noexcept
{
    if (shader == nullptr)
        return "<unknown shader>";
    const char* objectName = shader->NamedObject::GetName();
    return objectName != nullptr && *objectName != 0 ? objectName : shader->GetName();
}

ShaderStateValue ConvertStateValue(const SerializedShaderFloatValue& value) noexcept
{
    return value.name.index == -1 ? ShaderStateValue::Constant(value.val)
                                  : ShaderStateValue::Property(value.name.index);
}

void ConvertStencilFace(PassStencilFace& out, const SerializedStencilOp& in) noexcept
{
    out.pass = ConvertStateValue(in.pass);
    out.fail = ConvertStateValue(in.fail);
    out.depthFail = ConvertStateValue(in.zFail);
    out.comparison = ConvertStateValue(in.comp);
}

bool IsLiteralOne(const ShaderStateValue& value) noexcept
{
    return value.nameID == -1 && value.value == 1.0f;
}

void AddUsedProperty(dynamic_array<int32_t>& usedProperties, int32_t id) noexcept
{
    if (id == -1 || ShaderPropertyName::IsBuiltin(id))
        return;
    for (int32_t existing : usedProperties)
        if (existing == id)
            return;
    usedProperties.push_back(id);
}

void ConvertPassState(PassRenderState& runtimeState, const SerializedShaderState& state,
                      dynamic_array<int32_t>& usedProperties) noexcept
{
    PassRenderDescription& d = runtimeState.GetDescription();
    d.cullMode = ConvertStateValue(state.culling);
    d.depthOffsetUnits = ConvertStateValue(state.offsetUnits);
    d.depthOffsetFactor = ConvertStateValue(state.offsetFactor);
    // Shadow casters get their bias from the light; a unit offset would double it.
    if (IsLiteralOne(d.depthOffsetFactor) && IsLiteralOne(d.depthOffsetUnits) &&
        FindShaderTag(state.m_Tags, kShaderTagLightMode) == kShaderTagShadowCaster)
    {
        d.depthOffsetFactor = ShaderStateValue::Constant(0.f);
        d.depthOffsetUnits = ShaderStateValue::Constant(0.f);
    }
    const int targets = state.rtSeparateBlend ? kSerializedRenderTargetCount : 1;
    for (int t = 0; t < targets; ++t)
    {
        const SerializedShaderRTBlendState& in = state.rtBlend[t];
        PassBlendTarget& out = d.targets[t];
        out.srcColor = ConvertStateValue(in.srcBlend);
        out.dstColor = ConvertStateValue(in.destBlend);
        out.srcAlpha = ConvertStateValue(in.srcBlendAlpha);
        out.dstAlpha = ConvertStateValue(in.destBlendAlpha);
        out.writeMask = ConvertStateValue(in.colMask);
        out.colorOp = ConvertStateValue(in.blendOp);
        out.alphaOp = ConvertStateValue(in.blendOpAlpha);
    }
    d.perTargetBlending = state.rtSeparateBlend;
    d.alphaToMask = ConvertStateValue(state.alphaToMask);
    d.depthTest = ConvertStateValue(state.zTest);
    d.depthWrite = ConvertStateValue(state.zWrite);
    d.stencilRef = ConvertStateValue(state.stencilRef);
    d.stencilReadMask = ConvertStateValue(state.stencilReadMask);
    d.stencilWriteMask = ConvertStateValue(state.stencilWriteMask);
    AddUsedProperty(usedProperties, d.stencilRef.nameID);
    ConvertStencilFace(d.stencil, state.stencilOp);
    ConvertStencilFace(d.stencilFront, state.stencilOpFront);
    ConvertStencilFace(d.stencilBack, state.stencilOpBack);
}

SubShader* BuildSubShader(const SerializedSubShader& serialized, ShaderBuildLookup& lookup,
                          Shader* shader) noexcept
{
    SubShader* sub = VEMRO_NEW(SubShader, kMemShader)();
    for (const SerializedPass& serializedPass : serialized.m_Passes)
    {
        switch (serializedPass.m_Type)
        {
        case kPassKindNormal:
            if (Pass* pass = BuildPass(serializedPass, shader))
                sub->AddPass(pass);
            break;
        case kPassKindGrab:
            sub->AddPass(BuildGrabPass(serializedPass));
            break;
        case kPassKindUsePass:
        {
            const std::string useName(serializedPass.m_UseName.c_str());
            const size_t slash = useName.rfind('/');
            dynamic_array<Pass*> used(kMemTempAlloc);
            if (slash != std::string::npos && slash != 0)
            {
                const std::string shaderName = useName.substr(0, slash);
                const std::string passName = useName.substr(slash + 1);
                Shader* other =
                    FindShaderForDependency(shaderName.c_str(), *lookup.dependencies, lookup.bakedOnly);
                IntShader* runtime = other != nullptr ? other->GetRuntimeShader() : nullptr;
                if (runtime != nullptr && runtime->GetSubShaderCount() > 0)
                    runtime->GetSubShader(0).AddPassesNamed(passName.c_str(), used);
            }
            if (used.empty())
            {
                VEMRO_DELETE(sub, kMemShader);
                return nullptr;
            }
            for (Pass* pass : used)
                sub->AddPass(pass);
            break;
        }
        default:
            break;
        }
    }
    sub->GetTags() = serialized.m_Tags;
    sub->SetLOD(serialized.m_LOD);
    return sub;
}

void BuildDefaultProperties(const SerializedShader& parsed, IntShader& runtime) noexcept
{
    ShaderPropertySheet* sheet = ShaderPropertySheet::Create(kMemShader);
    for (const SerializedProperty& property : parsed.m_PropInfo.m_Props)
    {
        const int32_t id = ShaderPropertyName::GetID(property.m_Name.c_str());
        const uint32_t gamma = (property.m_Flags & kBuildPropertyGammaFlag) != 0 ? kShaderPropFlagGamma : 0u;
        const Vector4f value(property.m_DefValue[0], property.m_DefValue[1], property.m_DefValue[2],
                             property.m_DefValue[3]);
        switch (property.m_Type)
        {
        case kBuildPropertyColour:
            sheet->SetVector(id, value, kShaderPropFlagGamma);
            break;
        case kBuildPropertyVector:
            sheet->SetVector(id, value, gamma);
            break;
        case kBuildPropertyFloat:
        case kBuildPropertyRange:
            sheet->SetFloat(id, property.m_DefValue[0], gamma);
            break;
        case kBuildPropertyTexture:
        {
            const char* defaultName = property.m_DefTexture.m_DefaultName.c_str();
            sheet->AddTextureProperty(id, property.m_DefTexture.m_TexDim,
                                      *defaultName != 0 ? ShaderPropertyName::GetID(defaultName) : -1);
            break;
        }
        default:
            break;
        }
    }
    runtime.SetDefaultProperties(sheet);
}

// The blob's first word of a parameter is its type, then rows, columns (see the blob reader).
void AddBlobParameter(SerializedSubProgram& record, const SubProgramBlobParam& param) noexcept
{
    if (!param.matrix)
        record.AddVectorParam(param.name.c_str(), param.index, param.arraySize, int8_t(param.rows),
                              int8_t(param.columns));
    else
        record.AddMatrixParam(param.name.c_str(), param.index, param.arraySize, int8_t(param.rows),
                              int8_t(param.columns));
}

struct StereoBufferSize
{
    const char* name;
    int32_t size;
};
const StereoBufferSize kBuildStereoBufferSizes[] = {
    {"VemroStereoGlobals", 1088},
    {"VemroStereoEyeIndex", 16},
    {"VemroStereoEyeIndices", 32},
    {"VemroDrawCallInfo", 16},
};

int32_t CheckConstantBufferKind(const char* name, int32_t size, const Shader* shader) noexcept
{
    for (const StereoBufferSize& expected : kBuildStereoBufferSizes)
    {
        if (std::strcmp(name, expected.name) != 0)
            continue;
        if (size == expected.size)
            return 0;
        char message[512];
        std::snprintf(
            message, sizeof(message),
            "Expected size of %s constant buffer is %i, but found %i in shader '%s'. Stereo rendering "
            "may not work.",
            expected.name, expected.size, size, BuildMessageName(shader));
        BuildWarningOnce(message);
        break;
    }
    if (std::strcmp(name, "VemroDrawCallInfo") == 0 || std::strncmp(name, "VemroInstancing", 15) == 0)
        return 1;
    return 0;
}
} // namespace

IntShader* BuildRuntimeShaderFromParsed(const SerializedShader& parsed,
                                        dynamic_array<PPtr<Shader>>& dependencies, bool bakedOnly,
                                        Shader* shader) noexcept
{
    if (!bakedOnly)
        dependencies.clear();
    IntShader* runtime = VEMRO_NEW(IntShader, kMemShader)();
    if (shader != nullptr)
        runtime->SetInstanceID(shader->GetInstanceID());
    // A shader never falls back to itself.
    if (parsed.m_FallbackName.empty() || parsed.m_FallbackName != parsed.m_Name)
        runtime->SetFallbackName(parsed.m_FallbackName.c_str());
    runtime->SetName(parsed.m_Name.c_str());
    for (const SerializedShaderDependency& dependency : parsed.m_Dependencies)
        runtime->AddDependency(dependency.from.c_str(), dependency.to.c_str());
    BuildDefaultProperties(parsed, *runtime);

    ShaderBuildLookup lookup{&dependencies, bakedOnly};
    for (const SerializedSubShader& serialized : parsed.m_SubShaders)
        if (SubShader* sub = BuildSubShader(serialized, lookup, shader))
            runtime->AddSubShader(sub);
    runtime->ResolveFallback(&lookup);
    runtime->ResolveDependencies(&lookup);
    return runtime;
}

Pass* BuildPass(const SerializedPass& serializedPass, Shader* shader) noexcept
{
    const GraphicsCaps* caps = GetGraphicsCaps();
    if ((caps == nullptr || !caps->hasDeferredRenderLoop) &&
        FindShaderTag(serializedPass.m_State.m_Tags, kShaderTagLightMode) == GetShaderTagID("DEFERRED"))
        return nullptr;
    Pass* pass = Pass::Create(kPassKindNormal);
    dynamic_array<int32_t> usedProperties(kMemShader);
    ConvertPassState(pass->GetState(), serializedPass.m_State, usedProperties);
    pass->GetTags() = serializedPass.m_State.m_Tags;
    if (serializedPass.m_State.lighting && FindShaderTag(pass->GetTags(), kShaderTagLightMode) == 0)
        pass->GetTags()[kShaderTagLightMode] = kShaderTagVertex;
    pass->SetName(serializedPass.m_State.m_Name.c_str());
    for (int type = 0; type < kSerializedProgramTypeCount; ++type)
    {
        if (((serializedPass.m_ProgramMask >> type) & 1u) == 0)
            continue;
        Program* program = BuildProgram(serializedPass.programs[type], type,
                                        serializedPass.m_State.gpuProgramID, usedProperties, shader);
        pass->AttachProgram(type, program);
        program->Release();
    }
    pass->SetUsedPropertyIDs(usedProperties);
    pass->ComputeTypeAndFlags();
    return pass;
}

Pass* BuildGrabPass(const SerializedPass& serializedPass) noexcept
{
    Pass* pass = Pass::Create(kPassKindGrab);
    pass->SetName(serializedPass.m_Name.c_str());
    pass->GetTags() = serializedPass.m_Tags;
    pass->SetGrabTextureName(serializedPass.m_TextureName.empty()
                                 ? -1
                                 : ShaderPropertyName::GetID(serializedPass.m_TextureName.c_str()));
    pass->ComputeTypeAndFlags();
    return pass;
}

Program* BuildProgram(const SerializedProgram& serializedProgram, int32_t programType, int32_t gpuProgramID,
                      dynamic_array<int32_t>& usedProperties, Shader* shader) noexcept
{
    Program* program =
        Program::Create(kMemShader, uint32_t(serializedProgram.m_SubPrograms.size()), programType);
    program->SetSerializedMarker(gpuProgramID);
    GfxDevice* device = GetBuildDevice();
    for (const SerializedSubProgram& record : serializedProgram.m_SubPrograms)
        if (SubProgram* sub = CreateSubProgram(record, usedProperties, shader))
            program->AddSubProgram(sub, device);
    return program;
}

bool IsGpuProgramTypeSupported(int32_t programType) noexcept
{
    if (IsBuildOnNullDevice())
        return true;
    const int32_t renderer = GetBuildDevice()->GetRenderer();
    if (programType == 1 || (programType >= 9 && programType <= 22) || programType == 25)
        return false;
    if (programType >= 2 && programType <= 8)
    {
        if (renderer != kGfxRendererOpenGLES20 && renderer != kGfxRendererOpenGLES3x &&
            renderer != kGfxRendererOpenGLESExtra)
            return false;
        const GraphicsCaps* caps = GetGraphicsCaps();
        if (caps == nullptr)
            return false;
        for (int i = 0; i < caps->gles.programTypeCount; ++i)
            if (caps->gles.programTypes[i] == programType)
                return true;
        return false;
    }
    if (programType == 23 || programType == 24)
        return renderer == kBuildMetalRenderer;
    return true;
}

int32_t PeekBlobEntryProgramType(const uint8_t* begin, const uint8_t* end) noexcept
{
    return int32_t(GetSubProgramBlobVersion(begin, end));
}

SerializedSubProgram* ReadBlobEntry(const uint8_t* begin, const uint8_t* end) noexcept
{
    SubProgramBlob blob;
    if (!ReadSubProgramBlob(begin, end, blob))
        return nullptr;
    SerializedSubProgram* record = VEMRO_NEW(SerializedSubProgram, kMemShader)();
    record->m_GpuProgramType = int32_t(blob.version);
    for (const std::string& keyword : blob.keywords)
    {
        const int32_t index = ShaderKeyword::Create(keyword.c_str());
        if (index != kInvalidShaderKeyword)
            record->m_KeywordSet.Enable(index);
    }
    record->m_Code.assign(blob.code.data(), blob.code.data() + blob.code.size());
    record->m_Channels.m_SourceMap |= int32_t(blob.channelMask);
    for (const auto& binding : blob.channelBindings)
        AddChannelBinding(record->m_Channels, int32_t(binding.first), int32_t(binding.second), false,
                          nullptr);
    for (const SubProgramBlobParam& param : blob.programParams)
        AddBlobParameter(*record, param);
    for (const SubProgramBlobConstantBuffer& buffer : blob.constantBuffers)
    {
        record->AddConstantBuffer(buffer.name.c_str(), int32_t(buffer.size));
        for (const SubProgramBlobParam& param : buffer.params)
            AddBlobParameter(*record, param);
    }
    for (const SubProgramBlobBinding& binding : blob.bindings)
    {
        const char* name = binding.name.c_str();
        switch (binding.kind)
        {
        case 0:
            record->AddTextureParam(name, binding.index, binding.sampler, int8_t(binding.dimension));
            break;
        case 1:
            record->AddConstantBufferBinding(name, binding.index);
            break;
        case 2:
            record->AddBufferParam(name, binding.index);
            break;
        case 3:
            record->AddUAVParam(name, binding.index, int32_t(binding.extra));
            break;
        default:
            break;
        }
    }
    return record;
}

void DestroyBlobEntry(SerializedSubProgram* record) noexcept
{
    if (record != nullptr)
        VEMRO_DELETE(record, kMemShader);
}

bool IsValidChannelBinding(int32_t source, int32_t target, dynamic_array<core::string>* errors) noexcept
{
    if ((source == 0 && target == 0) || target == -1 || (target >= 12 && target <= 27) ||
        (source == 1 && target == 2) || (source == 2 && target == 1) ||
        (source >= 3 && source <= 7 && target >= 3 && target <= 11))
        return true;
    if (errors != nullptr)
    {
        char message[96];
        std::snprintf(message, sizeof(message), "Invalid channel binding (%d to %d)", source, target);
        errors->push_back(core::string(message));
    }
    return false;
}

void AddChannelBinding(ParserBindChannels& channels, int32_t source, int32_t target, bool validate,
                       dynamic_array<core::string>* errors) noexcept
{
    if (validate && !IsValidChannelBinding(source, target, errors))
        return;
    // The channel mask has one bit per source; a source outside it names no channel.
    if (source < 0 || source >= kBuildChannelSlots)
        return;
    if (target != -1)
    {
        bool replaced = false;
        for (ShaderBindChannel& existing : channels.m_Channels)
            if (existing.target == target)
            {
                existing.source = source;
                replaced = true;
                break;
            }
        if (!replaced)
        {
            ShaderBindChannel added;
            added.source = source;
            added.target = target;
            channels.m_Channels.push_back(added);
        }
    }
    channels.m_SourceMap |= int32_t(1u << source);
}

SubProgram* CreateSubProgram(const SerializedSubProgram& record, dynamic_array<int32_t>& usedProperties,
                             Shader* shader) noexcept
{
    const GraphicsCaps* caps = GetGraphicsCaps();
    if (record.m_ShaderHardwareTier <= 2 && caps != nullptr &&
        record.m_ShaderHardwareTier != caps->activeTier)
        return nullptr;
    const char* messageName = BuildMessageName(shader);
    if (record.m_BlobIndex != kNoBlobIndex)
    {
        if (record.m_GpuProgramType != 0 && !IsGpuProgramTypeSupported(record.m_GpuProgramType))
            return nullptr;
        const uint8_t* begin = nullptr;
        const uint8_t* end = nullptr;
        char message[512];
        if (shader != nullptr &&
            GetShaderBlobEntry(shader->GetDecompressedBlob(), record.m_BlobIndex, begin, end))
        {
            const int32_t peeked = PeekBlobEntryProgramType(begin, end);
            if (peeked != 0 && !IsGpuProgramTypeSupported(peeked))
                return nullptr;
            if (SerializedSubProgram* read = ReadBlobEntry(begin, end))
            {
                read->m_ShaderHardwareTier = record.m_ShaderHardwareTier;
                SubProgram* result = CreateSubProgram(*read, usedProperties, shader);
                DestroyBlobEntry(read);
                return result;
            }
            std::snprintf(message, sizeof(message),
                          "Failed to load GpuProgram from binary shader data in '%s'.", messageName);
            LogMessage(message, 0, "", __LINE__, kScriptingWarning, shader->GetInstanceID(), 0, nullptr);
        }
        else if (!IsBuildOnNullDevice())
        {
            std::snprintf(message, sizeof(message), "Failed to find expected binary shader data in '%s'.",
                          messageName);
            LogMessage(message, 0, "", __LINE__, kScriptingWarning,
                       shader != nullptr ? shader->GetInstanceID() : 0, 0, nullptr);
        }
    }
    if (!IsGpuProgramTypeSupported(record.m_GpuProgramType))
        return nullptr;

    SubProgram* sub = VEMRO_NEW(SubProgram, kMemShader)(shader != nullptr ? shader->GetName() : "",
                                                        record.m_GpuProgramType, record.m_Code.data(),
                                                        record.m_Code.size(), nullptr, record.m_KeywordSet);
    int8_t* slots = sub->GetChannelMap();
    for (const ShaderBindChannel& binding : record.m_Channels.m_Channels)
    {
        // Sources index the attribute slots: one outside them would write beyond the map.
        if (binding.source < 0 || binding.source >= kBuildChannelSlots)
            continue;
        const int32_t attribute = binding.target - 12;
        if (attribute >= 0 && attribute <= 15)
            slots[binding.source] = int8_t(attribute);
    }
    sub->SetChannelMask(record.m_Channels.m_SourceMap);

    GpuProgramParameters* parameters = VEMRO_NEW(GpuProgramParameters, kMemShader)();
    for (const VectorParameter& p : record.m_VectorParams)
        parameters->AddVectorParam(p.m_Name.c_str(), p.m_Index, p.m_ArraySize, p.m_Type, p.m_Dim, -1,
                                   &usedProperties);
    for (const MatrixParameter& p : record.m_MatrixParams)
        parameters->AddMatrixParamDefault(p.m_Name.c_str(), p.m_Index, p.m_ArraySize, p.m_Type, p.m_RowCount,
                                          4, -1, &usedProperties);
    GfxDevice* device = GetBuildDevice();
    for (const ConstantBuffer& buffer : record.m_ConstantBuffers)
    {
        const int32_t size = int32_t((uint32_t(buffer.m_Size) + 15u) & ~15u);
        const int32_t kind = CheckConstantBufferKind(buffer.m_Name.c_str(), buffer.m_Size, shader);
        const int32_t index = parameters->AddConstantBuffer(buffer.m_Name.c_str(), size, kind);
        if (device != nullptr)
            device->UpdateConstantBuffer(ShaderPropertyName::GetID(buffer.m_Name.c_str()), nullptr,
                                         size_t(size));
        for (const VectorParameter& p : buffer.m_VectorParams)
            parameters->AddVectorParam(p.m_Name.c_str(), p.m_Index, p.m_ArraySize, p.m_Type, p.m_Dim, index,
                                       &usedProperties);
        for (const MatrixParameter& p : buffer.m_MatrixParams)
            parameters->AddMatrixParamDefault(p.m_Name.c_str(), p.m_Index, p.m_ArraySize, p.m_Type,
                                              p.m_RowCount, 4, index, &usedProperties);
    }
    for (const TextureParameter& p : record.m_TextureParams)
        parameters->AddTextureParam(p.m_Name.c_str(), p.m_Index, p.m_SamplerIndex, p.m_Dim, &usedProperties);
    char message[512];
    const int32_t textures = int32_t(parameters->GetTextureParams().size());
    if (caps != nullptr && textures > caps->maxTextureUnits)
    {
        std::snprintf(
            message, sizeof(message),
            "Shader '%s' uses %d texture parameters, more than the %d supported by the current graphics "
            "device.",
            messageName, textures, caps->maxTextureUnits);
        BuildWarningOnce(message);
        VEMRO_DELETE(parameters, kMemShader);
        VEMRO_DELETE(sub, kMemShader);
        return nullptr;
    }
    // The parameters have no place for random-write targets; only their count limits the variant.
    const int32_t uavs = int32_t(record.m_UAVParams.size());
    for (const UAVParameter& p : record.m_UAVParams)
        AddUsedProperty(usedProperties, ShaderPropertyName::GetID(p.m_Name.c_str()));
    if (caps != nullptr && uavs > caps->maxRandomWriteTargets)
    {
        std::snprintf(
            message, sizeof(message),
            "Shader '%s' uses %d random write textures, more than the %d supported by the current graphics "
            "device.",
            messageName, uavs, caps->maxRandomWriteTargets);
        BuildWarningOnce(message);
        VEMRO_DELETE(parameters, kMemShader);
        VEMRO_DELETE(sub, kMemShader);
        return nullptr;
    }
    for (const BufferBinding& p : record.m_BufferParams)
        parameters->AddBufferParam(p.m_Name.c_str(), p.m_Index, &usedProperties, 0, 0);
    parameters->Finalize();
    sub->SetParameters(parameters);
    return sub;
}
