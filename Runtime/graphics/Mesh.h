#pragma once
// The geometry asset: the shared CPU geometry (copied before every write while anyone else holds
// it, so render and skinning jobs keep a consistent snapshot), the compression level and flags,
// bounds, blend shapes and bone names, the users told of every change, the editing operations and
// the transfer of every kind. Main thread.
#include <cstdint>
#include <vector>

#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/core/geometry/AABB.h"
#include "Runtime/core/math/ColorRGBA.h"
#include "Runtime/core/math/Vector4.h"
#include "Runtime/graphics/AssetUser.h"
#include "Runtime/graphics/BlendShapeData.h"
#include "Runtime/graphics/SharedMeshData.h"
#include "Runtime/graphics/SharedMeshRenderingData.h"
#include "Runtime/objects/MessageHandler.h"
#include "Runtime/objects/NamedObject.h"

struct MeshBuffers;

class Mesh : public NamedObject
{
public:
    enum
    {
        kClassID = 43,
        kVersion = 8,
    };
    // State flags.
    enum : uint8_t
    {
        kVertexDataDirty = 1,
        kIndexDataDirty = 2,
        kDynamic = 4,          // buffers are created with usage 1 and written in place
        kOwnBufferOptions = 8, // buffers are created with option word 1
        kColorsInDeviceOrder = 16,
    };
    // Options of SetTriangles, combined by bits.
    enum : uint32_t
    {
        kIndices16 = 1,
        kReserveOnly = 8,
        kWholeMeshRange = 16,
        kKeepSubMeshBounds = 32,
    };

    explicit Mesh(MemLabelIdentifier label) noexcept;
    ~Mesh() noexcept override;

    const TypeRTTI* GetType() const noexcept override { return &ms_Type; }
    static const TypeRTTI* GetTypeStatic() noexcept { return &ms_Type; }
    static TypeRTTI* GetTypeStorage() noexcept { return &ms_Type; }

    void PrepareDestroy() noexcept override;
    void AfterLoad(int mode) noexcept override;
    // Meshes, like textures, answer the object query that asset classes answer true.
    bool ClassPropertyFlag() const noexcept override { return true; }

    SharedMeshData& GetSharedMeshData() const noexcept { return *m_SharedData; }
    // One more reference for a job or render node; the holder releases it.
    SharedMeshData* AcquireSharedMeshData() const noexcept
    {
        m_SharedData->AddRef();
        return m_SharedData;
    }
    // Makes the shared data this mesh's own before a write.
    void UnshareMeshData() noexcept;
    uint32_t GetVertexCount() const noexcept { return m_SharedData->vertexData.GetVertexCount(); }
    uint32_t GetSubMeshCount() const noexcept { return m_SharedData->GetSubMeshCount(); }
    // Null when there are no indices or the sub-mesh starts past them.
    uint16_t* GetSubMeshIndexPointer(uint32_t subMesh) noexcept;

    // Users. Links are owned by the users; a destroyed link leaves the list by itself.
    void AddObjectUser(ObjectUserLink& link) noexcept { m_ObjectUsers.PushBack(link); }
    void AddAssetUser(AssetUser& user) noexcept { m_AssetUsers.PushBack(user); }
    // Sends the message with this mesh as its parameter to every object user, in list order.
    void NotifyObjectUsers(const MessageIdentifier& message) noexcept;
    // Dirty bits for the changed channels and indices, invalidated caches, then "OnDidModifyMesh".
    void SetChannelsDirty(uint32_t channelMask, bool indicesChanged) noexcept;
    void ClearSkinCache() noexcept;
    bool IsCollisionDataDirty() const noexcept { return m_CollisionDataDirty; }
    const dynamic_array<MinMaxAABB>& GetBoneBoundsCache() const noexcept { return m_BoneBoundsCache; }
    dynamic_array<MinMaxAABB>& GetBoneBoundsCache() noexcept { return m_BoneBoundsCache; }
    uint32_t GetUniqueID() const noexcept { return m_UniqueID; }
    int32_t GetOwnerInstanceID() const noexcept { return m_OwnerInstanceID; }
    void SetOwnerInstanceID(int32_t id) noexcept { m_OwnerInstanceID = id; }

