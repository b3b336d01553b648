#include "Runtime/shaders/Shader.h"

#include <cstdio>
#include <type_traits>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/utilities/Compression.h"
#include "Runtime/objects/TransferKinds.h"
#include "Runtime/objects/TypeManager.h"
#include "Runtime/player/BuiltinResourceManager.h"
#include "Runtime/serialize/BinaryStreamReader.h"
#include "Runtime/serialize/BinaryStreamWriter.h"
#include "Runtime/serialize/PPtrRemapTransfer.h"
#include "Runtime/serialize/TransferRoot.h"
#include "Runtime/shaders/IntShader.h"
#include "Runtime/shaders/RuntimeShaderBuild.h"
#include "Runtime/shaders/ScriptMapper.h"
#include "Runtime/shaders/SerializedShader.h"
#include "Runtime/shaders/ShaderPropertySheet.h"

TypeRTTI Shader::ms_Type = TYPE_RTTI_UNREGISTERED;

namespace
{
Object* ShaderFactory(MemLabelIdentifier label, ObjectCreationMode mode) noexcept
{
    return VEMRO_NEW(Shader, label)(label, mode);
}

Shader* gErrorShaderObject = nullptr;
Shader* gClearShaderObject = nullptr;
bool gShaderMaximumLODInitialised = false;
std::vector<int32_t> gShaderSupportRecheckQueue;
std::vector<int32_t> gShaderReplaceQueue;
SetPassCache gShaderSetPassCache;
ResetMaterialsUsingShaderFunction gResetMaterialsUsingShader = nullptr;

void InitialiseShaderMaximumLODOnce() noexcept
{
    if (gShaderMaximumLODInitialised)
        return;
    gShaderMaximumLODInitialised = true;
    SetGlobalMaximumShaderLOD(INT32_MAX);
}

void InvalidateSetPassCacheFor(const Shader& shader) noexcept
{
    if (gShaderSetPassCache.shaderInstanceID == shader.GetInstanceID())
        gShaderSetPassCache.channelMask = -1;
}

IntShader* FindIntShaderForShaderBuild(const char* name, void* loadingList, bool* shaderExists) noexcept
{
    if (shaderExists != nullptr)
        *shaderExists = false;
    if (loadingList == nullptr)
        return nullptr;
    ShaderBuildLookup& lookup = *static_cast<ShaderBuildLookup*>(loadingList);
    Shader* found = FindShaderForDependency(name, *lookup.dependencies, lookup.bakedOnly);
    if (found == nullptr)
        return nullptr;
    if (shaderExists != nullptr)
        *shaderExists = true;
    // An unsupported fallback has nothing of its own to lend; taking the error form's subshaders
    // would hide that this shader cannot run either.
    IntShader* runtime = found->GetRuntimeShader();
    return runtime == GetErrorIntShader() ? nullptr : runtime;
}

void ResetMaterialsUsingShader(Shader* shader) noexcept
{
    if (gResetMaterialsUsingShader != nullptr)
        gResetMaterialsUsingShader(shader);
}

const uint32_t kShaderPlatformByRenderer[] = {20, 1,  4,  20, 20, 20, 20, 20, 5,  20, 20, 9,
                                              10, 11, 12, 20, 14, 15, 4,  16, 17, 18, 19};
constexpr int32_t kNullDeviceRenderer = 4;
// A stored entry may not claim to grow more than this: its length sizes an allocation before any
// byte is decoded.
constexpr uint64_t kMaxShaderBlobExpansion = 256;

int32_t GetRunningRenderer() noexcept
{
    // Without any device nothing will run the programs: read like the null device.
    if (!IsGfxDevice())
        return kNullDeviceRenderer;
    return GetUncheckedRealGfxDevice().GetRenderer();
}

// The compressed-blob vector with its alignment point inside the field, after its "Array".
template <class TransferFunction>
void TransferCompressedBlob(TransferFunction& transfer, dynamic_array<uint8_t>& blob) noexcept
{
    if constexpr (std::is_same_v<TransferFunction, TypeTreeGenerator>)
    {
        transfer.BeginTransfer("compressedBlob", "vector", &blob, 0);
        int32_t count = 0;
        transfer.BeginArrayTransfer("Array", "Array", count, 0);
        uint8_t element = 0;
        transfer.Transfer(element, "data", 0);
        transfer.EndArrayTransfer();
        transfer.Align();
        transfer.EndTransfer();
    }
    else
    {
        transfer.Transfer(blob, "compressedBlob");
        transfer.Align();
    }
}
} // namespace

