#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "Runtime/content/RuntimeSceneManager.h"
#include "Runtime/objects/SceneRoots.h"
#include "Runtime/objects/tests/transform/TransformTestSupport.h"
#include "Runtime/serialize/BinaryStreamReader.h"
#include "Runtime/serialize/BinaryStreamWriter.h"
#include "Runtime/serialize/MemoryCacheReader.h"
#include "Runtime/serialize/MemoryCacheWriter.h"
#include "Runtime/serialize/TypeCheckedReader.h"
#include "Runtime/serialize/TypeTreeGenerator.h"
#include "TestSupport/LogCapture.h"

namespace
{
class TransformLoading : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { StartTransformModelForTests(); }
    void TearDown() override
    {
        std::vector<Transform*> roots;
        for (Transform* t : m_Made)
            if (std::find(roots.begin(), roots.end(), &t->GetRoot()) == roots.end())
                roots.push_back(&t->GetRoot());
        for (Transform* root : roots)
            DestroyTree(root);
    }

    // A game object whose Transform is attached the way a loader leaves it: linked, no block yet.
    Transform* MakeUnbuilt(const char* name, Transform* parent)
    {
        GameObject* gameObject = static_cast<GameObject*>(
            Object::Produce(GameObject::GetTypeStatic(), 0, kMemBaseObject, kCreateOnMainThread));
        gameObject->Reset();
        gameObject->SetName(name);
        Transform* transform = static_cast<Transform*>(
            Object::Produce(Transform::GetTypeStatic(), 0, kMemBaseObject, kCreateOnMainThread));
        transform->Reset();
        gameObject->AddComponentWithoutNotification(transform);
        if (parent != nullptr)
        {
            EXPECT_TRUE(transform->SetParent(parent, kParentLinksOnly));
        }
        m_Made.push_back(transform);
        return transform;
    }

    static dynamic_array<uint8_t> Write(Object& object, uint32_t options = 0)
    {
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        MemoryCacheWriter sink(bytes);
        BinaryStreamWriter writer(options, sink);
        object.TransferVirtual(writer);
        EXPECT_TRUE(writer.CompleteWriting());
        return bytes;
    }
    static void Read(Object& object, dynamic_array<uint8_t> bytes, uint32_t options = 0)
    {
        MemoryCacheReader source(bytes);
        BinaryStreamReader reader(options, source, 0, bytes.size());
        object.TransferVirtual(reader);
        reader.EndReading();
    }

    std::vector<Transform*> m_Made;
};

TEST_F(TransformLoading, LinkedTreeGetsOneBlockOnItsFirstAfterLoad)
{
    Transform* root = MakeUnbuilt("R", nullptr);
    Transform* a = MakeUnbuilt("A", root);
    Transform* leaf = MakeUnbuilt("L", a);
    Transform* b = MakeUnbuilt("B", root);
    for (Transform* t : {root, a, leaf, b})
        EXPECT_EQ(t->GetHierarchyInternal(), nullptr) << "links only: no block is touched";
    root->SetSerializedLocalValues(Vector3f(1, 0, 0), Quaternionf::identity(), Vector3f(2, 2, 2));
    leaf->SetSerializedLocalValues(Vector3f(0, 3, 0), Quaternionf::identity(), Vector3f(1, 1, 1));

    leaf->AfterLoad(kAfterLoadDefault);
    TransformHierarchy* block = root->GetHierarchyInternal();
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->capacity, 4u);
    ExpectSoundHierarchy(*root);
    EXPECT_EQ(NodeOrder(*root), (std::vector<std::string>{"R", "A", "L", "B"}));
    for (Transform* t : {a, b, root})
        t->AfterLoad(kAfterLoadDefault);
    EXPECT_EQ(root->GetHierarchyInternal(), block) << "later loads reuse the tree's block";
    EXPECT_EQ(leaf->GetPosition(), Vector3f(1, 6, 0));
    EXPECT_TRUE(leaf->GetHasChanged());
}