    // Upload and the buffers draws take (main thread).
    SharedMeshRenderingData& GetRenderingData() const noexcept { return *m_RenderData; }
    // The load-time upload; a non-readable mesh then frees the CPU copies it does not keep.
    void UploadMeshData(bool markNoLongerReadable) noexcept;
    void ConvertUnsupportedVertexFormats() noexcept;
    void UploadToGfxDevice() noexcept;
    void UnshareRenderingData() noexcept;
    void MarkDynamic() noexcept;
    void SetStateFlags(uint8_t flags) noexcept { m_StateFlags = flags; }
    bool GetMeshBuffers(MeshBuffers& destination, uint32_t shaderChannels,
                        const Mesh* additionalStreams = nullptr) noexcept;
    DrawBuffersRange GetSubMeshDrawInfo(uint32_t subMesh, bool stripsAsTriangles) const noexcept;
    uint32_t GetPrimitiveCount() const noexcept;
    // The stream of each channel as it is, every channel not yet placed in stream 0; meshes with
    // bone weights or blend-shape channels use the skinned layout.
    void GetStreamLayout(uint32_t outMasks[kMaxVertexStreams]) const noexcept;
    // Resizes the vertices to exactly `channels`; forced channels (and new ones) take `formats`.
    void ResizeVertices(uint32_t vertexCount, uint32_t channels, uint32_t forcedChannels,
                        const uint32_t streamLayout[kMaxVertexStreams],
                        const VertexChannelFormats formats) noexcept;
    // Count and channel set only: default formats, the current stream layout.
    void ResizeVertices(uint32_t vertexCount, uint32_t channels) noexcept;
    void AddChannel(int channel) noexcept;
    void SetChannelFormat(int channel, int format, int dimension) noexcept;
    void RemoveChannel(int channel) noexcept;
    void ByteSwapIndices() noexcept;
    // Only the flag changes: both colour orders hold the same bytes here.
    void ApplyDeviceColorOrder() noexcept;
    void RestoreStoredColorOrder() noexcept;

    uint8_t GetMeshCompression() const noexcept { return m_MeshCompression; }
    void SetMeshCompression(uint8_t level) noexcept { m_MeshCompression = level; }
    bool GetIsReadable() const noexcept { return m_IsReadable; }
    uint8_t GetStateFlags() const noexcept { return m_StateFlags; }
    const AABB& GetLocalAABB() const noexcept { return m_LocalAABB; }
    void SetLocalAABB(const AABB& bounds) noexcept { m_LocalAABB = bounds; }
    BlendShapeData& GetBlendShapeData() noexcept { return m_Shapes; }
    dynamic_array<uint32_t>& GetBoneNameHashes() noexcept { return m_BoneNameHashes; }
    uint32_t GetRootBoneNameHash() const noexcept { return m_RootBoneNameHash; }
    int32_t GetMeshUsageFlags() const noexcept { return m_MeshUsageFlags; }

