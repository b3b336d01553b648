#include "Runtime/objects/tests/gameobject/GameObjectTestSupport.h"

TypeRTTI Recorder::ms_Type = TYPE_RTTI_UNREGISTERED;
TypeRTTI SubRecorder::ms_Type = TYPE_RTTI_UNREGISTERED;
TypeRTTI OtherTransform::ms_Type = TYPE_RTTI_UNREGISTERED;

namespace
{
const testing::Environment* const gEnvironment = testing::AddGlobalTestEnvironment(new GameObjectEnvironment);

void RecordMessage(void* receiver, int messageIndex, MessageData* data)
{
    const MessageIdentifier& message = MessageHandler::Get().MessageIDToMessageIdentifier(messageIndex);
    std::string event = message.messageName;
    if (data != nullptr && data->type == Vemro::Component::GetTypeStatic() && data->data != 0)
    {
        const auto* about = reinterpret_cast<const Vemro::Component*>(data->data);
        event += about->GetGameObjectPtr() == nullptr ? "(detached)" : "(attached)";
    }
    static_cast<Recorder*>(receiver)->Record(event);
}

template <class T>
void RegisterTestClass(TypeRTTI* base, const char* name, int32_t classID)
{
    GetTypeManager().RegisterType(
        TypeRegistrationDesc{{base, &T::Factory, name, "", classID, int32_t(sizeof(T)),
                              kRuntimeTypeIndexUnassigned, 0, false, false},
                             ClassTypeStorage<T>(&T::ms_Type),
                             {}});
}
} // namespace

void StartGameObjectTests()
{
    ObjectModelRuntimeInitialize();
    RegisterAllClasses();
    RegisterTestClass<Recorder>(Vemro::Component::GetTypeStorage(), "Recorder", 9001);
    RegisterTestClass<SubRecorder>(&Recorder::ms_Type, "SubRecorder", 9002);
    RegisterTestClass<OtherTransform>(Transform::GetTypeStorage(), "OtherTransform", 9003);
    GetTypeManager().BuildRuntimeTypeIndices();
    MessageHandler::Get().Initialize(&GetTypeManager(), Object::GetTypeStatic());
    GetTypeManager().CallInitializeTypes();
    for (const MessageIdentifier* message : {&kDidAddComponent, &kDidRemoveComponent})
        MessageHandler::Get().RegisterMessageCallback(Recorder::GetTypeStatic(), *message, &RecordMessage,
                                                      Vemro::Component::GetTypeStatic());
    MessageHandler::Get().RegisterMessageCallback(Recorder::GetTypeStatic(), kLayersChanged, &RecordMessage,
                                                  nullptr);
    GetTypeManager().CallPostInitializeTypes();
    MessageHandler::Get().ResolveCallbacks();
    CreateRuntimeSceneManager();
    GetRuntimeSceneManager().SetActiveScene(GetRuntimeSceneManager().CreateScene());
}

void StopGameObjectTests()
{
    DestroyRuntimeSceneManager();
    MessageHandler::Get().Cleanup();
    GetTypeManager().CallCleanupTypes();
    ObjectModelRuntimeCleanup();
}

void GameObjectFixture::TearDown()
{
    for (int32_t id : m_Roots)
        if (Object* object = Object::ResolveInstanceID(id))
        {
            GameObject& gameObject = *static_cast<GameObject*>(object);
            Transform* transform = gameObject.QueryTransform();
            // Only whole trees are destroyed; children go with their root.
            if (transform == nullptr || transform->GetParent() == nullptr)
                DestroyGameObjectHierarchy(gameObject);
        }
    m_Roots.clear();
}

GameObject& GameObjectFixture::MakeBare(const char* name)
{
    GameObject& gameObject = Produce<GameObject>();
    gameObject.Reset();
    gameObject.SetName(name);
    m_Roots.push_back(gameObject.GetInstanceID());
    return gameObject;
}

GameObject& GameObjectFixture::Make(const char* name, GameObject* parent, bool active)
{
    GameObject& gameObject = MakeBare(name);
    AddComponentByType(gameObject, Transform::GetTypeStatic());
    if (parent != nullptr)
        gameObject.QueryTransform()->SetParent(parent->QueryTransform(), kLocalPositionStays);
    if (active)
        gameObject.Activate();
    return gameObject;
}

Recorder& GameObjectFixture::AddRecorder(GameObject& gameObject, const char* label)
{
    Recorder& recorder = *static_cast<Recorder*>(AddComponentByType(gameObject, Recorder::GetTypeStatic()));
    recorder.label = label;
    return recorder;
}

std::vector<GameObject*> GameObjectFixture::ActiveList(int kind)
{
    std::vector<GameObject*> owners;
    GameObjectListNode& head = GetActiveGameObjectList(kind);
    for (GameObjectListNode* node = head.next; node != &head; node = node->next)
        owners.push_back(node->owner);
    return owners;
}