uint32_t GetShaderCompilerPlatform(int32_t renderer) noexcept
{
    if (renderer < 0 ||
        size_t(renderer) >= sizeof(kShaderPlatformByRenderer) / sizeof(kShaderPlatformByRenderer[0]))
        return 20;
    return kShaderPlatformByRenderer[renderer];
}

int32_t ChooseShaderPlatformEntry(const dynamic_array<uint32_t>& platforms, int32_t renderer) noexcept
{
    if (renderer == kNullDeviceRenderer)
        return 0;
    const uint32_t platform = GetShaderCompilerPlatform(renderer);
    for (size_t i = 0; i < platforms.size(); ++i)
        if (platforms[i] == platform)
            return int32_t(i);
    char message[128];
    std::snprintf(message, sizeof(message),
                  "Desired shader compiler platform %u is not available in shader blob", platform);
    ErrorString(message);
    return 0;
}

bool DecompressShaderPlatformEntry(const dynamic_array<uint32_t>& offsets,
                                   const dynamic_array<uint32_t>& compressedLengths,
                                   const dynamic_array<uint32_t>& decompressedLengths,
                                   const dynamic_array<uint8_t>& compressedBlob, int32_t index,
                                   dynamic_array<uint8_t>& blob) noexcept
{
    if (index < 0 || size_t(index) >= offsets.size() || size_t(index) >= compressedLengths.size() ||
        size_t(index) >= decompressedLengths.size())
        return false;
    const uint64_t offset = offsets[size_t(index)];
    const uint64_t compressedLength = compressedLengths[size_t(index)];
    const uint64_t decompressedLength = decompressedLengths[size_t(index)];
    if (compressedLength == 0 || decompressedLength == 0 ||
        offset + compressedLength > compressedBlob.size() ||
        decompressedLength > compressedLength * kMaxShaderBlobExpansion)
        return false;

    IDecompressor* decompressor = CreateDecompressor(kCompressionLz4HC, kMemTempAlloc);
    if (decompressor == nullptr)
        return false;
    blob.resize_uninitialized(size_t(decompressedLength));
    uint64_t sourceSize = compressedLength;
    uint64_t produced = decompressedLength;
    const bool decoded =
        decompressor->DecompressMemory(compressedBlob.data() + offset, &sourceSize, blob.data(), &produced);
    VEMRO_DELETE(decompressor, kMemTempAlloc);
    // A short or failed decode would leave bytes the programs would read as code.
    if (!decoded || produced != decompressedLength)
    {
        blob.clear();
        return false;
    }
    return true;
}

bool GetShaderBlobEntry(const dynamic_array<uint8_t>& blob, uint32_t index, const uint8_t*& begin,
                        const uint8_t*& end) noexcept
{
    auto read32 = [&blob](uint64_t position) noexcept
    {
        return uint32_t(blob[size_t(position)]) | uint32_t(blob[size_t(position + 1)]) << 8 |
               uint32_t(blob[size_t(position + 2)]) << 16 | uint32_t(blob[size_t(position + 3)]) << 24;
    };
    const uint64_t size = blob.size();
    if (size < 4 || index >= read32(0))
        return false;
    const uint64_t record = 4 + uint64_t(index) * 8;
    if (record + 8 > size)
        return false;
    const uint64_t offset = read32(record);
    const uint64_t length = read32(record + 4);
    if (offset > size || length > size - offset)
        return false;
    begin = blob.data() + offset;
    end = begin + length;
    return true;
}

