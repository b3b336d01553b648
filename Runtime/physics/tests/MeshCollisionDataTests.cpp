#include <gtest/gtest.h>

#include <vector>

#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/objects/ModuleInterfaces.h"
#include "Runtime/physics/MeshCollisionData.h"

namespace
{
// Counts cooks and releases; hands out distinct addresses as its meshes.
class CountingPhysics : public IPhysics
{
public:
    bool GetColliderShape(Collider&, ColliderShape&) noexcept override { return false; }
    void GetColliders(GameObject&, int, int, dynamic_array<Collider*>&) noexcept override {}
    void SetRigidbodyState(Rigidbody&, const RigidbodyState&) noexcept override {}
    void GetRigidbodyState(Rigidbody&, RigidbodyState&) noexcept override {}
    Vector3f GetRigidbodyVelocity(Rigidbody&) noexcept override { return Vector3f(0, 0, 0); }
    Vector3f GetGravity() noexcept override { return Vector3f(0, 0, 0); }
    bool IsRigidbodyKinematic(Rigidbody&) noexcept override { return false; }
    void SetCapsuleHeight(CapsuleCollider&, float) noexcept override {}
    System::Object* ConvertCollisionToManaged(Collision&) noexcept override { return nullptr; }
    int32_t GetColliderMaterialID(Collider&) noexcept override { return 0; }
    int32_t GetMeshColliderMeshID(MeshCollider&) noexcept override { return 0; }
    void FreeMemory(void*) noexcept override {}
    void* CookPhysicsMesh(Mesh&, int32_t kind, const Matrix4x4f& transform) noexcept override
    {
        cooked.push_back(kind);
        identityTransforms += CompareApproximately(transform, Matrix4x4f::identity, 0.0f) ? 1 : 0;
        return &slots[cooked.size() % 8];
    }
    void ReleaseConvexMesh(void*) noexcept override { released.push_back(0); }
    void ReleaseTriangleMesh(void*) noexcept override { released.push_back(1); }

    std::vector<int> cooked;
    std::vector<int> released;
    int identityTransforms = 0;
    char slots[8] = {};
};

class MeshCollision : public testing::Test
{
protected:
    void SetUp() override { SetIPhysics(&m_Physics); }
    void TearDown() override { SetIPhysics(nullptr); }

    CountingPhysics m_Physics;
    // The record never reads the mesh; it only hands it to the physics module.
    Mesh& m_Mesh = *reinterpret_cast<Mesh*>(&m_Storage);
    alignas(16) char m_Storage[16] = {};
};

TEST_F(MeshCollision, EachKindIsCookedOnceOnFirstUseAndReleasedConvexFirst)
{
    MeshCollisionData data;
    void* convex = data.GetConvexMesh(m_Mesh);
    EXPECT_EQ(data.GetConvexMesh(m_Mesh), convex);
    void* triangles = data.GetTriangleMesh(m_Mesh);
    EXPECT_NE(triangles, convex);
    EXPECT_EQ(m_Physics.cooked, (std::vector<int>{0, 1}));
    EXPECT_EQ(m_Physics.identityTransforms, 2);
    data.Release();
    EXPECT_EQ(m_Physics.released, (std::vector<int>{0, 1}));
    data.Release();
    EXPECT_EQ(m_Physics.released.size(), 2u);
}

TEST_F(MeshCollision, DirtyOnlyWithAPhysicsMeshAndPreparingFollowsTheFlags)
{
    MeshCollisionData data;
    data.MarkDirty();
    EXPECT_FALSE(data.IsDirty());
    data.Release();
    EXPECT_TRUE(m_Physics.released.empty());

    data.Prepare(m_Mesh, MeshCollisionData::kPrepareTriangleMesh);
    EXPECT_EQ(m_Physics.cooked, (std::vector<int>{1}));
    data.Prepare(m_Mesh, MeshCollisionData::kPrepareTriangleMesh | MeshCollisionData::kPrepareConvexMesh);
    EXPECT_EQ(m_Physics.cooked, (std::vector<int>{1, 0}));
    data.MarkDirty();
    EXPECT_TRUE(data.IsDirty());
    data.Release();
}

TEST(MeshCollisionWithoutPhysics, NothingIsCookedWhenTheModuleIsAbsent)
{
    MeshCollisionData data;
    alignas(16) char storage[16] = {};
    EXPECT_EQ(data.GetConvexMesh(*reinterpret_cast<Mesh*>(storage)), nullptr);
    data.Release();
}
} // namespace
