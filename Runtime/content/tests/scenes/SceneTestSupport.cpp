#include "Runtime/content/tests/scenes/SceneTestSupport.h"

#include "Runtime/content/SceneManagerClasses.h"
#include "Runtime/core/threads/Thread.h"
#include "Runtime/lighting/RenderSettings.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/MessageHandler.h"
#include "Runtime/objects/TypeManager.h"

namespace
{
class SceneEnvironment : public testing::Environment
{
public:
    void SetUp() override { StartSceneTests(); }
    void TearDown() override { StopSceneTests(); }
};
const testing::Environment* const gSceneEnvironment = testing::AddGlobalTestEnvironment(new SceneEnvironment);

Object* LiveObject(int32_t id)
{
    InstanceIDMap* map = Object::GetInstanceIDMap();
    auto found = map->find(id);
    return found != map->end() ? found->second : nullptr;
}
} // namespace

void StartSceneTests()
{
    SetCurrentThreadAsMainThread();
    ObjectModelRuntimeInitialize();
    SetRegisterModuleClasses(
        []
        {
            RegisterSceneManagerClasses();
            RegisterRenderSettingsClass();
        });
    RegisterAllClasses();
    GetTypeManager().BuildRuntimeTypeIndices();
    MessageHandler::Get().Initialize(&GetTypeManager(), Object::GetTypeStatic());
    InitializeManagerTypeTable();
    GetTypeManager().CallInitializeTypes();
    GetTypeManager().CallPostInitializeTypes();
    MessageHandler::Get().ResolveCallbacks();
}

void StopSceneTests()
{
    MessageHandler::Get().Cleanup();
    GetTypeManager().CallCleanupTypes();
    ObjectModelRuntimeCleanup();
}

void SceneFixture::SetUp()
{
    CreateRuntimeSceneManager();
    Scenes().SetActiveScene(Scenes().CreateScene());
}

void SceneFixture::TearDown()
{
    for (int32_t id : m_Made)
        if (Object* object = LiveObject(id))
        {
            Transform* transform = static_cast<GameObject*>(object)->QueryTransform();
            if (transform == nullptr || transform->GetParent() == nullptr)
                DestroyGameObjectHierarchy(*static_cast<GameObject*>(object));
        }
    DestroyRuntimeSceneManager();
    // Managers of dropped scenes that a test left behind.
    dynamic_array<int32_t> managers(kMemTempAlloc);
    FindInstanceIDsOfTypeInMap(LevelGameManager::GetTypeStatic(), managers, false);
    for (int32_t id : managers)
        if (Object* object = LiveObject(id))
            DeleteObjectInternal(object);
}

GameObject& SceneFixture::Make(const char* name, GameObject* parent)
{
    auto& gameObject = *static_cast<GameObject*>(
        Object::Produce(GameObject::GetTypeStatic(), 0, kMemBaseObject, kCreateOnMainThread));
    gameObject.Reset();
    gameObject.SetName(name);
    AddComponentByType(gameObject, Transform::GetTypeStatic());
    if (parent != nullptr)
        gameObject.QueryTransform()->SetParent(parent->QueryTransform(), kLocalPositionStays);
    gameObject.Activate();
    m_Made.push_back(gameObject.GetInstanceID());
    return gameObject;
}

bool SceneFixture::Alive(int32_t instanceID)
{
    return LiveObject(instanceID) != nullptr;
}

std::vector<std::string> SceneFixture::RootNames(VemroScene& scene)
{
    std::vector<std::string> names;
    for (SceneRootNode& node : scene.GetRootList())
        names.push_back(node.GetData()->GetGameObjectPtr()->GetName());
    return names;
}