Shader::Shader(MemLabelIdentifier label, ObjectCreationMode mode) noexcept
    : NamedObject(label), m_RuntimeShader(GetErrorIntShader()), m_ShadowCasterPass(nullptr),
      m_ShadowCasterPassIndex(0), m_ShaderName(kMemString), m_ParsedForm(nullptr),
      m_DecompressedBlob(kMemShader), m_Dependencies(kMemShader), m_ShaderIsBaked(false), m_NeedsBuild(false),
      m_Building(false)
{
    if (m_RuntimeShader == nullptr)
        InitialiseShaderMaximumLODOnce();
    GetOrCreateParsedForm();
    if (mode != kCreateOnLoadingThread)
        AfterBuild();
}

Shader::~Shader() noexcept
{
    if (gErrorShaderObject == this)
        gErrorShaderObject = nullptr;
    if (gClearShaderObject == this)
        gClearShaderObject = nullptr;
    // A shader destroyed without PrepareDestroy still owns its run-time form.
    if (m_RuntimeShader != nullptr && m_RuntimeShader != GetErrorIntShader())
        VEMRO_DELETE(m_RuntimeShader, kMemShader);
    m_RuntimeShader = nullptr;
    ReleaseParsedForm();
}

void Shader::SetName(const char* name) noexcept
{
    // The object name follows, so that what is written carries the name it was given.
    NamedObject::SetName(name);
    m_ShaderName = name != nullptr ? name : "";
}

void Shader::PrepareDestroy() noexcept
{
    InvalidateSetPassCacheFor(*this);
    if (m_RuntimeShader != nullptr && m_RuntimeShader != GetErrorIntShader())
        VEMRO_DELETE(m_RuntimeShader, kMemShader);
    m_RuntimeShader = nullptr;
    m_ShadowCasterPass = nullptr;
    m_ShadowCasterPassIndex = 0;
    ReleaseParsedForm();
    ResetMaterialsUsingShader(this);
}

void Shader::AfterLoadOnLoaderThread() noexcept
{
    if (m_RuntimeShader == GetErrorIntShader())
    {
        m_RuntimeShader = nullptr;
        m_ShadowCasterPass = nullptr;
        m_ShadowCasterPassIndex = 0;
        m_NeedsBuild = true;
    }
}

void Shader::EnsureBuilt() noexcept
{
    // Inside its own build a shader is neither rebuilt nor handed out: a fallback or used-pass
    // cycle ends at the shader that started it.
    if (m_Building)
        return;
    if (m_NeedsBuild || m_RuntimeShader == nullptr)
    {
        BuildRuntimeShader();
        AfterBuild();
    }
}

void Shader::BuildRuntimeShader() noexcept
{
    m_NeedsBuild = false;
    if (m_RuntimeShader != nullptr && m_RuntimeShader != GetErrorIntShader())
    {
        InvalidateSetPassCacheFor(*this);
        VEMRO_DELETE(m_RuntimeShader, kMemShader);
    }
    m_RuntimeShader = nullptr;
    SerializedShader& parsed = GetOrCreateParsedForm();
    if (!parsed.m_Name.empty())
        m_ShaderName = parsed.m_Name.c_str();

    m_Building = true;
    IntShader* built = BuildRuntimeShaderFromParsed(parsed, m_Dependencies, m_ShaderIsBaked, this);
    m_Building = false;
    if (built != nullptr && built->GetSubShaderCount() == 0)
    {
        if (!parsed.m_DisableNoSubshadersMessage)
            PrintfConsole("ERROR: Shader %s",
                          "Shader is not supported on this GPU (none of subshaders/fallbacks are suitable)");
        VEMRO_DELETE(built, kMemShader);
        built = nullptr;
    }
    m_RuntimeShader = built;

    ReleaseParsedForm();
    ReleaseDecompressedBlob();
    m_ShadowCasterPass = nullptr;
    m_ShadowCasterPassIndex = 0;
    if (m_RuntimeShader == nullptr)
    {
        PrintfConsole("WARNING: Shader Unsupported: '%s' - Setting to default shader.\n",
                      m_ShaderName.c_str());
        m_RuntimeShader = GetErrorIntShader();
    }
}

