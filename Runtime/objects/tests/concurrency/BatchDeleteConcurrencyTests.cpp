#include <gtest/gtest.h>

#include <vector>

#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/core/threads/Thread.h"
#include "Runtime/objects/BatchDelete.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/MessageHandler.h"
#include "Runtime/objects/Transform.h"

namespace
{
std::vector<int> AllocationCounts()
{
    std::vector<int> counts;
    MemoryManager& memory = GetMemoryManager();
    for (int i = 0; i < memory.GetNumAllocators(); ++i)
        counts.push_back(memory.GetAllocator(i) != nullptr ? memory.GetAllocator(i)->GetNumberOfAllocations()
                                                           : 0);
    return counts;
}

GameObject& MakeNode(const char* name, GameObject* parent)
{
    auto& gameObject = *static_cast<GameObject*>(
        Object::Produce(GameObject::GetTypeStatic(), 0, kMemBaseObject, kCreateOnMainThread));
    gameObject.Reset();
    gameObject.SetName(name);
    AddComponentByType(gameObject, Transform::GetTypeStatic());
    if (parent != nullptr)
        gameObject.QueryTransform()->SetParent(parent->QueryTransform(), kLocalPositionStays);
    gameObject.Activate();
    return gameObject;
}

// The destructors run on the deleting thread while the main thread goes on collecting the rest of
// the tree; every allocation of the tree is returned once the thread has finished.
TEST(BatchDeleteConcurrency, AThousandObjectHierarchyIsFreedOnTheDeletingThread)
{
    SetCurrentThreadAsMainThread();
    ObjectModelRuntimeInitialize();
    RegisterAllClasses();
    GetTypeManager().BuildRuntimeTypeIndices();
    MessageHandler::Get().Initialize(&GetTypeManager(), Object::GetTypeStatic());
    GetTypeManager().CallInitializeTypes();
    GetTypeManager().CallPostInitializeTypes();
    MessageHandler::Get().ResolveCallbacks();
    {
        const std::vector<int> before = AllocationCounts();
        StartBatchDeleteThread();
        for (int round = 0; round < 3; ++round)
        {
            // 500 game objects with their transforms: 1000 objects.
            GameObject& root = MakeNode("root", nullptr);
            std::vector<GameObject*> nodes = {&root};
            for (int i = 1; i < 500; ++i)
                nodes.push_back(&MakeNode("node", nodes[size_t(i / 3)]));
            ASSERT_TRUE(DestroyGameObjectHierarchy(root));
        }
        StopBatchDeleteThread();
        EXPECT_EQ(AllocationCounts(), before);
    }
    MessageHandler::Get().Cleanup();
    GetTypeManager().CallCleanupTypes();
    ObjectModelRuntimeCleanup();
}
} // namespace
