#pragma once
// The physics meshes cooked from one mesh, made on first use through the physics module and
// released when the mesh changes or goes away. The mesh holds the record by value.
//
// Main thread only, like the mesh that owns it.
#include <cstdint>

class Mesh;

class MeshCollisionData
{
public:
    // What the mesh's flags ask to cook ahead of use.
    enum : uint32_t
    {
        kPrepareTriangleMesh = 2,
        kPrepareConvexMesh = 4,
    };

    MeshCollisionData() noexcept { Clear(); }
    MeshCollisionData(const MeshCollisionData&) = delete;
    MeshCollisionData& operator=(const MeshCollisionData&) = delete;

    void Clear() noexcept;
    void Release() noexcept;
    void MarkDirty() noexcept;
    bool IsDirty() const noexcept { return m_Dirty != 0; }
    void* GetConvexMesh(Mesh& mesh) noexcept;
    void* GetTriangleMesh(Mesh& mesh) noexcept;
    void Prepare(Mesh& mesh, uint32_t meshFlags) noexcept;

private:
    uint64_t m_Reserved[2]; // 16 bytes, not used here
    void* m_TriangleMesh;   // 8 bytes
    void* m_ConvexMesh;     // 8 bytes
    uint8_t m_Dirty;        // 1 byte
};
static_assert(sizeof(MeshCollisionData) == 40, "two words, two meshes, the dirty flag");