namespace
{
Pass* FindShaderShadowCasterPass(const IntShader& runtime, int32_t& outIndex) noexcept
{
    for (int s = 0; s < runtime.GetSubShaderCount(); ++s)
    {
        const int index = runtime.GetSubShader(s).FindShadowCasterPass();
        if (index >= 0)
        {
            outIndex = index;
            return runtime.GetSubShader(s).GetPass(index);
        }
    }
    outIndex = 0;
    return nullptr;
}
} // namespace

void Shader::AfterBuild() noexcept
{
    m_ShadowCasterPass = nullptr;
    m_ShadowCasterPassIndex = 0;
    if (m_RuntimeShader == nullptr)
        return;
    // The shared error form was set up by its own shader; this one only borrows it.
    if (m_RuntimeShader != GetErrorIntShader() || gErrorShaderObject == this)
    {
        m_RuntimeShader->SetInstanceID(GetInstanceID());
        m_RuntimeShader->PostLoad();
    }
    m_ShadowCasterPass = FindShaderShadowCasterPass(*m_RuntimeShader, m_ShadowCasterPassIndex);
}

bool Shader::IsSupported() const noexcept
{
    return m_RuntimeShader != GetErrorIntShader();
}

int32_t Shader::GetActiveSubShaderIndex() const noexcept
{
    return m_RuntimeShader != nullptr ? m_RuntimeShader->GetActiveSubShaderIndex() : 0;
}

Pass* Shader::GetShadowCasterPassForSubShader(int32_t subShaderIndex, int32_t& outPassIndex) const noexcept
{
    outPassIndex = 0;
    if (m_RuntimeShader == nullptr || subShaderIndex < 0 ||
        subShaderIndex >= m_RuntimeShader->GetSubShaderCount())
        return nullptr;
    const SubShader& sub = m_RuntimeShader->GetSubShader(subShaderIndex);
    const int index = sub.FindShadowCasterPass();
    if (index < 0)
        return nullptr;
    outPassIndex = index;
    return sub.GetPass(index);
}

int32_t Shader::GetSubShaderWithTagValue(ShaderTagID tag, ShaderTagID value) const noexcept
{
    if (m_RuntimeShader == nullptr)
        return -1;
    for (int s = 0; s < m_RuntimeShader->GetSubShaderCount(); ++s)
        if (FindShaderTag(m_RuntimeShader->GetSubShader(s).GetTags(), tag) == value)
            return s;
    return -1;
}

ShaderPropertySheet* Shader::MakePropertySheetCopy(MemLabelIdentifier label) const noexcept
{
    return m_RuntimeShader != nullptr ? m_RuntimeShader->MakeProperties(label) : nullptr;
}

Shader* Shader::GetDependency(const char* name) noexcept
{
    if (m_RuntimeShader == nullptr || name == nullptr)
        return nullptr;
    const char* target = m_RuntimeShader->FindDependency(name);
    if (target == nullptr || *target == 0)
        return nullptr;
    return FindShaderForDependency(target, m_Dependencies, m_ShaderIsBaked);
}

int32_t Shader::GetGlobalMaximumLOD() noexcept
{
    return GetGlobalMaximumShaderLOD();
}

void Shader::SetGlobalMaximumLOD(int32_t lod) noexcept
{
    gShaderMaximumLODInitialised = true;
    SetGlobalMaximumShaderLOD(lod);
}

void Shader::QueueForSupportRecheck(Shader* shader) noexcept
{
    gShaderSupportRecheckQueue.push_back(shader != nullptr ? shader->GetInstanceID() : 0);
}

void Shader::QueueForErrorShader(Shader* shader) noexcept
{
    gShaderReplaceQueue.push_back(shader != nullptr ? shader->GetInstanceID() : 0);
}