    // Editing. Every write makes the shared data private first; failures are logged and change
    // nothing visible.
    void SetVertices(const Vector3f* positions, uint32_t count) noexcept;
    void SetNormals(const Vector3f* normals, uint32_t count) noexcept;
    void SetTangents(const Vector4f* tangents, uint32_t count) noexcept;
    void SetUVs(int set, const float* uvs, int dimension, uint32_t count) noexcept;
    void SetColors32(const ColorRGBA32* colors, uint32_t count) noexcept;
    void SetColors(const ColorRGBAf* colors, uint32_t count) noexcept;
    void GetColors32(ColorRGBA32* destination) const noexcept;
    void ExtractVertices(Vector3f* destination) const noexcept;
    bool SetTriangles(const void* indices, uint32_t count, uint32_t subMesh, GfxPrimitiveType topology,
                      uint32_t options) noexcept;
    void GetTriangles(std::vector<int32_t>& destination, uint32_t subMesh) const noexcept;
    void GetTriangles(std::vector<int32_t>& destination) const noexcept;
    void GetIndices(std::vector<int32_t>& destination, uint32_t subMesh) const noexcept;
    void SetSubMeshCount(uint32_t count, bool recalculateBounds) noexcept;
    void RecalculateBounds() noexcept;
    void RecalculateSubMeshBounds(uint32_t subMesh) noexcept;
    void SetBounds(const AABB& bounds) noexcept;
    void RecalculateNormals() noexcept;
    void Clear(bool keepVertexLayout) noexcept;
    // This mesh becomes the source's geometry moved by the matrix (normals and tangents turned
    // with it); blend shapes and bind poses are not taken.
    void CopyTransformed(const Mesh& source, const Matrix4x4f& matrix) noexcept;
    // Bounds with an infinite or NaN centre come from broken exports: logged, and the mesh is
    // cleared (layout kept) so nothing draws from it. True when that happened.
    bool ClearIfBoundsAbnormal() noexcept;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept;
    void TransferVirtual(BinaryStreamWriter& transfer) noexcept override;
    void TransferVirtual(BinaryStreamReaderT<false>& transfer) noexcept override;
    void TransferVirtual(PPtrRemapTransfer& transfer) noexcept override;
    void TransferVirtual(TypeTreeGenerator& transfer) noexcept override;
    void TransferVirtual(BinaryStreamReaderT<true>& transfer) noexcept override;
    void TransferVirtual(TypeCheckedReader& transfer) noexcept override;

private:
    template <class TransferFunction>
    void TransferVertexFields(TransferFunction& transfer, bool plain) noexcept;
    template <class TransferFunction>
    void ReadOldVertexArrays(TransferFunction& transfer) noexcept;
    // After a read: ranges that leave the data are emptied or dropped, with one error.
    void CheckReadData() noexcept;
    void MeshError(const char* message) const noexcept;
    void EditError(const char* message) const noexcept;
    void NotifyBoundsChanged() noexcept;
    void InvalidateGeometryCaches() noexcept;
    // Frees the GPU buffers (when a device made them) and drops this mesh's record of them.
    void ReleaseRenderingData() noexcept;
    void RecalculateSubMeshVertexRange(SubMesh& subMesh) const noexcept;
    AABB CalculateSubMeshBounds(const SubMesh& subMesh) const noexcept;
    // Replaces the sub-mesh's index range by `count` indices and packs the later sub-meshes.
    void ReplaceSubMeshIndices(uint32_t subMesh, uint32_t count) noexcept;
    bool SetPerVertexChannel(int channel, const void* values, uint32_t count, int format, int dimension,
                             uint32_t elementSize) noexcept;

    SharedMeshData* m_SharedData;
    SharedMeshRenderingData* m_RenderData;
    uint8_t m_MeshCompression;
    bool m_IsReadable;
    bool m_KeepVertices;
    bool m_KeepIndices;
    uint8_t m_StateFlags;
    AABB m_LocalAABB;
    BlendShapeData m_Shapes;
    dynamic_array<uint32_t> m_BoneNameHashes;
    uint32_t m_RootBoneNameHash;
    int32_t m_MeshUsageFlags;
    dynamic_array<MinMaxAABB> m_BoneBoundsCache;
    int32_t m_LargestBoneIndex;
    bool m_CollisionDataDirty;
    uint32_t m_UniqueID;
    int32_t m_OwnerInstanceID;
    AssetUserListHead m_ObjectUsers;
    AssetUserListHead m_AssetUsers;

    static TypeRTTI ms_Type;
};

void RegisterMeshClass() noexcept;

// Sent to a mesh's object users.
extern MessageIdentifier kDidModifyMesh;
extern MessageIdentifier kDidModifyMeshBounds;
extern MessageIdentifier kDidModifyMeshDelete;