TEST_F(TransformLoading, FatherLoopFromDataIsCutByTheConsistencyCheck)
{
    Transform* a = MakeUnbuilt("A", nullptr);
    Transform* b = MakeUnbuilt("B", nullptr);
    a->SetParentInternal(b);
    b->SetParentInternal(a);
    a->GetChildrenInternal().push_back(b);
    b->GetChildrenInternal().push_back(a);
    EXPECT_TRUE(a->IsOwnAncestor());

    LogCapture log;
    a->CheckConsistency();
    b->CheckConsistency();
    EXPECT_NE(log.Take().find("Transform is its own ancestor"), std::string::npos);
    EXPECT_EQ(a->GetParent(), nullptr);
    EXPECT_EQ(b->GetParent(), a);
    EXPECT_TRUE(b->GetChildrenInternal().empty());
    b->AfterLoad(kAfterLoadDefault);
    ExpectSoundHierarchy(*a);
}

TEST_F(TransformLoading, ClonedTransformsTakeTheirNodesFathersAndChildrenFromTheCopiedBlock)
{
    Transform* root = MakeTransform("R");
    m_Made.push_back(root);
    MakeTransform("A", root);
    Transform* b = MakeTransform("B", root);
    MakeTransform("B1", b);
    const TransformHierarchy& source = *root->GetHierarchyInternal();
    const uint32_t count = GetUsedNodeCount(source);

    TransformHierarchy* target = CreateTransformHierarchy(count);
    CopySubtree(source, 0, *target, true, Transform::GetHasChangedMask());
    std::vector<Transform*> sources(count);
    std::vector<int32_t> remap(source.capacity, -1);
    std::vector<Transform*> clones;
    int32_t n = 0;
    for (int32_t s = 0; s >= 0; s = source.nextIndices[s], ++n)
    {
        sources[size_t(n)] = source.transforms[s];
        remap[size_t(s)] = n;
        Transform* clone = static_cast<Transform*>(
            Object::Produce(Transform::GetTypeStatic(), 0, kMemBaseObject, kCreateOnMainThread));
        target->transforms[n] = clone;
        clones.push_back(clone);
    }
    for (int32_t i = 0; i < int32_t(count); ++i)
    {
        const int32_t sourceParent = source.parentIndices[sources[size_t(i)]->GetNodeIndexInternal()];
        target->parentIndices[i] = sourceParent < 0 ? -1 : remap[size_t(sourceParent)];
    }
    SetupClonedTransforms(*target, sources.data(), remap.data(), 0);

    for (size_t i = 0; i < clones.size(); ++i)
    {
        const Transform* original = sources[i];
        const Transform* clone = clones[i];
        EXPECT_EQ(clone->GetHierarchyInternal(), target);
        EXPECT_EQ(clone->GetNodeIndexInternal(), int32_t(i));
        EXPECT_EQ(clone->GetParent() == nullptr, original->GetParent() == nullptr);
        ASSERT_EQ(clone->GetChildrenCount(), original->GetChildrenCount());
        for (size_t c = 0; c < clone->GetChildrenCount(); ++c)
            EXPECT_EQ(&clone->GetChild(c),
                      clones[size_t(remap[size_t(original->GetChild(c).GetNodeIndexInternal())])]);
        EXPECT_TRUE(clone->GetHasChanged()) << "a fresh copy carries the given mask";
    }
    ExpectSoundHierarchy(*clones[0]);
    // The clones own their block through their root; tear them down like a destroyed tree.
    for (size_t i = clones.size(); i-- > 0;)
    {
        clones[i]->GetChildrenInternal().clear();
        DeleteObjectInternal(clones[i]);
    }
}

TEST_F(TransformLoading, RootsJoinAndLeaveTheCurrentScenesRootList)
{
    CreateRuntimeSceneManager();
    VemroScene* scene = GetRuntimeSceneManager().CreateScene();
    ASSERT_TRUE(GetRuntimeSceneManager().SetActiveScene(scene));
    {
        Transform* first = MakeTransform("First");
        Transform* second = MakeTransform("Second");
        m_Made.push_back(first);
        m_Made.push_back(second);
        EXPECT_EQ(scene->GetRootList().size(), 2u);
        EXPECT_EQ(scene->GetRootList().front()->GetData(), second) << "new roots are linked at the front";
        EXPECT_EQ(first->GetScene(), scene);

        ASSERT_TRUE(second->SetParent(first, kWorldPositionStays));
        EXPECT_EQ(scene->GetRootList().size(), 1u);
        EXPECT_FALSE(second->GetRootListLinkInternal().IsInList());
        EXPECT_EQ(second->GetScene(), scene) << "a child's scene is its root's";

        ASSERT_TRUE(second->SetParent(nullptr, kWorldPositionStays));
        EXPECT_EQ(scene->GetRootList().size(), 2u);
        EXPECT_EQ(second->GetScene(), scene);
    }
    TearDown();
    m_Made.clear();
    EXPECT_TRUE(scene->GetRootList().empty());
    DetachSceneRoots(*scene);
    DestroyRuntimeSceneManager();
}