void Shader::ProcessQueuedShaderChanges() noexcept
{
    if (gShaderSupportRecheckQueue.empty() && gShaderReplaceQueue.empty())
        return;
    IntShader* const errorForm = GetErrorIntShader();
    for (int32_t id : gShaderSupportRecheckQueue)
    {
        Shader* shader = PPtr<Shader>(id);
        if (shader == nullptr || shader->m_RuntimeShader == nullptr || shader->m_RuntimeShader == errorForm)
            continue;
        shader->m_RuntimeShader->RemoveUnsupportedSubShaders();
        if (shader->m_ShadowCasterPass != nullptr)
            shader->m_ShadowCasterPass =
                FindShaderShadowCasterPass(*shader->m_RuntimeShader, shader->m_ShadowCasterPassIndex);
        if (shader->m_RuntimeShader->GetSubShaderCount() == 0)
            gShaderReplaceQueue.push_back(id);
    }
    gShaderSupportRecheckQueue.clear();
    for (int32_t id : gShaderReplaceQueue)
    {
        Shader* shader = PPtr<Shader>(id);
        if (shader == nullptr || shader->m_RuntimeShader == errorForm)
            continue;
        InvalidateSetPassCacheFor(*shader);
        if (shader->m_RuntimeShader != nullptr)
            VEMRO_DELETE(shader->m_RuntimeShader, kMemShader);
        shader->m_RuntimeShader = errorForm;
        shader->m_ShadowCasterPass = nullptr;
        shader->m_ShadowCasterPassIndex = 0;
    }
    gShaderReplaceQueue.clear();
    ResetMaterialsUsingShader(nullptr);
}

Shader* FindShaderForDependency(const char* name, dynamic_array<PPtr<Shader>>& dependencies,
                                bool bakedOnly) noexcept
{
    if (name == nullptr)
        return nullptr;
    Shader* found = nullptr;
    if (bakedOnly)
    {
        const char* current = LookupLegacyShaderName(name);
        for (const PPtr<Shader>& dependency : dependencies)
        {
            Shader* candidate = dependency;
            if (candidate == nullptr || candidate->IsBuilding())
                continue;
            if (candidate->NeedsBuild())
                candidate->EnsureBuilt();
            const core::string& own = candidate->GetShaderNameString();
            if (own == name || (current != nullptr && own == current))
            {
                found = candidate;
                break;
            }
        }
        if (found == nullptr)
            return nullptr;
    }
    else
    {
        ScriptMapper* mapper = GetScriptMapper();
        found = mapper != nullptr ? mapper->FindShader(name) : nullptr;
        if (found == nullptr)
            return nullptr;
    }
    // A shader being built answers nothing to the lookups its own build makes.
    if (found->IsBuilding())
        return nullptr;
    found->EnsureBuilt();
    if (!bakedOnly)
    {
        bool listed = false;
        for (const PPtr<Shader>& dependency : dependencies)
            listed = listed || dependency.GetInstanceID() == found->GetInstanceID();
        if (!listed)
            dependencies.push_back(PPtr<Shader>(found));
    }
    return found;
}

namespace
{
Shader* LoadBuiltinShader(const char* name) noexcept
{
    return static_cast<Shader*>(GetBuiltinResourceManager().GetResource(Shader::GetTypeStatic(), name));
}
} // namespace

Shader* GetErrorShader() noexcept
{
    if (gErrorShaderObject != nullptr)
        return gErrorShaderObject;
    Shader* shader = LoadBuiltinShader("Internal-ErrorShader.shader");
    if (shader == nullptr)
        return nullptr;
    SetErrorShaderForTests(shader);
    return shader;
}

Shader* GetClearShader() noexcept
{
    if (gClearShaderObject == nullptr)
        gClearShaderObject = LoadBuiltinShader("Internal-Clear.shader");
    return gClearShaderObject;
}

void SetClearShaderForTests(Shader* shader) noexcept
{
    gClearShaderObject = shader;
}

void SetErrorShaderForTests(Shader* shader) noexcept
{
    gErrorShaderObject = shader;
    if (shader == nullptr)
        return;
    shader->EnsureBuilt();
    SetErrorIntShader(shader->GetRuntimeShader());
}

