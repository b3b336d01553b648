#include "Runtime/objects/tests/world/WorldTestSupport.h"

#include "Runtime/content/RuntimeSceneManager.h"
#include "Runtime/objects/MessageHandler.h"
#include "Runtime/serialize/BinaryStreamReader.h"
#include "Runtime/serialize/BinaryStreamWriter.h"
#include "Runtime/serialize/PPtrRemapTransfer.h"
#include "Runtime/serialize/TransferRoot.h"

TypeRTTI RecordingBehaviour::ms_Type = TYPE_RTTI_UNREGISTERED;
TypeRTTI ReferenceHolder::ms_Type = TYPE_RTTI_UNREGISTERED;

namespace
{
class WorldEnvironment : public testing::Environment
{
public:
    void SetUp() override { StartWorldTests(); }
    void TearDown() override { StopWorldTests(); }
};
const testing::Environment* const gWorldEnvironment = testing::AddGlobalTestEnvironment(new WorldEnvironment);

template <class T>
void RegisterWorldTestClass(TypeRTTI* base, const char* name, int32_t classID)
{
    GetTypeManager().RegisterType(
        TypeRegistrationDesc{{base, &T::Factory, name, "", classID, int32_t(sizeof(T)),
                              kRuntimeTypeIndexUnassigned, 0, false, false},
                             ClassTypeStorage<T>(&T::ms_Type),
                             {}});
}
} // namespace

std::vector<std::string>& Calls()
{
    static std::vector<std::string> calls;
    return calls;
}

template <class TransferFunction>
void ReferenceHolder::Transfer(TransferFunction& transfer) noexcept
{
    Vemro::Component::Transfer(transfer);
    transfer.Transfer(first, "first");
    transfer.Transfer(second, "second");
    transfer.Transfer(value, "value");
}
void ReferenceHolder::TransferVirtual(BinaryStreamWriter& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void ReferenceHolder::TransferVirtual(BinaryStreamReaderT<false>& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void ReferenceHolder::TransferVirtual(PPtrRemapTransfer& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void ReferenceHolder::TransferVirtual(TypeTreeGenerator& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void ReferenceHolder::TransferVirtual(BinaryStreamReaderT<true>& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void ReferenceHolder::TransferVirtual(TypeCheckedReader& transfer) noexcept
{
    TransferRoot(*this, transfer);
}

void StartWorldTests()
{
    ObjectModelRuntimeInitialize();
    RegisterAllClasses();
    RegisterWorldTestClass<RecordingBehaviour>(Behaviour::GetTypeStorage(), "RecordingBehaviour", 9101);
    RegisterWorldTestClass<ReferenceHolder>(Vemro::Component::GetTypeStorage(), "ReferenceHolder", 9102);
    GetTypeManager().BuildRuntimeTypeIndices();
    MessageHandler::Get().Initialize(&GetTypeManager(), Object::GetTypeStatic());
    GetTypeManager().CallInitializeTypes();
    GetTypeManager().CallPostInitializeTypes();
    MessageHandler::Get().ResolveCallbacks();
    CreateRuntimeSceneManager();
    GetRuntimeSceneManager().SetActiveScene(GetRuntimeSceneManager().CreateScene());
}

void StopWorldTests()
{
    DestroyRuntimeSceneManager();
    MessageHandler::Get().Cleanup();
    GetTypeManager().CallCleanupTypes();
    ObjectModelRuntimeCleanup();
}

void WorldFixture::TearDown()
{
    for (int32_t id : m_Roots)
    {
        Object* object = Object::ResolveInstanceID(id);
        if (object == nullptr)
            continue;
        if (!object->IsDerivedFrom(GameObject::GetTypeStatic()))
        {
            DeleteObjectInternal(object);
            continue;
        }
        GameObject& gameObject = *static_cast<GameObject*>(object);
        Transform* transform = gameObject.QueryTransform();
        if (transform == nullptr || transform->GetParent() == nullptr)
            DestroyGameObjectHierarchy(gameObject);
    }
    m_Roots.clear();
}

GameObject& WorldFixture::Make(const char* name, GameObject* parent, bool active)
{
    GameObject& gameObject = *static_cast<GameObject*>(
        Object::Produce(GameObject::GetTypeStatic(), 0, kMemBaseObject, kCreateOnMainThread));
    gameObject.Reset();
    gameObject.SetName(name);
    Track(gameObject);
    AddComponentByType(gameObject, Transform::GetTypeStatic());
    if (parent != nullptr)
        gameObject.QueryTransform()->SetParent(parent->QueryTransform(), kLocalPositionStays);
    if (active)
        gameObject.Activate();
    return gameObject;
}

RecordingBehaviour& WorldFixture::AddBehaviour(GameObject& gameObject, const char* label, int32_t key)
{
    RecordingBehaviour& behaviour = AddComponent<RecordingBehaviour>(gameObject);
    behaviour.label = label;
    // Registered under the key it has when it joins; a new key takes a fresh registration.
    if (key != behaviour.key)
    {
        behaviour.SetEnabled(false);
        behaviour.key = key;
        behaviour.SetEnabled(true);
    }
    behaviour.adds = behaviour.IsAddedToManager() ? 1 : 0;
    behaviour.removes = 0;
    return behaviour;
}
