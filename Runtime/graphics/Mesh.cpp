#include "Runtime/graphics/Mesh.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <type_traits>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/utilities/RuntimeInitializeAndCleanup.h"
#include "Runtime/core/utilities/UniqueIDGenerator.h"
#include "Runtime/graphics/CompressedMesh.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/TypeManager.h"
#include "Runtime/serialize/BinaryStreamReader.h"
#include "Runtime/serialize/BinaryStreamWriter.h"
#include "Runtime/serialize/PPtrRemapTransfer.h"
#include "Runtime/serialize/TransferRoot.h"
#include "Runtime/serialize/TypeCheckedReader.h"
#include "Runtime/serialize/TypeTreeGenerator.h"

TypeRTTI Mesh::ms_Type = TYPE_RTTI_UNREGISTERED;

MessageIdentifier kDidModifyMesh("OnDidModifyMesh", 0);
MessageIdentifier kDidModifyMeshBounds("OnDidModifyMeshBounds", 0);
MessageIdentifier kDidModifyMeshDelete("OnDidModifyMeshDelete", 0, Mesh::GetTypeStatic());

namespace
{
// Elements of the arrays older meshes stored in place of the vertex record.
struct StoredVector2Element
{
    float x = 0, y = 0;
    static const char* GetTypeString() noexcept { return "Vector2f"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
    }
};
struct StoredVector3Element
{
    float x = 0, y = 0, z = 0;
    static const char* GetTypeString() noexcept { return "Vector3f"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
    }
};
struct StoredVector4Element
{
    float x = 0, y = 0, z = 0, w = 0;
    static const char* GetTypeString() noexcept { return "Vector4f"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(w, "w");
    }
};
struct StoredColorElement
{
    uint32_t rgba = 0;
    static const char* GetTypeString() noexcept { return "ColorRGBA"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept
    {
        transfer.Transfer(rgba, "rgba");
    }
};

// The vertex record as a named field; the reader reports a refusal with the mesh's name.
struct VertexDataField
{
    VertexData& data;
    bool accepted = true;
    static const char* GetTypeString() noexcept { return "VertexData"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept
    {
        accepted = TransferVertexDataRecord(data, transfer);
    }
};

// The compressed record as a named field; `stored` tells whether the data had it.
struct CompressedMeshField
{
    CompressedMesh record;
    bool stored = false;
    static const char* GetTypeString() noexcept { return "CompressedMesh"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept
    {
        record.Transfer(transfer);
        stored = true;
    }
};

template <class TransferFunction>
bool IsOtherByteOrder(TransferFunction& transfer) noexcept
{
    if constexpr (std::is_same_v<TransferFunction, BinaryStreamReaderT<true>>)
        return true;
    else
        return (transfer.GetFlags() & kOtherByteOrder) != 0;
}

SharedMeshData* NewSharedMeshData(MemLabelIdentifier label) noexcept
{
    return new (VEMRO_MALLOC_ALIGNED(label, sizeof(SharedMeshData), 16)) SharedMeshData(label);
}

template <class Element>
void CopyOldArray(VertexData& vertices, int channel, int format, int dimension,
                  const dynamic_array<Element>& source, uint32_t n) noexcept
{
    uint32_t stride = 0;
    uint8_t* destination = vertices.GetChannelDataAndStride(channel, 0, stride);
    const ChannelInfo& info = vertices.GetChannel(channel);
    if (destination == nullptr || info.format != format || info.dimension != dimension)
        return;
    const size_t count = std::min<size_t>(n, source.size());
    for (size_t i = 0; i < count; ++i, destination += stride)
        std::memcpy(destination, &source[i], sizeof(Element));
}
} // namespace

Mesh::Mesh(MemLabelIdentifier label) noexcept
    : NamedObject(label), m_SharedData(NewSharedMeshData(label)),
      m_RenderData(NewSharedMeshRenderingData(label)), m_MeshCompression(0), m_IsReadable(true),
      m_KeepVertices(false), m_KeepIndices(false), m_StateFlags(kVertexDataDirty | kIndexDataDirty),
      m_LocalAABB(AABB::zero), m_BoneNameHashes(label), m_RootBoneNameHash(0), m_MeshUsageFlags(0),
      m_BoneBoundsCache(label), m_LargestBoneIndex(-1), m_CollisionDataDirty(false), m_UniqueID(0),
      m_OwnerInstanceID(0)
{
    m_SharedData->subMeshes.push_back(SubMesh());
}

Mesh::~Mesh() noexcept
{
    // PrepareDestroy already released both when the mesh went through the destroy path.
    ReleaseRenderingData();
    if (m_SharedData != nullptr)
        m_SharedData->Release();
}

void Mesh::ReleaseRenderingData() noexcept
{
    if (m_RenderData == nullptr)
        return;
    // Without a device no buffer was ever made.
    if (IsGfxDevice())
        m_RenderData->ReleaseBuffers();
    m_RenderData->Release();
    m_RenderData = nullptr;
}

namespace
{
UniqueIDGenerator& MeshIDGenerator() noexcept
{
    static UniqueIDGenerator generator(kMemResource);
    return generator;
}

// The generator is a static: its free list goes back to the allocators while they still take it.
void ReleaseMeshIDs(void*)
{
    MeshIDGenerator().ReleaseIfAllFree();
}
RuntimeInitializeAndCleanup gMeshIDsCleanup(nullptr, &ReleaseMeshIDs);
} // namespace

void Mesh::AfterLoad(int) noexcept
{
    UploadMeshData(!m_IsReadable);
    if (m_UniqueID == 0)
        m_UniqueID = MeshIDGenerator().CreateID();
}

void Mesh::PrepareDestroy() noexcept
{
    // Users may unlink themselves while handling the message: take the next link first.
    NotifyObjectUsers(kDidModifyMeshDelete);
    m_ObjectUsers.Clear();
    for (AssetUserLink* link = m_AssetUsers.GetNext(); link != &m_AssetUsers;)
    {
        AssetUserLink* next = link->GetNext();
        static_cast<AssetUser*>(link)->OnAssetDeleted();
        link->Unlink();
        link = next;
    }
    m_CollisionDataDirty = false;
    ClearSkinCache();
    ReleaseRenderingData();
    m_StateFlags |= kVertexDataDirty | kIndexDataDirty;
    if (m_SharedData != nullptr)
        m_SharedData->Release();
    m_SharedData = nullptr;
    if (m_UniqueID != 0)
        MeshIDGenerator().DestroyID(m_UniqueID);
    m_UniqueID = 0;
}

void Mesh::NotifyObjectUsers(const MessageIdentifier& message) noexcept
{
    MessageData data;
    data.type = message.parameterType;
    data.data = reinterpret_cast<intptr_t>(this);
    for (AssetUserLink* link = m_ObjectUsers.GetNext(); link != &m_ObjectUsers;)
    {
        AssetUserLink* next = link->GetNext();
        if (Object* object = static_cast<ObjectUserLink*>(link)->GetObject())
            SendMessageToObject(*object, message, data);
        link = next;
    }
}

void Mesh::NotifyBoundsChanged() noexcept
{
    NotifyObjectUsers(kDidModifyMeshBounds);
    for (AssetUserLink* link = m_AssetUsers.GetNext(); link != &m_AssetUsers;)
    {
        AssetUserLink* next = link->GetNext();
        static_cast<AssetUser*>(link)->OnAssetChanged();
        link = next;
    }
}

void Mesh::InvalidateGeometryCaches() noexcept
{
    m_CollisionDataDirty = true;
    m_BoneBoundsCache.clear();
}

void Mesh::SetChannelsDirty(uint32_t channelMask, bool indicesChanged) noexcept
{
    if (channelMask != 0)
        m_StateFlags |= kVertexDataDirty;
    if (indicesChanged)
        m_StateFlags |= kIndexDataDirty;
    if (indicesChanged || (channelMask & (1u << kShaderChannelVertex)) != 0)
        InvalidateGeometryCaches();
    NotifyObjectUsers(kDidModifyMesh);
}

void Mesh::ClearSkinCache() noexcept
{
    m_BoneBoundsCache.clear();
    m_LargestBoneIndex = -1;
}

uint16_t* Mesh::GetSubMeshIndexPointer(uint32_t subMesh) noexcept
{
    SharedMeshData& data = *m_SharedData;
    if (subMesh >= data.subMeshes.size() || data.indices.empty())
        return nullptr;
    const uint32_t first = data.subMeshes[subMesh].nativeFirstByte / 2;
    return first < data.indices.size() ? data.indices.data() + first : nullptr;
}

void Mesh::UnshareMeshData() noexcept
{
    if (m_SharedData->GetRefCount() == 1)
        return;
    const SharedMeshData& old = *m_SharedData;
    SharedMeshData* copy = NewSharedMeshData(old.GetMemoryLabel());
    copy->subMeshes.assign(old.subMeshes.begin(), old.subMeshes.end());
    VertexData vertices(old.vertexData);
    copy->vertexData.Swap(vertices);
    copy->indices.assign(old.indices.begin(), old.indices.end());
    copy->skin.assign(old.skin.begin(), old.skin.end());
    copy->bindPose.assign(old.bindPose.begin(), old.bindPose.end());
    copy->allowBatching = old.allowBatching;
    old.Release();
    m_SharedData = copy;
}

void Mesh::GetStreamLayout(uint32_t outMasks[kMaxVertexStreams]) const noexcept
{
    if (!m_SharedData->skin.empty() || !m_Shapes.channels.empty())
    {
        std::memcpy(outMasks, kSkinnedStreamLayout, sizeof(kSkinnedStreamLayout));
        return;
    }
    const VertexData& vertices = m_SharedData->vertexData;
    vertices.GetStreamChannelMasks(outMasks);
    outMasks[0] |= ~vertices.GetChannelMask() & kShaderChannelMaskAll;
}

void Mesh::ResizeVertices(uint32_t vertexCount, uint32_t channels, uint32_t forcedChannels,
                          const uint32_t streamLayout[kMaxVertexStreams],
                          const VertexChannelFormats formats) noexcept
{
    UnshareMeshData();
    VertexData& vertices = m_SharedData->vertexData;
    const uint32_t present = vertices.GetChannelMask();
    if (vertexCount == vertices.GetVertexCount() && forcedChannels == 0 && channels == present)
        return;
    if ((forcedChannels & (1u << kShaderChannelColor)) != 0 &&
        (channels & (1u << kShaderChannelColor)) != 0 &&
        formats[kShaderChannelColor][0] != kChannelFormatColor)
        RestoreStoredColorOrder();
    vertices.Resize(vertexCount, (forcedChannels | (channels & ~present)) & channels, present & ~channels,
                    streamLayout, formats);
    if (!m_SharedData->skin.empty())
        m_SharedData->skin.resize_initialized(vertexCount, BoneInfluence());
    m_StateFlags |= kVertexDataDirty;
}

void Mesh::ResizeVertices(uint32_t vertexCount, uint32_t channels) noexcept
{
    uint32_t layout[kMaxVertexStreams];
    GetStreamLayout(layout);
    ResizeVertices(vertexCount, channels, 0, layout, kDefaultChannelFormats);
}

void Mesh::AddChannel(int channel) noexcept
{
    SetChannelFormat(channel, kDefaultChannelFormats[channel][0], kDefaultChannelFormats[channel][1]);
}

void Mesh::SetChannelFormat(int channel, int format, int dimension) noexcept
{
    uint32_t layout[kMaxVertexStreams];
    GetStreamLayout(layout);
    VertexChannelFormats formats;
    std::memcpy(formats, kDefaultChannelFormats, sizeof(formats));
    formats[channel][0] = uint8_t(format);
    formats[channel][1] = uint8_t(dimension);
    ResizeVertices(GetVertexCount(), m_SharedData->GetChannelMask() | (1u << channel), 1u << channel, layout,
                   formats);
}

void Mesh::RemoveChannel(int channel) noexcept
{
    uint32_t layout[kMaxVertexStreams];
    GetStreamLayout(layout);
    ResizeVertices(GetVertexCount(), m_SharedData->GetChannelMask() & ~(1u << channel), 0, layout,
                   kDefaultChannelFormats);
}

void Mesh::ByteSwapIndices() noexcept
{
    UnshareMeshData();
    for (uint16_t& index : m_SharedData->indices)
        index = uint16_t((index >> 8) | (index << 8));
}

void Mesh::ApplyDeviceColorOrder() noexcept
{
    const ChannelInfo& colour = m_SharedData->vertexData.GetChannel(kShaderChannelColor);
    if (colour.dimension == 0 || colour.format != kChannelFormatColor)
        m_StateFlags &= uint8_t(~kColorsInDeviceOrder);
    else
        m_StateFlags |= kColorsInDeviceOrder;
}

void Mesh::RestoreStoredColorOrder() noexcept
{
    m_StateFlags &= uint8_t(~kColorsInDeviceOrder);
}

void Mesh::MeshError(const char* message) const noexcept
{
    char text[512];
    std::snprintf(text, sizeof(text), message, GetName());
    LogMessage(text, 0, "", __LINE__, kError, GetInstanceID(), 0, nullptr);
}

bool BlendShapeData::IsInside(uint32_t vertexCount) const noexcept
{
    for (const BlendShapeVertex& vertex : vertices)
        if (vertex.index >= vertexCount)
            return false;
    for (const MeshBlendShape& shape : shapes)
        if (uint64_t(shape.firstVertex) + shape.vertexCount > vertices.size())
            return false;
    for (const MeshBlendShapeChannel& channel : channels)
        if (channel.frameIndex < 0 || channel.frameCount < 0 ||
            int64_t(channel.frameIndex) + channel.frameCount > int64_t(shapes.size()) ||
            int64_t(channel.frameIndex) + channel.frameCount > int64_t(fullWeights.size()))
            return false;
    return true;
}

void Mesh::CheckReadData() noexcept
{
    SharedMeshData& data = *m_SharedData;
    const uint32_t n = data.vertexData.GetVertexCount();
    const uint64_t indexBytes = uint64_t(data.indices.size()) * 2;
    bool dropped = false;
    for (SubMesh& subMesh : data.subMeshes)
    {
        bool inside =
            (subMesh.nativeFirstByte & 1u) == 0 &&
            uint64_t(subMesh.nativeFirstByte) + uint64_t(subMesh.nativeIndexCount) * 2 <= indexBytes;
        for (uint32_t i = 0; inside && i < subMesh.nativeIndexCount; ++i)
            inside = data.indices[subMesh.nativeFirstByte / 2 + i] < n;
        if (inside)
            continue;
        // Drawing it would read past the indices or the vertices.
        const GfxPrimitiveType topology = subMesh.topology;
        subMesh = SubMesh();
        subMesh.topology = topology;
        dropped = true;
    }
    if (!data.skin.empty() && data.skin.size() != n)
    {
        data.skin.clear();
        dropped = true;
    }
    if (!m_Shapes.IsInside(n))
    {
        m_Shapes.Clear();
        dropped = true;
    }
    if (dropped)
        MeshError(
            "Mesh '%s' has sub-meshes, bone weights or blend shapes outside its vertices or indices; they "
            "were dropped");
}

template <class TransferFunction>
void Mesh::ReadOldVertexArrays(TransferFunction& transfer) noexcept
{
    dynamic_array<StoredVector3Element> positions(kMemTempAlloc), normals(kMemTempAlloc);
    dynamic_array<StoredVector2Element> uv(kMemTempAlloc), uv1(kMemTempAlloc);
    dynamic_array<StoredVector4Element> tangents(kMemTempAlloc);
    dynamic_array<StoredColorElement> colors(kMemTempAlloc);
    transfer.Transfer(positions, "m_Vertices");
    transfer.Transfer(uv, "m_UV");
    transfer.Transfer(uv1, "m_UV1");
    transfer.Transfer(tangents, "m_Tangents");
    transfer.Transfer(normals, "m_Normals");
    transfer.Transfer(colors, "m_Colors");
    const uint32_t n = uint32_t(positions.size());
    uint32_t channels = 0;
    if (!positions.empty())
        channels |= 1u << kShaderChannelVertex;
    if (!normals.empty())
        channels |= 1u << kShaderChannelNormal;
    if (!tangents.empty())
        channels |= 1u << kShaderChannelTangent;
    if (!uv.empty())
        channels |= 1u << kShaderChannelTexCoord0;
    if (!uv1.empty())
        channels |= 1u << kShaderChannelTexCoord1;
    if (!colors.empty())
        channels |= 1u << kShaderChannelColor;
    VertexData& vertices = m_SharedData->vertexData;
    if (vertices.GetVertexCount() != n || vertices.GetChannelMask() != channels)
    {
        uint32_t layout[kMaxVertexStreams];
        GetStreamLayout(layout);
        ResizeVertices(n, channels, 0, layout, kDefaultChannelFormats);
    }
    CopyOldArray(vertices, kShaderChannelVertex, kChannelFormatFloat, 3, positions, n);
    CopyOldArray(vertices, kShaderChannelNormal, kChannelFormatFloat, 3, normals, n);
    CopyOldArray(vertices, kShaderChannelTexCoord0, kChannelFormatFloat, 2, uv, n);
    CopyOldArray(vertices, kShaderChannelTexCoord1, kChannelFormatFloat, 2, uv1, n);
    CopyOldArray(vertices, kShaderChannelTangent, kChannelFormatFloat, 4, tangents, n);
    CopyOldArray(vertices, kShaderChannelColor, kChannelFormatColor, 4, colors, n);
}

template <class TransferFunction>
void Mesh::TransferVertexFields(TransferFunction& transfer, bool plain) noexcept
{
    SharedMeshData& data = *m_SharedData;
    if constexpr (TransferFunction::IsReading())
    {
        const bool swapped = IsOtherByteOrder(transfer);
        if (plain)
        {
            dynamic_array<uint8_t> indexBytes(kMemTempAlloc);
            indexBytes.resize_uninitialized(data.indices.size() * 2);
            if (!data.indices.empty())
                std::memcpy(indexBytes.data(), data.indices.data(), indexBytes.size());
            transfer.Transfer(indexBytes, "m_IndexBuffer", kInternalField);
            transfer.Align();
            data.indices.resize_uninitialized(indexBytes.size() / 2);
            if (!data.indices.empty())
                std::memcpy(data.indices.data(), indexBytes.data(), data.indices.size() * 2);
            if (swapped)
                ByteSwapIndices();
            transfer.Transfer(data.skin, "m_Skin", kInternalField);
            if (transfer.IsVersionAtMost(5))
                ReadOldVertexArrays(transfer);
            else
            {
                VertexDataField field{data.vertexData};
                transfer.Transfer(field, "m_VertexData", kInternalField);
                if (!field.accepted)
                    MeshError(
                        "Mesh '%s' has vertex channels its vertex bytes cannot hold; it is read without "
                        "vertices");
                else if (swapped)
                    data.vertexData.SwapEndianness();
            }
            transfer.Align();
            CompressedMeshField dropped;
            transfer.Transfer(dropped, "m_CompressedMesh", kInternalField);
        }
        else
        {
            dynamic_array<uint8_t> indexBytes(kMemTempAlloc);
            dynamic_array<BoneInfluence> skin(kMemTempAlloc);
            VertexData vertices;
            transfer.Transfer(indexBytes, "m_IndexBuffer", kInternalField);
            transfer.Align();
            transfer.Transfer(skin, "m_Skin", kInternalField);
            VertexDataField field{vertices};
            transfer.Transfer(field, "m_VertexData", kInternalField);
            transfer.Align();
            CompressedMeshField compressed;
            transfer.Transfer(compressed, "m_CompressedMesh", kInternalField);
            if (compressed.stored)
            {
                uint32_t layout[kMaxVertexStreams];
                GetStreamLayout(layout);
                if (CompressedMesh::Decompress(compressed.record, data, layout))
                {
                    RestoreStoredColorOrder();
                    ApplyDeviceColorOrder();
                }
            }
        }
    }
    else
    {
        // The writer and the walks that only look at the fields.
        dynamic_array<uint8_t> indexBytes(kMemTempAlloc);
        dynamic_array<BoneInfluence> emptySkin(kMemTempAlloc);
        VertexData emptyVertices;
        CompressedMeshField compressed;
        if (plain && TransferFunction::IsWriting())
        {
            indexBytes.resize_uninitialized(data.indices.size() * 2);
            if (!data.indices.empty())
                std::memcpy(indexBytes.data(), data.indices.data(), indexBytes.size());
        }
        else if (TransferFunction::IsWriting())
            CompressedMesh::Compress(compressed.record, data, GetMeshCompressionSettings(m_MeshCompression));
        const bool writePlain = plain && TransferFunction::IsWriting();
        transfer.Transfer(indexBytes, "m_IndexBuffer", kInternalField);
        transfer.Align();
        transfer.Transfer(writePlain ? data.skin : emptySkin, "m_Skin", kInternalField);
        VertexDataField field{writePlain ? data.vertexData : emptyVertices};
        transfer.Transfer(field, "m_VertexData", kInternalField);
        transfer.Align();
        transfer.Transfer(compressed, "m_CompressedMesh", kInternalField);
    }
}

template <class TransferFunction>
void Mesh::Transfer(TransferFunction& transfer) noexcept
{
    NamedObject::Transfer(transfer);
    transfer.SetVersion(kVersion);
    UnshareMeshData();
    const bool deviceOrder = (m_StateFlags & kColorsInDeviceOrder) != 0;
    RestoreStoredColorOrder();
    SharedMeshData& data = *m_SharedData;

    transfer.Transfer(data.subMeshes, "m_SubMeshes", kInternalField);
    transfer.Transfer(m_Shapes, "m_Shapes", kInternalField);
    dynamic_array<Matrix4x4fRecord> poses(kMemTempAlloc);
    for (const Matrix4x4f& pose : data.bindPose)
        poses.push_back(Matrix4x4fRecord{pose});
    transfer.Transfer(poses, "m_BindPose", kInternalField);
    if constexpr (TransferFunction::IsReading())
    {
        data.bindPose.clear();
        for (const Matrix4x4fRecord& pose : poses)
            data.bindPose.push_back(pose.value);
    }
    transfer.Transfer(m_BoneNameHashes, "m_BoneNameHashes", kInternalField);
    transfer.Transfer(m_RootBoneNameHash, "m_RootBoneNameHash", kInternalField);
    transfer.Transfer(m_MeshCompression, "m_MeshCompression", kInternalField);
    transfer.Transfer(m_IsReadable, "m_IsReadable", kInternalField);
    transfer.Transfer(m_KeepVertices, "m_KeepVertices", kInternalField);
    transfer.Transfer(m_KeepIndices, "m_KeepIndices", kInternalField);
    transfer.Align();

    // The in-memory copy of CopySerialized carries the plain data even of a compressed mesh.
    const bool plain = m_MeshCompression == 0 || (transfer.GetFlags() & kSkipOwnerLinks) != 0;
    TransferVertexFields(transfer, plain);

    AABBField bounds{m_LocalAABB};
    transfer.Transfer(bounds, "m_LocalAABB", kInternalField);
    transfer.Transfer(m_MeshUsageFlags, "m_MeshUsageFlags", kInternalField);
    // Cooked collision meshes are never written back; without a physics module they are dropped.
    dynamic_array<uint8_t> baked(kMemTempAlloc);
    transfer.Transfer(baked, "m_BakedConvexCollisionMesh", kInternalField);
    transfer.Align();
    baked.clear();
    transfer.Transfer(baked, "m_BakedTriangleCollisionMesh", kInternalField);
    transfer.Align();

    if constexpr (TransferFunction::IsReading())
    {
        CheckReadData();
        m_StateFlags |= kVertexDataDirty | kIndexDataDirty;
    }
    if (deviceOrder)
        ApplyDeviceColorOrder();
}

void Mesh::TransferVirtual(BinaryStreamWriter& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void Mesh::TransferVirtual(BinaryStreamReaderT<false>& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
// A mesh holds no references.
void Mesh::TransferVirtual(PPtrRemapTransfer& transfer) noexcept
{
    NamedObject::TransferVirtual(transfer);
}
void Mesh::TransferVirtual(TypeTreeGenerator& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void Mesh::TransferVirtual(BinaryStreamReaderT<true>& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void Mesh::TransferVirtual(TypeCheckedReader& transfer) noexcept
{
    TransferRoot(*this, transfer);
}

namespace
{
Object* MeshFactory(MemLabelIdentifier label, ObjectCreationMode) noexcept
{
    return VEMRO_NEW(Mesh, label)(label);
}
} // namespace

void RegisterMeshClass() noexcept
{
    GetTypeManager().RegisterType(
        TypeRegistrationDesc{{NamedObject::GetTypeStorage(), &MeshFactory, "Mesh", "", Mesh::kClassID,
                              int32_t(sizeof(Mesh)), kRuntimeTypeIndexUnassigned, 0, false, false},
                             ClassTypeStorage<Mesh>(),
                             {}});
}
