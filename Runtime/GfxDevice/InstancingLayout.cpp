#include "Runtime/GfxDevice/InstancingLayout.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/core/callbacks/GlobalCallbacks.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/utilities/MemoryPool.h"
#include "Runtime/core/utilities/RuntimeInitializeAndCleanup.h"
#include "Runtime/graphics/SpriteRenderData.h"
#include "Runtime/shaders/ShaderPropertyName.h"
#include "Runtime/shaders/ShaderPropertySheet.h"

namespace
{
struct InstancingPropertyNames
{
    int32_t drawCallInfo = -1;
    int32_t baseInstanceID = -1;
    int32_t objectToWorldArray = -1;
    int32_t worldToObjectArray = -1;
    int32_t lodFadeArray = -1;
    int32_t spriteColorArray = -1;
    int32_t spriteFlipArray = -1;
};

InstancingPropertyNames gInstancingNames;
bool gInstancingSupported = false;
MemoryPool* gInstancedMeshPool = nullptr;
MemoryPool* gIndirectMeshPool = nullptr;

constexpr uint32_t kIntermediateRendererBlockSize = 352;
constexpr uint32_t kIntermediateRendererChunkSize = 22528;

void CopyInstancingCapsFlag()
{
    const GraphicsCaps* caps = GetGraphicsCaps();
    gInstancingSupported = caps != nullptr && caps->hasInstancing;
}

void InitializeInstancing(void*)
{
    gInstancingNames.drawCallInfo = ShaderPropertyName::GetID("VemroDrawCallInfo");
    gInstancingNames.baseInstanceID = ShaderPropertyName::GetID("vemro_BaseInstanceID");
    gInstancingNames.objectToWorldArray = ShaderPropertyName::GetID("vemro_ObjectToWorldArray");
    gInstancingNames.worldToObjectArray = ShaderPropertyName::GetID("vemro_WorldToObjectArray");
    gInstancingNames.lodFadeArray = ShaderPropertyName::GetID("vemro_LODFadeArray");
    gInstancingNames.spriteColorArray = ShaderPropertyName::GetID("vemro_SpriteRendererColorArray");
    gInstancingNames.spriteFlipArray = ShaderPropertyName::GetID("vemro_SpriteFlipArray");
    if (gInstancedMeshPool == nullptr)
        gInstancedMeshPool = VEMRO_NEW(MemoryPool, kMemPoolAlloc)(
            kMemPoolAlloc, "InstancedMeshIntermediateRenderer", kIntermediateRendererBlockSize,
            kIntermediateRendererChunkSize, 16);
    if (gIndirectMeshPool == nullptr)
        gIndirectMeshPool = VEMRO_NEW(MemoryPool, kMemPoolAlloc)(
            kMemPoolAlloc, "IndirectMeshIntermediateRenderer", kIntermediateRendererBlockSize,
            kIntermediateRendererChunkSize, 16);
    GetGlobalCallbacks().graphicsCapsFinalized.Register(&CopyInstancingCapsFlag);
}

void CleanupInstancing(void*)
{
    GetGlobalCallbacks().graphicsCapsFinalized.Unregister(&CopyInstancingCapsFlag);
    VEMRO_DELETE(gInstancedMeshPool, kMemPoolAlloc);
    VEMRO_DELETE(gIndirectMeshPool, kMemPoolAlloc);
    gInstancingNames = InstancingPropertyNames();
}

// After the shader module, whose name tables the identifiers come from.
RuntimeInitializeAndCleanup gInstancingInitialization(&InitializeInstancing, &CleanupInstancing, -5);

const InstancingPropertyNames& GetInstancingNames()
{
    // Names are made on first use too, so a layout built before the initialise pass still works.
    if (gInstancingNames.baseInstanceID == -1)
    {
        gInstancingNames.drawCallInfo = ShaderPropertyName::GetID("VemroDrawCallInfo");
        gInstancingNames.baseInstanceID = ShaderPropertyName::GetID("vemro_BaseInstanceID");
        gInstancingNames.objectToWorldArray = ShaderPropertyName::GetID("vemro_ObjectToWorldArray");
        gInstancingNames.worldToObjectArray = ShaderPropertyName::GetID("vemro_WorldToObjectArray");
        gInstancingNames.lodFadeArray = ShaderPropertyName::GetID("vemro_LODFadeArray");
        gInstancingNames.spriteColorArray = ShaderPropertyName::GetID("vemro_SpriteRendererColorArray");
        gInstancingNames.spriteFlipArray = ShaderPropertyName::GetID("vemro_SpriteFlipArray");
    }
    return gInstancingNames;
}

ShaderPropertyKind SheetKindOf(int32_t instancedKind)
{
    return instancedKind == kInstancedFloat
               ? kShaderPropFloat
               : (instancedKind == kInstancedVector ? kShaderPropVector : kShaderPropMatrix);
}

uint32_t InstancedKindSize(int32_t kind)
{
    return kind == kInstancedFloat ? 4u : (kind == kInstancedVector ? 16u : 64u);
}

void SortAndDeduplicate(dynamic_array<InstancingLayout::Property>& list)
{
    std::stable_sort(list.begin(), list.end(),
                     [](const InstancingLayout::Property& a, const InstancingLayout::Property& b)
                     { return a.nameID < b.nameID; });
    size_t kept = 0;
    for (size_t i = 0; i < list.size(); ++i)
        if (kept == 0 || list[kept - 1].nameID != list[i].nameID)
            list[kept++] = list[i];
    list.resize_initialized(kept);
}

// The identity of a renderer's sheet for run cutting: sheets of one layout share it; 0 without one.
uint64_t InstancedSheetIdentity(const ShaderPropertySheet* sheet)
{
    return sheet != nullptr ? (sheet->GetLayoutHash() | 1u) : 0u;
}

void SetWorldToObjectArray(ShaderPropertySheet& sheet, int propertyIndex, const Matrix4x4f* worlds,
                           uint32_t count, uint32_t offset)
{
    Matrix4x4f* out = reinterpret_cast<Matrix4x4f*>(sheet.GetValueAt(propertyIndex)) + offset;
    for (uint32_t i = 0; i < count; ++i)
        Matrix4x4f::InvertAffine(worlds[i], out[i]);
}
} // namespace