void DestroyErrorRuntimeShader() noexcept
{
    IntShader* errorForm = GetErrorIntShader();
    SetErrorIntShader(nullptr);
    if (gErrorShaderObject != nullptr && gErrorShaderObject->GetRuntimeShader() == errorForm)
        gErrorShaderObject->ForgetRuntimeShader();
    if (errorForm != nullptr)
        VEMRO_DELETE(errorForm, kMemShader);
    gShaderMaximumLODInitialised = false;
}

SetPassCache& GetSetPassCache() noexcept
{
    return gShaderSetPassCache;
}

void SetResetMaterialsUsingShaderFunction(ResetMaterialsUsingShaderFunction function) noexcept
{
    gResetMaterialsUsingShader = function;
}

SerializedShader& Shader::GetOrCreateParsedForm() noexcept
{
    if (m_ParsedForm == nullptr)
        m_ParsedForm = VEMRO_NEW(SerializedShader, kMemShader)();
    return *m_ParsedForm;
}

void Shader::ReleaseParsedForm() noexcept
{
    if (m_ParsedForm != nullptr)
        VEMRO_DELETE(m_ParsedForm, kMemShader);
    m_ParsedForm = nullptr;
}

void Shader::ReleaseDecompressedBlob() noexcept
{
    dynamic_array<uint8_t> empty(kMemShader);
    m_DecompressedBlob.swap(empty);
}

template <class TransferFunction>
void Shader::Transfer(TransferFunction& transfer) noexcept
{
    NamedObject::Transfer(transfer);
    if constexpr (!std::is_same_v<TransferFunction, PPtrRemapTransfer>)
    {
        transfer.Transfer(GetOrCreateParsedForm(), "m_ParsedForm");

        // The platform data is never kept: read into temporaries, written empty.
        dynamic_array<uint32_t> platforms(kMemTempAlloc);
        dynamic_array<uint32_t> offsets(kMemTempAlloc);
        dynamic_array<uint32_t> compressedLengths(kMemTempAlloc);
        dynamic_array<uint32_t> decompressedLengths(kMemTempAlloc);
        dynamic_array<uint8_t> compressedBlob(kMemTempAlloc);
        transfer.Transfer(platforms, "platforms");
        transfer.Transfer(offsets, "offsets");
        transfer.Transfer(compressedLengths, "compressedLengths");
        transfer.Transfer(decompressedLengths, "decompressedLengths");
        TransferCompressedBlob(transfer, compressedBlob);
        if constexpr (TransferFunction::IsReading())
        {
            if (!platforms.empty())
            {
                const int32_t index = ChooseShaderPlatformEntry(platforms, GetRunningRenderer());
                DecompressShaderPlatformEntry(offsets, compressedLengths, decompressedLengths, compressedBlob,
                                              index, m_DecompressedBlob);
            }
        }
    }
    transfer.Transfer(m_Dependencies, "m_Dependencies");
    // This engine writes resolved dependencies only, so what it writes is always baked.
    bool baked = TransferFunction::IsWriting() ? true : m_ShaderIsBaked;
    transfer.Transfer(baked, "m_ShaderIsBaked");
    if constexpr (TransferFunction::IsReading())
        m_ShaderIsBaked = baked;
    transfer.Align();
}

void Shader::TransferVirtual(BinaryStreamWriter& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void Shader::TransferVirtual(BinaryStreamReaderT<false>& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void Shader::TransferVirtual(PPtrRemapTransfer& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void Shader::TransferVirtual(TypeTreeGenerator& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void Shader::TransferVirtual(BinaryStreamReaderT<true>& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void Shader::TransferVirtual(TypeCheckedReader& transfer) noexcept
{
    TransferRoot(*this, transfer);
}

void RegisterShaderClass() noexcept
{
    SetFindIntShaderFunction(&FindIntShaderForShaderBuild);
    GetTypeManager().RegisterType(
        TypeRegistrationDesc{{NamedObject::GetTypeStorage(), &ShaderFactory, "Shader", "", Shader::kClassID,
                              int32_t(sizeof(Shader)), kRuntimeTypeIndexUnassigned, 0, false, false},
                             ClassTypeStorage<Shader>(),
                             {}});
}
