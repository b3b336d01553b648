#pragma once
// The geometry asset as far as its stored form needs it: the shared CPU geometry (copied before
// every write while anyone else holds it), the compression level and flags, bounds, blend shapes
// and bone names, and the transfer of every kind.
#include <cstdint>

#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/core/geometry/AABB.h"
#include "Runtime/graphics/BlendShapeData.h"
#include "Runtime/graphics/SharedMeshData.h"
#include "Runtime/graphics/SharedMeshRenderingData.h"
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

    explicit Mesh(MemLabelIdentifier label) noexcept;
    ~Mesh() noexcept override;

    const TypeRTTI* GetType() const noexcept override { return &ms_Type; }
    static const TypeRTTI* GetTypeStatic() noexcept { return &ms_Type; }
    static TypeRTTI* GetTypeStorage() noexcept { return &ms_Type; }

    SharedMeshData& GetSharedMeshData() const noexcept { return *m_SharedData; }
    // Makes the shared data this mesh's own before a write.
    void UnshareMeshData() noexcept;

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

    static TypeRTTI ms_Type;
};

void RegisterMeshClass() noexcept;
