#include "Runtime/camera/tests/CameraTestSupport.h"

#include <cstring>

#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/camera/GraphicsSettings.h"
#include "Runtime/content/RuntimeSceneManager.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/strings/CommonStrings.h"
#include "Runtime/core/utilities/RuntimeInitializeAndCleanup.h"
#include "Runtime/lighting/RenderSettings.h"
#include "Runtime/lighting/Skybox.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/MessageHandler.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/objects/TypeManager.h"
#include "Runtime/platform/ScreenManager.h"
#include "Runtime/serialize/MemoryCacheReader.h"
#include "Runtime/serialize/SerializedFile.h"
#include "Runtime/serialize/TypeTree.h"
#include "Runtime/serialize/TypeTreeGenerator.h"
#include "Runtime/shaders/Material.h"
#include "Runtime/shaders/Shader.h"

namespace
{
void RegisterCameraTestClasses()
{
    RegisterGraphicsSettingsClass();
    RegisterCameraClass();
    RegisterSkyboxClass();
    RegisterRenderSettingsClass();
    RegisterShaderClass();
    RegisterMaterialClass();
    RegisterMonoBehaviourClass();
}

class CameraEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        ExecuteRuntimeInitializers();
        InitializeCommonStringTable();
        ObjectModelRuntimeInitialize();
        SetRegisterModuleClasses(&RegisterCameraTestClasses);
        RegisterAllClasses();
        GetTypeManager().BuildRuntimeTypeIndices();
        MessageHandler::Get().Initialize(&GetTypeManager(), Object::GetTypeStatic());
        GetTypeManager().CallInitializeTypes();
        GetTypeManager().CallPostInitializeTypes();
        MessageHandler::Get().ResolveCallbacks();
        CreateRuntimeSceneManager();
        GetRuntimeSceneManager().SetActiveScene(GetRuntimeSceneManager().CreateScene());
        InitScreenManager();
        SetScreenSize(kTestScreenWidth, kTestScreenHeight);
    }
    void TearDown() override
    {
        ReleaseScreenManager();
        DestroyRuntimeSceneManager();
        MessageHandler::Get().Cleanup();
        GetTypeManager().CallCleanupTypes();
        ObjectModelRuntimeCleanup();
    }
};
const testing::Environment* const gCameraEnvironment =
    testing::AddGlobalTestEnvironment(new CameraEnvironment);
} // namespace

void CameraFixture::TearDown()
{
    for (int32_t id : m_Roots)
        if (Object* object = Object::ResolveInstanceID(id))
            DestroyGameObjectHierarchy(*static_cast<GameObject*>(object));
    m_Roots.clear();
}

GameObject& CameraFixture::MakeGameObject(const char* name)
{
    GameObject& gameObject = *static_cast<GameObject*>(
        Object::Produce(GameObject::GetTypeStatic(), 0, kMemBaseObject, kCreateOnMainThread));
    gameObject.Reset();
    gameObject.SetName(name);
    m_Roots.push_back(gameObject.GetInstanceID());
    AddComponentByType(gameObject, Transform::GetTypeStatic());
    gameObject.Activate();
    return gameObject;
}

Camera& CameraFixture::MakeCamera(const char* name)
{
    GameObject& gameObject = MakeGameObject(name);
    return *static_cast<Camera*>(AddComponentByType(gameObject, Camera::GetTypeStatic()));
}

void LoadStored(Object& object, int32_t classID, const sfbuild::TreeNodes& tree, const sfbuild::Value& value,
                bool bigEndian)
{
    sfbuild::SerializedFileBuilder builder;
    builder.bigEndian = bigEndian;
    sfbuild::TypeRecord type;
    type.classID = classID;
    type.tree = tree;
    builder.types = {type};
    sfbuild::ObjectRecord record;
    record.pathID = 1;
    record.type = 0;
    record.data = sfbuild::WriteValue(tree, value, bigEndian);
    builder.objects = {record};
    const std::vector<uint8_t> file = builder.Build();

    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.resize_uninitialized(file.size());
    std::memcpy(bytes.data(), file.data(), file.size());
    SerializedFile* serialized = VEMRO_NEW(SerializedFile, kMemSerialization)(kMemSerialization);
    CacheReaderBase* reader = VEMRO_NEW(MemoryCacheReader, kMemFile)(bytes);
    ASSERT_EQ(serialized->InitializeRead(reader, nullptr, 0, 0, -1), kSerializedFileOK);
    serialized->ReadObject(1, 1, true, nullptr, nullptr, object);
    serialized->Release();
    object.CheckConsistency();
}

sfbuild::TreeNodes GeneratedTree(Object& object)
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

std::string DescribeTree(const sfbuild::TreeNodes& nodes)
{
    std::string text;
    for (const sfbuild::TreeNode& node : nodes)
        text += std::string(node.depth * 2u, ' ') + node.type + " " + node.name + " size " +
                std::to_string(node.byteSize) + " index " + std::to_string(node.index) + " array " +
                std::to_string(node.isArray) + " version " + std::to_string(node.version) + " flags " +
                std::to_string(node.metaFlags) + "\n";
    return text;
}
