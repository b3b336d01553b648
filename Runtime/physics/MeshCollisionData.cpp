#include "Runtime/physics/MeshCollisionData.h"

#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/objects/ModuleInterfaces.h"

namespace
{
enum : int32_t
{
    kCookConvex = 0,
    kCookTriangles = 1,
};

void* CookMeshCollision(Mesh& mesh, int32_t kind) noexcept
{
    IPhysics* physics = GetIPhysics();
    return physics != nullptr ? physics->CookPhysicsMesh(mesh, kind, Matrix4x4f::identity) : nullptr;
}
} // namespace

void MeshCollisionData::Clear() noexcept
{
    m_Reserved[0] = 0;
    m_Reserved[1] = 0;
    m_TriangleMesh = nullptr;
    m_ConvexMesh = nullptr;
    m_Dirty = 0;
}

void MeshCollisionData::Release() noexcept
{
    IPhysics* physics = GetIPhysics();
    if (m_ConvexMesh != nullptr && physics != nullptr)
        physics->ReleaseConvexMesh(m_ConvexMesh);
    if (m_TriangleMesh != nullptr && physics != nullptr)
        physics->ReleaseTriangleMesh(m_TriangleMesh);
    m_ConvexMesh = nullptr;
    m_TriangleMesh = nullptr;
}

void MeshCollisionData::MarkDirty() noexcept
{
    if (m_ConvexMesh != nullptr || m_TriangleMesh != nullptr)
        m_Dirty = 1;
}

void* MeshCollisionData::GetConvexMesh(Mesh& mesh) noexcept
{
    if (m_ConvexMesh == nullptr)
        m_ConvexMesh = CookMeshCollision(mesh, kCookConvex);
    return m_ConvexMesh;
}

void* MeshCollisionData::GetTriangleMesh(Mesh& mesh) noexcept
{
    if (m_TriangleMesh == nullptr)
        m_TriangleMesh = CookMeshCollision(mesh, kCookTriangles);
    return m_TriangleMesh;
}

void MeshCollisionData::Prepare(Mesh& mesh, uint32_t meshFlags) noexcept
{
    if (meshFlags & kPrepareConvexMesh)
        GetConvexMesh(mesh);
    if (meshFlags & kPrepareTriangleMesh)
        GetTriangleMesh(mesh);
}
