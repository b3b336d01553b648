#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/content/AsyncReadManager.h"
#include "Runtime/content/FileSystem.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/player/InputManager.h"
#include "Runtime/player/TimeManager.h"
#include "Runtime/serialize/PersistentManager.h"
#include "Runtime/serialize/TypeTree.h"
#include "Runtime/serialize/TypeTreeGenerator.h"
#include "TestSupport/LogCapture.h"
#include "tools/datafolder/DataFolderBuilder.h"

namespace
{
class DataFolderServices : public testing::Environment
{
public:
    void SetUp() override
    {
        CreateFileSystem();
        CreateAsyncReadManager();
        ObjectModelRuntimeInitialize();
        RegisterAllClasses();
        RegisterInputManagerClass();
        RegisterTimeManagerClass();
        GetTypeManager().BuildRuntimeTypeIndices();
        InitializeManagerTypeTable();
        InitPathNamePersistentManager();
    }
    void TearDown() override
    {
        CleanupPersistentManager();
        DestroyAsyncReadManager();
    }
};
const testing::Environment* const gServices = testing::AddGlobalTestEnvironment(new DataFolderServices);

std::string Describe(const sfbuild::TreeNodes& nodes)
{
    std::string text;
    for (const sfbuild::TreeNode& node : nodes)
        text += std::string(node.depth * 2u, ' ') + node.type + " " + node.name + " size " +
                std::to_string(node.byteSize) + " index " + std::to_string(node.index) + " array " +
                std::to_string(node.isArray) + " version " + std::to_string(node.version) + " flags " +
                std::to_string(node.metaFlags) + "\n";
    return text;
}

sfbuild::TreeNodes Generated(Object& object)
{
    TypeTree tree;
    GenerateTypeTree(object, tree, 0);
    sfbuild::TreeNodes nodes;
    for (size_t i = 0; i < tree.GetNodeCount(); ++i)
    {
        TypeTreeIterator it(&tree, i);
        const TypeTreeNode& node = it.GetNode();
        nodes.push_back({it.Type(), it.Name(), node.m_ByteSize, node.m_Index, node.m_IsArray, node.m_Version,
                         node.m_MetaFlag, node.m_Depth});
    }
    return nodes;
}

// The builder's trees are written by hand; when a manager's layout changes, the builder must follow.
TEST(DataFolder, HandWrittenManagerTreesMatchTheClassesLayouts)
{
    for (const datafolder::ManagerObject& manager : datafolder::DefaultGlobalManagers())
    {
        Object* object =
            Object::Produce(ClassIDToRTTI(manager.classID), 0, kMemBaseObject, kCreateOnMainThread);
        ASSERT_NE(object, nullptr) << manager.classID;
        EXPECT_EQ(Describe(manager.tree), Describe(Generated(*object))) << object->GetClassName();
        DeleteObjectInternal(object);
    }
}

TEST(DataFolder, PlayerReadsTheWrittenManagersWithTheirValues)
{
    const std::string folder = testing::TempDir();
    ASSERT_TRUE(datafolder::WriteDataFolder(folder, datafolder::DefaultGlobalManagers()));
    const core::string path((folder + "/globalgamemanagers").c_str());

    LogCapture capture;
    Object* input = PPtr<Object>(GetPersistentManager().GetInstanceIDFromPathAndFileID(path, 2));
    Object* time = PPtr<Object>(GetPersistentManager().GetInstanceIDFromPathAndFileID(path, 8));
    ASSERT_NE(input, nullptr);
    ASSERT_NE(time, nullptr);
    ASSERT_TRUE(input->IsDerivedFrom(InputManager::GetTypeStatic()));
    ASSERT_TRUE(time->IsDerivedFrom(TimeManager::GetTypeStatic()));
    EXPECT_EQ(capture.Take(), "");

    const TimeManager& timeManager = *static_cast<TimeManager*>(time);
    EXPECT_FLOAT_EQ(timeManager.GetFixedDeltaTime(), 0.02f);
    EXPECT_FLOAT_EQ(timeManager.GetMaximumTimestep(), 1.f / 3.f);
    EXPECT_FLOAT_EQ(timeManager.GetTimeScale(), 1.f);
    EXPECT_FLOAT_EQ(timeManager.GetMaximumParticleTimestep(), 0.03f);

    const dynamic_array<InputAxis>& axes = static_cast<InputManager*>(input)->GetAxes();
    ASSERT_EQ(axes.size(), 5u);
    EXPECT_EQ(axes[0].GetName(), core::string("Horizontal"));
    EXPECT_FLOAT_EQ(axes[0].sensitivity, 3.f);
    EXPECT_TRUE(axes[0].snap);
    EXPECT_EQ(axes[4].GetName(), core::string("Cancel"));
}
} // namespace