TEST_F(TransformLoading, LoadedRootJoinsTheSceneBeingLoadedRatherThanTheActiveOne)
{
    CreateRuntimeSceneManager();
    RuntimeSceneManager& manager = GetRuntimeSceneManager();
    VemroScene* active = manager.CreateScene();
    ASSERT_TRUE(manager.SetActiveScene(active));
    VemroScene* loading = VemroScene::Create("Assets/Field.scene", kMemSceneLoad, 3);
    loading->SetLoadingState(VemroScene::kLoading);
    manager.PushIntegratingScene(loading);
    {
        Transform* root = MakeUnbuilt("Loaded", nullptr);
        Transform* child = MakeUnbuilt("Child", root);
        EXPECT_FALSE(root->GetRootListLinkInternal().IsInList()) << "a loader's links touch no scene";
        child->AfterLoad(kAfterLoadDefault);
        root->AfterLoad(kAfterLoadDefault);
        EXPECT_EQ(root->GetScene(), loading);
        EXPECT_EQ(child->GetScene(), loading);
        EXPECT_EQ(loading->GetRootList().size(), 1u) << "only the root is listed";
        EXPECT_TRUE(active->GetRootList().empty());

        // Once the load is finished, loaded roots go to the active scene again.
        manager.PopIntegratingScene();
        Transform* later = MakeUnbuilt("Later", nullptr);
        later->AfterLoad(kAfterLoadDefault);
        EXPECT_EQ(later->GetScene(), active);
        EXPECT_EQ(root->GetScene(), loading) << "a listed root stays where it is";
    }
    TearDown();
    m_Made.clear();
    EXPECT_TRUE(loading->GetRootList().empty());
    EXPECT_TRUE(active->GetRootList().empty());
    loading->Release();
    DestroyRuntimeSceneManager();
}

TEST_F(TransformLoading, SerializedFormRoundTripsValuesAndLinks)
{
    Transform* parent = MakeTransform("P");
    Transform* child = MakeTransform("C", parent);
    Transform* other = MakeTransform("O", parent);
    m_Made.push_back(parent);
    child->SetLocalPositionRotationScale(Vector3f(1, 2, 3), Quaternionf(0, 0.6f, 0, 0.8f), Vector3f(4, 5, 6));

    const dynamic_array<uint8_t> childBytes = Write(*child);
    // owner reference, rotation, position, scale, no children, father reference
    ASSERT_EQ(childBytes.size(), 12u + 16u + 12u + 12u + 4u + 12u);
    float values[10];
    std::memcpy(values, childBytes.data() + 12, sizeof(values));
    const float expected[10] = {0, 0.6f, 0, 0.8f, 1, 2, 3, 4, 5, 6};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(values[i], expected[i]) << "written from the node, field " << i;

    const dynamic_array<uint8_t> parentBytes = Write(*parent);
    ASSERT_EQ(parentBytes.size(), 12u + 40u + 4u + 2u * 12u + 12u);
    Transform* copy = static_cast<Transform*>(
        Object::Produce(Transform::GetTypeStatic(), 0, kMemBaseObject, kCreateOnMainThread));
    Read(*copy, parentBytes);
    ASSERT_EQ(copy->GetChildrenCount(), 2u);
    EXPECT_EQ(&copy->GetChild(0), child);
    EXPECT_EQ(&copy->GetChild(1), other);
    EXPECT_EQ(copy->GetParent(), nullptr);
    EXPECT_EQ(copy->GetGameObjectPtr(), parent->GetGameObjectPtr());
    // The copy only references the source's objects; it must own none of them.
    copy->GetChildrenInternal().clear();
    copy->SetGameObjectInternal(nullptr);
    DeleteObjectInternal(copy);

    const dynamic_array<uint8_t> bare = Write(*child, kSkipOwnerLinks);
    EXPECT_EQ(bare.size(), 40u) << "owner, children and father are left out";
}