// A run of renderers that share one sheet layout and key, inside one constant-buffer batch.
struct InstancingLayout::SheetRun
{
    uint32_t start;
    uint32_t count;
    uint32_t batchOffset;
};

// One draw: items of one mesh (or sprite) drawn with consecutive instances of a batch.
struct InstancingLayout::InstanceDraw
{
    uint32_t start;
    uint32_t count;
    uint32_t baseInstance;
    bool newMesh;
};

float QuantizeInstanceLODFade(float value) noexcept
{
    if (value <= 0.f)
        return -value;
    return std::min(std::floor(value * 16.f), 15.f) * 0.0625f;
}

bool IsInstancingSupported() noexcept
{
    return gInstancingSupported;
}

MemoryPool* GetInstancedMeshIntermediateRendererPool() noexcept
{
    return gInstancedMeshPool;
}

MemoryPool* GetIndirectMeshIntermediateRendererPool() noexcept
{
    return gIndirectMeshPool;
}

InstancingLayout::InstancingLayout() noexcept
    : m_MaxInstances(0), m_HasObjectToWorld(false), m_HasWorldToObject(false), m_HasLODFade(false),
      m_HasSpriteFlip(false), m_HasSpriteColor(false), m_FallbackSheet(nullptr), m_Properties(kMemShader),
      m_PropertyCount(0), m_PerInstanceSize(0)
{
}

void InstancingLayout::Reset() noexcept
{
    m_MaxInstances = 0;
    m_HasObjectToWorld = m_HasWorldToObject = m_HasLODFade = m_HasSpriteFlip = m_HasSpriteColor = false;
    m_Properties.clear();
    m_PropertyCount = 0;
    m_PerInstanceSize = 0;
}

