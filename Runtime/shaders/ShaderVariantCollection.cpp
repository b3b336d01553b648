#include "Runtime/shaders/ShaderVariantCollection.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/graphics/DynamicVBO.h"
#include "Runtime/graphics/VertexFormat.h"
#include "Runtime/objects/TypeManager.h"
#include "Runtime/serialize/BinaryStreamReader.h"
#include "Runtime/serialize/BinaryStreamWriter.h"
#include "Runtime/serialize/PPtrRemapTransfer.h"
#include "Runtime/serialize/TransferRoot.h"
#include "Runtime/serialize/TransferTraits.h"
#include "Runtime/shaders/IntShader.h"
#include "Runtime/shaders/Shader.h"
#include "Runtime/shaders/ShaderKeywords.h"
#include "Runtime/shaders/ShaderPassContext.h"

TypeRTTI ShaderVariantCollection::ms_Type = TYPE_RTTI_UNREGISTERED;

namespace
{
constexpr uint32_t kWarmUpVertexStride = 60;
constexpr uint32_t kWarmUpVertexCount = 3;
constexpr int32_t kMaxWarmUpPassType = 13;

// Position, normal, colour, two UV sets and the tangent: the 60-byte vertices the warm-up draws.
StaticVertexFormat gWarmUpVertexFormat(159);

struct StoredVariant
{
    core::string keywords;
    int32_t passType = 0;

    static const char* GetTypeString() noexcept { return "VariantInfo"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept
    {
        transfer.Transfer(keywords, "keywords");
        transfer.Align();
        transfer.Transfer(passType, "passType");
    }
};

struct StoredShaderInfo
{
    TransferSet<StoredVariant> variants;