// A Transform as a writer of another layout stored it: the same fields, in the current order or
// with the values' order turned round, so that the converting reader must find each by name.
struct StoredTransform
{
    struct Vector3
    {
        float x, y, z;
        static const char* GetTypeString() noexcept { return "Vector3f"; }
        template <class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(x, "x");
            transfer.Transfer(y, "y");
            transfer.Transfer(z, "z");
        }
    };
    struct Rotation
    {
        float x, y, z, w;
        static const char* GetTypeString() noexcept { return "Quaternionf"; }
        template <class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(x, "x");
            transfer.Transfer(y, "y");
            transfer.Transfer(z, "z");
            transfer.Transfer(w, "w");
        }
    };

    bool turnedRound = false;
    PPtr<GameObject> owner;
    Rotation rotation{0, 0.6f, 0, 0.8f};
    Vector3 position{1, 2, 3};
    Vector3 scale{4, 5, 6};
    dynamic_array<PPtr<Transform>> children{kMemTempAlloc};
    PPtr<Transform> father;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(owner, "m_GameObject");
        if (turnedRound)
        {
            transfer.Transfer(scale, "m_LocalScale");
            transfer.Transfer(position, "m_LocalPosition");
            transfer.Transfer(rotation, "m_LocalRotation");
        }
        else
        {
            transfer.Transfer(rotation, "m_LocalRotation");
            transfer.Transfer(position, "m_LocalPosition");
            transfer.Transfer(scale, "m_LocalScale");
        }
        transfer.Transfer(children, "m_Children");
        transfer.Transfer(father, "m_Father");
    }
};

TEST_F(TransformLoading, ConvertingReaderTakesBackValuesAndLinksOfEveryStoredLayout)
{
    Transform* parent = MakeTransform("P");
    Transform* child = MakeTransform("C", parent);
    Transform* grandchild = MakeTransform("G", child);
    m_Made.push_back(parent);

    for (bool turnedRound : {false, true})
    {
        StoredTransform stored;
        stored.turnedRound = turnedRound;
        stored.owner = PPtr<GameObject>(child->GetGameObjectPtr());
        stored.children.push_back(PPtr<Transform>(grandchild));
        stored.father = PPtr<Transform>(parent);

        TypeTree tree;
        TypeTreeGenerator generator(0, tree, &stored, sizeof(stored));
        generator.BeginTransfer("Base", "Transform", nullptr, 0);
        stored.Transfer(generator);
        generator.EndTransfer();
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        MemoryCacheWriter sink(bytes);
        BinaryStreamWriter writer(0, sink);
        stored.Transfer(writer);
        ASSERT_TRUE(writer.CompleteWriting());

        Transform* copy = static_cast<Transform*>(
            Object::Produce(Transform::GetTypeStatic(), 0, kMemBaseObject, kCreateOnMainThread));
        MemoryCacheReader source(bytes);
        TypeCheckedReader reader(source);
        reader.SetStoredType(tree.Root(), 0, bytes.size(), 0, kMemBaseObject);
        static_cast<Object&>(*copy).TransferVirtual(reader);

        EXPECT_EQ(copy->GetSerializedLocalPosition(), Vector3f(1, 2, 3)) << turnedRound;
        EXPECT_EQ(copy->GetSerializedLocalRotation(), Quaternionf(0, 0.6f, 0, 0.8f)) << turnedRound;
        EXPECT_EQ(copy->GetSerializedLocalScale(), Vector3f(4, 5, 6)) << turnedRound;
        EXPECT_EQ(copy->GetParent(), parent) << turnedRound;
        ASSERT_EQ(copy->GetChildrenCount(), 1u) << turnedRound;
        EXPECT_EQ(&copy->GetChild(0), grandchild);
        EXPECT_EQ(copy->GetGameObjectPtr(), child->GetGameObjectPtr());
        // The copy only references the source's objects; it must own none of them.
        copy->GetChildrenInternal().clear();
        copy->SetGameObjectInternal(nullptr);
        copy->SetParentInternal(nullptr);
        DeleteObjectInternal(copy);
    }
}
} // namespace