void InstancingLayout::Build(const GpuProgramParameters* const stages[kShaderTypeCount]) noexcept
{
    Reset();
    const InstancingPropertyNames& names = GetInstancingNames();
    for (int stage = 0; stage < kShaderTypeCount; ++stage)
    {
        if (stages[stage] == nullptr)
            continue;
        for (const GpuProgramConstantBuffer& buffer : stages[stage]->GetConstantBuffers())
        {
            if (buffer.kind != kConstantBufferInstancing)
                continue;
            for (const GpuProgramValueParam& param : buffer.valueParams)
            {
                if (param.arraySize <= 0)
                    continue;
                const uint32_t size = uint32_t(param.arraySize);
                m_MaxInstances = m_MaxInstances == 0 ? size : std::min(m_MaxInstances, size);
                if (param.IsMatrix())
                {
                    if (param.nameID == names.objectToWorldArray)
                        m_HasObjectToWorld = true;
                    else if (param.nameID == names.worldToObjectArray)
                        m_HasWorldToObject = true;
                    else
                        m_Properties.push_back(Property{param.nameID, kInstancedMatrix});
                }
                else if (param.nameID == names.lodFadeArray)
                    m_HasLODFade = true;
                else if (param.nameID == names.spriteFlipArray)
                    m_HasSpriteFlip = true;
                else if (param.nameID == names.spriteColorArray)
                    m_HasSpriteColor = true;
                else
                    m_Properties.push_back(
                        Property{param.nameID, param.columns == 1 ? kInstancedFloat : kInstancedVector});
            }
        }
    }
    if (m_MaxInstances == 0)
    {
        Reset();
        return;
    }
    SortAndDeduplicate(m_Properties);
    m_PropertyCount = uint32_t(m_Properties.size());
    for (const Property& property : m_Properties)
        m_PerInstanceSize += InstancedKindSize(property.kind);
    const struct
    {
        bool present;
        uint32_t size;
    } builtins[] = {{m_HasObjectToWorld, 64},
                    {m_HasWorldToObject, 64},
                    {m_HasLODFade, 4},
                    {m_HasSpriteFlip, 16},
                    {m_HasSpriteColor, 16}};
    for (const auto& builtin : builtins)
        if (builtin.present)
        {
            ++m_PropertyCount;
            m_PerInstanceSize += builtin.size;
        }

    // Plain uses come after the instanced entries, so the stable sort keeps a name's instanced kind.
    for (int stage = 0; stage < kShaderTypeCount; ++stage)
    {
        if (stages[stage] == nullptr)
            continue;
        for (const GpuProgramValueParam& param : stages[stage]->GetValueParams())
            m_Properties.push_back(Property{param.nameID, kInstancedPlain});
        for (const GpuProgramConstantBuffer& buffer : stages[stage]->GetConstantBuffers())
            if (buffer.kind != kConstantBufferInstancing)
                for (const GpuProgramValueParam& param : buffer.valueParams)
                    m_Properties.push_back(Property{param.nameID, kInstancedPlain});
    }
    SortAndDeduplicate(m_Properties);
}

const InstancingLayout::Property* InstancingLayout::FindProperty(int32_t nameID) const noexcept
{
    const Property* found = std::lower_bound(m_Properties.begin(), m_Properties.end(), nameID,
                                             [](const Property& p, int32_t id) { return p.nameID < id; });
    return found != m_Properties.end() && found->nameID == nameID ? found : nullptr;
}

bool InstancingLayout::IsSheetCompatible(const ShaderPropertySheet* sheet) const noexcept
{
    if (sheet == nullptr || sheet->IsEmpty())
        return true;
    if (sheet->GetKindBegin(kShaderPropTexture) != sheet->GetPropertyCount())
        return false; // textures or buffers cannot vary per instance
    for (int i = 0; i < sheet->GetPropertyCount(); ++i)
    {
        if (sheet->GetArraySizeAt(i) != 0)
            return false;
        const Property* listed = FindProperty(sheet->GetNameAt(i));
        if (listed == nullptr)
            continue;
        const ShaderPropertyKind kind = sheet->GetKindAt(i);
        const int32_t expected = kind == kShaderPropFloat
                                     ? kInstancedFloat
                                     : (kind == kShaderPropVector ? kInstancedVector : kInstancedMatrix);
        if (listed->kind != expected)
            return false;
    }
    return true;
}