    static const char* GetTypeString() noexcept { return "ShaderInfo"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept
    {
        transfer.Transfer(variants, "variants");
    }
};

typedef TransferMap<PPtr<Shader>, StoredShaderInfo> StoredShaders;
} // namespace

void KeywordSetFromText(const core::string& text, ShaderKeywordSet& set) noexcept
{
    set = ShaderKeywordSet();
    size_t at = 0;
    while (at < text.size())
    {
        const size_t space = text.find(' ', at);
        const size_t end = space == core::string::npos ? text.size() : space;
        if (end > at)
        {
            const int32_t index = ShaderKeyword::Create(std::string(text.data() + at, end - at).c_str());
            if (index != kInvalidShaderKeyword)
                set.Enable(index);
        }
        at = end + 1;
    }
}

core::string KeywordSetToText(const ShaderKeywordSet& set) noexcept
{
    std::vector<std::string> names;
    for (int32_t i = 0; i < kMaxShaderKeywords; ++i)
        if (set.IsEnabled(i))
            names.push_back(ShaderKeyword::GetName(i));
    std::sort(names.begin(), names.end());
    std::string joined;
    JoinKeywordNames(names, joined);
    return core::string(joined.c_str(), joined.size());
}

ShaderVariantCollection::ShaderVariantCollection(MemLabelIdentifier label) noexcept
    : NamedObject(label), m_WarmedUp(0)
{
}

ShaderVariantCollection::~ShaderVariantCollection() noexcept = default;

template <class TransferFunction>
void ShaderVariantCollection::Transfer(TransferFunction& transfer) noexcept
{
    NamedObject::Transfer(transfer);
    StoredShaders stored;
    if constexpr (!TransferFunction::IsReading())
    {
        for (const auto& [id, info] : m_Shaders)
        {
            TransferPair<PPtr<Shader>, StoredShaderInfo> entry;
            entry.first = PPtr<Shader>(id);
            for (const VariantInfo& variant : info.variants)
            {
                StoredVariant v;
                v.keywords = KeywordSetToText(variant.keywords);
                v.passType = variant.passType;
                entry.second.variants.push_back(v);
            }
            stored.push_back(entry);
        }
    }
    transfer.Transfer(stored, "m_Shaders");
    if constexpr (TransferFunction::IsReading())
    {
        m_Shaders.clear();
        for (const auto& entry : stored)
        {
            // A shader stored twice keeps its first entry.
            auto [it, inserted] = m_Shaders.try_emplace(entry.first.GetInstanceID());
            if (!inserted)
                continue;
            for (const StoredVariant& v : entry.second.variants)
            {
                VariantInfo variant;
                KeywordSetFromText(v.keywords, variant.keywords);
                variant.passType = v.passType;
                it->second.variants.push_back(variant);
            }
        }
    }
}

void ShaderVariantCollection::TransferVirtual(BinaryStreamWriter& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void ShaderVariantCollection::TransferVirtual(BinaryStreamReaderT<false>& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void ShaderVariantCollection::TransferVirtual(PPtrRemapTransfer& transfer) noexcept
{
    NamedObject::TransferVirtual(transfer);
    ShaderMap remapped;
    for (auto& [id, info] : m_Shaders)
    {
        PPtr<Shader> key(id);
        transfer.Transfer(key, "first");
        remapped.try_emplace(key.GetInstanceID(), std::move(info));
    }
    m_Shaders.swap(remapped);
}
void ShaderVariantCollection::TransferVirtual(TypeTreeGenerator& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void ShaderVariantCollection::TransferVirtual(BinaryStreamReaderT<true>& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void ShaderVariantCollection::TransferVirtual(TypeCheckedReader& transfer) noexcept
{
    TransferRoot(*this, transfer);
}

void ShaderVariantCollection::WarmUp() noexcept
{
    if (m_WarmedUp != 0)
        return;
    m_WarmedUp = 1;
    if (m_Shaders.empty() || !IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    const bool beganFrame = !device.IsInsideFrame();
    if (beganFrame)
    {
        device.BeginFrame();
        if (!device.IsValidState())
        {
            device.EndFrame();
            return;
        }
    }

    DynamicVBO& vbo = device.GetDynamicVBO();
    DynamicChunkRef chunk;
    const bool haveChunk =
        device.GetRenderer() != kGfxRendererNull &&
        vbo.AcquireChunk(kWarmUpVertexStride, kWarmUpVertexCount, 0, kPrimitiveTriangles, &chunk);
    if (haveChunk)
    {
        std::memset(chunk.vertexPtr, 0, kWarmUpVertexStride * kWarmUpVertexCount);
        vbo.CommitChunk(chunk, kWarmUpVertexCount, 0);

        const Matrix4x4f world = device.GetWorldMatrix();
        const Matrix4x4f view = device.GetViewMatrix();
        const Matrix4x4f projection = device.GetProjectionMatrix();
        Matrix4x4f ortho;
        ortho.SetOrtho(0.f, 1.f, 0.f, 1.f, -1.f, 100.f);
        device.SetProjectionMatrix(ortho);
        device.SetViewMatrix(Matrix4x4f().SetIdentity());

        ShaderPassContext context = *GetDefaultPassContext();
        const int32_t maximumLOD = Shader::GetGlobalMaximumLOD();
        VertexFormat* format = gWarmUpVertexFormat.GetVertexFormat();
        for (const auto& [id, info] : m_Shaders)
        {
            Shader* shader = PPtr<Shader>(id);
            const IntShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
            if (runtime == nullptr)
                continue;
            for (const VariantInfo& variant : info.variants)
            {
                if (variant.passType < 0 || variant.passType > kMaxWarmUpPassType)
                    continue;
                for (int s = 0; s < runtime->GetSubShaderCount(); ++s)
                {
                    const SubShader& subShader = runtime->GetSubShader(s);
                    if (subShader.GetLOD() > maximumLOD)
                        continue;
                    for (int p = 0; p < subShader.GetValidPassCount(); ++p)
                    {
                        Pass* pass = subShader.GetPass(p);
                        if (pass->GetPassType() != variant.passType || pass->GetKind() != kPassKindNormal)
                            continue;
                        context.keywords = variant.keywords;
                        const int32_t channels = pass->ApplyPass(device, runtime->GetDefaultProperties(), 0,
                                                                 context, runtime, nullptr);
                        if (channels != -1 && format != nullptr)
                            vbo.RenderChunk(
                                chunk, uint32_t(channels), format->GetAvailableChannels(),
                                format->GetVertexDeclaration(device, uint32_t(channels), nullptr, false),
                                nullptr, 0);
                    }
                }
            }
        }
        device.SetProjectionMatrix(projection);
        device.SetViewMatrix(view);
        device.SetWorldMatrix(world);
    }
    if (beganFrame)
        device.EndFrame();
}

namespace
{
Object* ShaderVariantCollectionFactory(MemLabelIdentifier label, ObjectCreationMode) noexcept
{
    return VEMRO_NEW(ShaderVariantCollection, label)(label);
}
} // namespace

void RegisterShaderVariantCollectionClass() noexcept
{
    GetTypeManager().RegisterType(TypeRegistrationDesc{
        {NamedObject::GetTypeStorage(), &ShaderVariantCollectionFactory, "ShaderVariantCollection", "",
         ShaderVariantCollection::kClassID, int32_t(sizeof(ShaderVariantCollection)),
         kRuntimeTypeIndexUnassigned, 0, false, false},
        ClassTypeStorage<ShaderVariantCollection>(),
        {}});
}