ShaderPropertySheet* InstancingLayout::CreatePerInstanceSheet(uint32_t instances) const noexcept
{
    const InstancingPropertyNames& names = GetInstancingNames();
    ShaderPropertySheet* sheet = ShaderPropertySheet::Create(kMemTempJobAlloc);
    sheet->ReserveProperties(m_PropertyCount);
    sheet->ReserveValueBytes(size_t(instances) * m_PerInstanceSize);
    for (const Property& property : m_Properties)
        if (property.kind != kInstancedPlain)
            sheet->AddArrayProperty(property.nameID, SheetKindOf(property.kind), instances);
    if (m_HasLODFade)
        sheet->AddArrayProperty(names.lodFadeArray, kShaderPropFloat, instances);
    if (m_HasObjectToWorld)
        sheet->AddArrayProperty(names.objectToWorldArray, kShaderPropMatrix, instances);
    if (m_HasWorldToObject)
        sheet->AddArrayProperty(names.worldToObjectArray, kShaderPropMatrix, instances);
    if (m_HasSpriteFlip)
        sheet->AddArrayProperty(names.spriteFlipArray, kShaderPropVector, instances);
    if (m_HasSpriteColor)
        sheet->AddArrayProperty(names.spriteColorArray, kShaderPropVector, instances);
    return sheet;
}

void InstancingLayout::FillRun(ShaderPropertySheet& sheet, const RenderNodeQueue& queue,
                               const RenderNodeItem* items, uint32_t firstItem, uint32_t itemCount,
                               uint32_t offset) const noexcept
{
    const InstancingPropertyNames& names = GetInstancingNames();
    const RenderNode& firstNode = queue.GetNode(items[firstItem].nodeIndex);
    const ShaderPropertySheet* firstSheet = firstNode.customProperties;
    for (int p = 0; p < sheet.GetPropertyCount(); ++p)
    {
        const int32_t name = sheet.GetNameAt(p);
        const ShaderPropertyKind kind = sheet.GetKindAt(p);
        const uint32_t elementSize = ShaderPropertySheet::GetElementSize(kind);
        uint8_t* out = sheet.GetValueAt(p) + size_t(offset) * elementSize;
        if (name == names.lodFadeArray && kind == kShaderPropFloat)
        {
            for (uint32_t i = 0; i < itemCount; ++i)
            {
                const float value =
                    QuantizeInstanceLODFade(queue.GetNode(items[firstItem + i].nodeIndex).lodFade);
                std::memcpy(out + 4 * i, &value, 4);
            }
        }
        else if (name == names.spriteColorArray && kind == kShaderPropVector)
        {
            for (uint32_t i = 0; i < itemCount; ++i)
                std::memcpy(out + 16 * i, &queue.GetNode(items[firstItem + i].nodeIndex).spriteColor, 16);
        }
        else if (name == names.spriteFlipArray && kind == kShaderPropVector)
        {
            for (uint32_t i = 0; i < itemCount; ++i)
            {
                const RenderNode& node = queue.GetNode(items[firstItem + i].nodeIndex);
                const float flip[4] = {1.f - 2.f * float(node.spriteFlipX != 0),
                                       1.f - 2.f * float(node.spriteFlipY != 0), 0.f, 0.f};
                std::memcpy(out + 16 * i, flip, 16);
            }
        }
        else if (name == names.objectToWorldArray && kind == kShaderPropMatrix)
        {
            const int inverse = m_HasWorldToObject
                                    ? sheet.FindPropertyIndex(names.worldToObjectArray, kShaderPropMatrix)
                                    : -1;
            Matrix4x4f* inverses =
                inverse >= 0 ? reinterpret_cast<Matrix4x4f*>(sheet.GetValueAt(inverse)) + offset : nullptr;
            for (uint32_t i = 0; i < itemCount; ++i)
            {
                const Matrix4x4f& world = queue.GetNode(items[firstItem + i].nodeIndex).worldMatrix;
                std::memcpy(out + 64 * i, &world, 64);
                if (inverses != nullptr)
                    Matrix4x4f::InvertAffine(world, inverses[i]);
            }
        }
        else if (name == names.worldToObjectArray && kind == kShaderPropMatrix)
        {
            if (m_HasObjectToWorld)
                continue; // filled with the object-to-world pass
            Matrix4x4f* inverses = reinterpret_cast<Matrix4x4f*>(out);
            for (uint32_t i = 0; i < itemCount; ++i)
                Matrix4x4f::InvertAffine(queue.GetNode(items[firstItem + i].nodeIndex).worldMatrix,
                                         inverses[i]);
        }
        else
        {
            // Every renderer of a run shares its sheet layout: the position found in the first one
            // serves all of them.
            const int position = firstSheet != nullptr ? firstSheet->FindPropertyIndex(name, kind) : -1;
            if (position >= 0)
            {
                for (uint32_t i = 0; i < itemCount; ++i)
                {
                    const ShaderPropertySheet* own =
                        queue.GetNode(items[firstItem + i].nodeIndex).customProperties;
                    std::memcpy(out + size_t(elementSize) * i, own->GetValueAt(position), elementSize);
                }
                continue;
            }
            const int fallback =
                m_FallbackSheet != nullptr ? m_FallbackSheet->FindPropertyIndex(name, kind) : -1;
            for (uint32_t i = 0; i < itemCount; ++i)
            {
                if (fallback >= 0)
                    std::memcpy(out + size_t(elementSize) * i, m_FallbackSheet->GetValueAt(fallback),
                                elementSize);
                else
                    std::memset(out + size_t(elementSize) * i, 0, elementSize); // zero vector, zero matrix
            }
        }
    }
}

template <class DrawChange, class DrawOne>
void InstancingLayout::DrawInstanceRuns(const RenderNodeQueue& queue, const RenderNodeItem* items,
                                        uint32_t count, DrawChange drawChanges,
                                        DrawOne drawOne) const noexcept
{
    if (count == 0 || m_MaxInstances == 0 || !IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    const RenderNode& first = queue.GetNode(items[0].nodeIndex);
    device.SetWorldWindingFlip((first.transformType & kOddNegativeScaleTransform) != 0);

    // One pass decides every cut.
    dynamic_array<SheetRun> runs(kMemTempAlloc);
    dynamic_array<InstanceDraw> draws(kMemTempAlloc);
    uint32_t runStart = 0;
    uint32_t runOffset = 0;
    uint64_t runIdentity = InstancedSheetIdentity(first.customProperties);
    uint32_t runKey = first.sheetKey;
    uint32_t drawStart = 0;
    uint32_t drawBase = 0;
    bool drawNewMesh = true;
    for (uint32_t i = 1; i < count; ++i)
    {
        const RenderNode& node = queue.GetNode(items[i].nodeIndex);
        const uint32_t inBatch = runOffset + (i - runStart);
        const bool batchFull = inBatch == m_MaxInstances;
        const uint64_t identity = InstancedSheetIdentity(node.customProperties);
        if (identity != runIdentity || node.sheetKey != runKey || batchFull)
        {
            runs.push_back(SheetRun{runStart, i - runStart, runOffset});
            runOffset = batchFull ? 0 : inBatch;
            runStart = i;
            runIdentity = identity;
            runKey = node.sheetKey;
        }
        const bool changed = drawChanges(items[drawStart], items[i]);
        if (changed || batchFull)
        {
            draws.push_back(InstanceDraw{drawStart, i - drawStart, drawBase, drawNewMesh});
            drawBase = batchFull ? 0 : drawBase + (i - drawStart);
            drawNewMesh = changed;
            drawStart = i;
        }
    }
    runs.push_back(SheetRun{runStart, count - runStart, runOffset});
    draws.push_back(InstanceDraw{drawStart, count - drawStart, drawBase, drawNewMesh});

    const InstancingPropertyNames& names = GetInstancingNames();
    ShaderPropertySheet* baseInstance = ShaderPropertySheet::Create(kMemTempAlloc);
    baseInstance->SetFloat(names.baseInstanceID, 0.f);
    size_t run = 0;
    bool prepared = false;
    for (const InstanceDraw& draw : draws)
    {
        if (draw.baseInstance == 0)
        {
            const uint32_t instances = std::min(m_MaxInstances, count - draw.start);
            ShaderPropertySheet* sheet = CreatePerInstanceSheet(instances);
            while (run < runs.size() && runs[run].start + runs[run].count <= draw.start)
                ++run;
            uint32_t filled = 0;
            for (size_t r = run; r < runs.size() && filled < instances; ++r)
            {
                const SheetRun& current = runs[r];
                if (r != run && current.batchOffset == 0)
                    break; // the next batch
                const uint32_t take = std::min(current.count, instances - current.batchOffset);
                FillRun(*sheet, queue, items, current.start, take, current.batchOffset);
                filled = current.batchOffset + take;
            }
            device.SetShaderPropertiesShared(*sheet);
            sheet->Release();
        }
        prepared = drawOne(device, draw, prepared, *baseInstance);
    }
    baseInstance->Release();
}

void InstancingLayout::DrawMeshInstances(const RenderNodeQueue& queue, const RenderNodeItem* items,
                                         uint32_t count, const InstancingDrawArgs& args) const noexcept
{
    const InstancingPropertyNames& names = GetInstancingNames();
    MeshBuffers buffers;
    DrawBuffersRange range;
    auto drawChanges = [&queue](const RenderNodeItem& current, const RenderNodeItem& next)
    {
        const RenderNode& a = queue.GetNode(current.nodeIndex);
        const RenderNode& b = queue.GetNode(next.nodeIndex);
        return a.drawKey != b.drawKey || current.subMeshIndex != next.subMeshIndex;
    };
    auto drawOne =
        [&](GfxDevice& device, const InstanceDraw& draw, bool prepared, ShaderPropertySheet& baseInstance)
    {
        if (draw.newMesh)
        {
            const RenderNode& node = queue.GetNode(items[draw.start].nodeIndex);
            const uint32_t subMesh = uint32_t(items[draw.start].subMeshIndex);
            // Mesh renderers carry a MeshRenderData record, the other mesh kinds plain rendering data.
            if (node.rendererData == nullptr)
                prepared = false;
            else if (node.GetRendererKind() == kRendererMesh)
                prepared = static_cast<const MeshRenderData*>(node.rendererData)
                               ->GetDrawInfo(args.channelMask, subMesh, buffers, range);
            else
                prepared = PrepareSubMeshDraw(*static_cast<const MeshRenderingData*>(node.rendererData),
                                              args.channelMask, subMesh, buffers, range);
        }
        if (!prepared)
            return false;
        baseInstance.SetFloat(names.baseInstanceID, float(draw.baseInstance) + 0.5f);
        device.SetShaderPropertiesCopied(baseInstance);
        DrawBuffersRange instanced = range;
        instanced.instanceCount = draw.count;
        instanced.baseInstance = draw.baseInstance;
        device.DrawBuffers(buffers.indexBuffer, buffers.streams, buffers.streamCount, &instanced, 1,
                           buffers.vertexDecl, args.channelMask);
        return true;
    };
    DrawInstanceRuns(queue, items, count, drawChanges, drawOne);
}

void InstancingLayout::DrawSpriteInstances(const RenderNodeQueue& queue, const RenderNodeItem* items,
                                           uint32_t count, uint32_t channelMask) const noexcept
{
    const InstancingPropertyNames& names = GetInstancingNames();
    auto spriteData = [&queue](const RenderNodeItem& item)
    { return static_cast<const SpriteRenderData*>(queue.GetNode(item.nodeIndex).rendererData); };
    auto drawChanges = [&](const RenderNodeItem& current, const RenderNodeItem& next)
    {
        const SpriteRenderData* a = spriteData(current);
        const SpriteRenderData* b = spriteData(next);
        const uint32_t keyA = a != nullptr ? uint32_t(a->key >> 1) : 0;
        const uint32_t keyB = b != nullptr ? uint32_t(b->key >> 1) : 0;
        if (keyA != keyB)
            return true;
        const float* valuesA = queue.GetNode(current.nodeIndex).spriteValues;
        const float* valuesB = queue.GetNode(next.nodeIndex).spriteValues;
        float sum = 0.f;
        for (int i = 0; i < 4; ++i)
            sum += (valuesA[i] - valuesB[i]) * (valuesA[i] - valuesB[i]);
        return sum > 9.9999994e-11f;
    };
    auto drawOne = [&](GfxDevice& device, const InstanceDraw& draw, bool, ShaderPropertySheet& baseInstance)
    {
        const SpriteRenderData* data = spriteData(items[draw.start]);
        MeshBuffers buffers;
        if (data == nullptr || !PrepareSpriteDraw(*data, channelMask, buffers))
            return false;
        const SpriteRenderData::IndexBlock& block =
            data->topology == 2 ? data->indexBlocks[0] : data->indexBlocks[1];
        DrawBuffersRange range;
        range.topology = data->topology == 2 ? kPrimitiveTriangles : GfxPrimitiveType(data->topology);
        range.firstIndexByte = block.firstIndexByte;
        range.indexCount = block.indexCount;
        range.baseVertex = 0;
        range.firstVertex = data->firstVertex;
        range.vertexCount = data->vertexCount;
        range.instanceCount = draw.count;
        range.baseInstance = draw.baseInstance;
        baseInstance.SetFloat(names.baseInstanceID, float(draw.baseInstance) + 0.5f);
        device.SetShaderPropertiesCopied(baseInstance);
        device.DrawBuffers(buffers.indexBuffer, buffers.streams, buffers.streamCount, &range, 1,
                           buffers.vertexDecl, channelMask);
        return true;
    };
    DrawInstanceRuns(queue, items, count, drawChanges, drawOne);
}

void InstancingLayout::DrawExplicitInstances(const ShaderPropertySheet& sheet, const MeshBuffers& drawRecord,
                                             const DrawBuffersRange& range,
                                             uint32_t channelMask) const noexcept
{
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    const InstancingPropertyNames& names = GetInstancingNames();
    device.SetWorldWindingFlip(false);
    const int worldIndex = sheet.FindPropertyIndex(names.objectToWorldArray, kShaderPropMatrix);
    const uint32_t instances = worldIndex >= 0 ? sheet.GetElementCountAt(worldIndex) : 0;

    ShaderPropertySheet* baseInstance = ShaderPropertySheet::Create(kMemTempAlloc);
    baseInstance->SetFloat(names.baseInstanceID, 0.f);
    device.SetShaderPropertiesCopied(*baseInstance);
    baseInstance->Release();

    struct HeldProperty
    {
        const Property* property;
        int position;
        uint32_t elements;
    };
    dynamic_array<HeldProperty> held(kMemTempAlloc);
    dynamic_array<const Property*> lacking(kMemTempAlloc);
    for (const Property& property : m_Properties)
    {
        if (property.kind == kInstancedPlain)
            continue;
        const int position = sheet.FindPropertyIndex(property.nameID, SheetKindOf(property.kind));
        if (position >= 0)
            held.push_back(HeldProperty{&property, position, sheet.GetElementCountAt(position)});
        else
            lacking.push_back(&property);
    }
    // A layout that holds no instance cannot split the instances into chunks.
    if (instances == 0 || m_MaxInstances == 0)
        return;

    auto fillDefault = [this](const Property& property, uint8_t* out, uint32_t count)
    {
        const ShaderPropertyKind kind = SheetKindOf(property.kind);
        const uint32_t size = ShaderPropertySheet::GetElementSize(kind);
        const int fallback =
            m_FallbackSheet != nullptr ? m_FallbackSheet->FindPropertyIndex(property.nameID, kind) : -1;
        for (uint32_t i = 0; i < count; ++i)
        {
            if (fallback >= 0)
                std::memcpy(out + size_t(size) * i, m_FallbackSheet->GetValueAt(fallback), size);
            else
                std::memset(out + size_t(size) * i, 0, size);
        }
    };

    if (!lacking.empty())
    {
        const uint32_t copies = std::min(instances, m_MaxInstances);
        ShaderPropertySheet* defaults = ShaderPropertySheet::Create(kMemTempJobAlloc);
        for (const Property* property : lacking)
        {
            const int index =
                defaults->AddArrayProperty(property->nameID, SheetKindOf(property->kind), copies);
            if (index >= 0)
                fillDefault(*property, defaults->GetValueAt(index), copies);
        }
        device.SetShaderPropertiesShared(*defaults);
        defaults->Release();
    }

    const Matrix4x4f* worlds = reinterpret_cast<const Matrix4x4f*>(sheet.GetValueAt(worldIndex));
    for (uint32_t first = 0; first < instances; first += m_MaxInstances)
    {
        const uint32_t chunk = std::min(instances - first, m_MaxInstances);
        bool useGiven = first == 0;
        for (const HeldProperty& property : held)
            useGiven = useGiven && property.elements >= chunk;
        if (useGiven)
        {
            device.SetShaderPropertiesShared(sheet);
            if (m_HasWorldToObject)
            {
                ShaderPropertySheet* inverses = ShaderPropertySheet::Create(kMemTempJobAlloc);
                const int index =
                    inverses->AddArrayProperty(names.worldToObjectArray, kShaderPropMatrix, chunk);
                if (index >= 0)
                    SetWorldToObjectArray(*inverses, index, worlds, chunk, 0);
                device.SetShaderPropertiesShared(*inverses);
                inverses->Release();
            }
        }
        else
        {
            ShaderPropertySheet* perInstance = ShaderPropertySheet::Create(kMemTempJobAlloc);
            for (const HeldProperty& property : held)
            {
                const ShaderPropertyKind kind = SheetKindOf(property.property->kind);
                const uint32_t size = ShaderPropertySheet::GetElementSize(kind);
                const int index = perInstance->AddArrayProperty(property.property->nameID, kind, chunk);
                if (index < 0)
                    continue;
                uint8_t* out = perInstance->GetValueAt(index);
                const uint32_t available =
                    property.elements > first ? std::min(property.elements - first, chunk) : 0;
                if (available > 0)
                    std::memcpy(out, sheet.GetValueAt(property.position) + size_t(size) * first,
                                size_t(size) * available);
                if (available < chunk)
                    fillDefault(*property.property, out + size_t(size) * available, chunk - available);
            }
            if (m_HasObjectToWorld)
            {
                const int index =
                    perInstance->AddArrayProperty(names.objectToWorldArray, kShaderPropMatrix, chunk);
                if (index >= 0)
                    std::memcpy(perInstance->GetValueAt(index), worlds + first, 64 * size_t(chunk));
            }
            if (m_HasWorldToObject)
            {
                const int index =
                    perInstance->AddArrayProperty(names.worldToObjectArray, kShaderPropMatrix, chunk);
                if (index >= 0)
                    SetWorldToObjectArray(*perInstance, index, worlds + first, chunk, 0);
            }
            device.SetShaderPropertiesShared(*perInstance);
            perInstance->Release();
        }
        DrawBuffersRange chunkRange = range;
        chunkRange.instanceCount = chunk;
        device.DrawBuffers(drawRecord.indexBuffer, drawRecord.streams, drawRecord.streamCount, &chunkRange, 1,
                           drawRecord.vertexDecl, channelMask);
    }
}
