#include "Runtime/player/tests/world/PlayerWorldTestSupport.h"

#include <map>

#include "Runtime/content/RuntimeSceneManager.h"
#include "Runtime/core/threads/Thread.h"
#include "Runtime/objects/EngineClassTable.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/MessageHandler.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/player/TimeSinceStartup.h"

namespace
{
// Classes of the rule tables that no module has built; each gets its own type record.
struct StandIn
{
    const char* name;
    int32_t classID;
    bool behaviour;
};
const StandIn kStandIns[] = {
    {"Rigidbody", 54, false},          {"Joint", 57, false},       {"HingeJoint", 59, false},
    {"Collider", 56, false},           {"BoxCollider", 65, false}, {"SphereCollider", 135, false},
    {"Rigidbody2D", 50, false},        {"Collider2D", 53, true},   {"BoxCollider2D", 61, true},
    {"AudioBehaviour", 180, true},     {"AudioSource", 82, true},  {"AudioListener", 81, true},
    {"AudioLowPassFilter", 169, true}, {"Effector2D", 248, true},  {"AreaEffector2D", 249, true},
    {"PointEffector2D", 250, true},    {"Camera", 20, true},       {"AudioFilter", 181, true},
};

std::map<int32_t, TypeRTTI>& StandInTypes()
{
    static std::map<int32_t, TypeRTTI> types;
    return types;
}
std::map<const Object*, int32_t>& StandInClassOf()
{
    static std::map<const Object*, int32_t> classes;
    return classes;
}

template <class T, int32_t ClassID>
Object* ProduceStandIn(MemLabelIdentifier label, ObjectCreationMode) noexcept
{
    T* object = VEMRO_NEW(T, label)(label);
    StandInClassOf()[object] = ClassID;
    return object;
}

template <int32_t ClassID>
TypeRTTI::FactoryFunction FactoryFor(bool behaviour)
{
    return behaviour ? &ProduceStandIn<StandInBehaviour, ClassID>
                     : &ProduceStandIn<StandInComponent, ClassID>;
}

TypeRTTI::FactoryFunction StandInFactory(int32_t classID, bool behaviour)
{
    switch (classID)
    {
    case 54:
        return FactoryFor<54>(behaviour);
    case 57:
        return FactoryFor<57>(behaviour);
    case 59:
        return FactoryFor<59>(behaviour);
    case 56:
        return FactoryFor<56>(behaviour);
    case 65:
        return FactoryFor<65>(behaviour);
    case 135:
        return FactoryFor<135>(behaviour);
    case 50:
        return FactoryFor<50>(behaviour);
    case 53:
        return FactoryFor<53>(behaviour);
    case 61:
        return FactoryFor<61>(behaviour);
    case 180:
        return FactoryFor<180>(behaviour);
    case 82:
        return FactoryFor<82>(behaviour);
    case 81:
        return FactoryFor<81>(behaviour);
    case 169:
        return FactoryFor<169>(behaviour);
    case 248:
        return FactoryFor<248>(behaviour);
    case 249:
        return FactoryFor<249>(behaviour);
    case 250:
        return FactoryFor<250>(behaviour);
    case 20:
        return FactoryFor<20>(behaviour);
    default:
        return nullptr;
    }
}

void RegisterStandIns()
{
    for (const StandIn& standIn : kStandIns)
        StandInTypes()[standIn.classID] = TypeRTTI TYPE_RTTI_UNREGISTERED;
    for (const StandIn& standIn : kStandIns)
    {
        const EngineClassRecord* record = FindEngineClassRecord(standIn.classID);
        ASSERT_NE(record, nullptr) << standIn.name;
        TypeRTTI* base = ClassIDToRTTI(record->baseClassID);
        // A base that is itself a stand-in is its stand-in record.
        if (StandInTypes().count(record->baseClassID) != 0)
            base = &StandInTypes()[record->baseClassID];
        const TypeRTTI::FactoryFunction factory = record->isAbstract
                                                      ? &ProduceUnbuiltEngineClass
                                                      : StandInFactory(standIn.classID, standIn.behaviour);
        GetTypeManager().RegisterType(TypeRegistrationDesc{
            {base, factory, record->className, record->classNamespace, record->classID,
             standIn.behaviour ? int32_t(sizeof(StandInBehaviour)) : int32_t(sizeof(StandInComponent)),
             kRuntimeTypeIndexUnassigned, 0, record->isAbstract, record->isSealed},
            ClasslessTypeStorage(&StandInTypes()[standIn.classID]),
            {}});
    }
}

class PlayerWorldEnvironment : public testing::Environment
{
public:
    void SetUp() override { StartPlayerWorldTests(); }
    void TearDown() override { StopPlayerWorldTests(); }
};
const testing::Environment* const gPlayerWorldEnvironment =
    testing::AddGlobalTestEnvironment(new PlayerWorldEnvironment);

double TestClock()
{
    return TestNow();
}
} // namespace

const TypeRTTI* StandInComponent::GetType() const noexcept
{
    return &StandInTypes()[StandInClassOf()[this]];
}
const TypeRTTI* StandInBehaviour::GetType() const noexcept
{
    return &StandInTypes()[StandInClassOf()[this]];
}

double& TestNow()
{
    static double now = 1000.0;
    return now;
}

const TypeRTTI* TypeNamed(const char* name)
{
    const TypeRTTI* type = GetTypeManager().FindTypeByName(name, false);
    EXPECT_NE(type, nullptr) << name;
    return type;
}

void StartPlayerWorldTests()
{
    SetCurrentThreadAsMainThread();
    SetTimeSinceStartupClock(&TestClock);
    ObjectModelRuntimeInitialize();
    SetRegisterModuleClasses(
        []
        {
            RegisterTimeManagerClass();
            RegisterDelayedCallManagerClass();
            RegisterStandIns();
        });
    RegisterAllClasses();
    GetTypeManager().BuildRuntimeTypeIndices();
    MessageHandler::Get().Initialize(&GetTypeManager(), Object::GetTypeStatic());
    InitializeManagerTypeTable();
    GetTypeManager().CallInitializeTypes();
    GetTypeManager().CallPostInitializeTypes();
    MessageHandler::Get().ResolveCallbacks();
    CreateRuntimeSceneManager();
    GetRuntimeSceneManager().SetActiveScene(GetRuntimeSceneManager().CreateScene());
}

void StopPlayerWorldTests()
{
    DestroyRuntimeSceneManager();
    MessageHandler::Get().Cleanup();
    GetTypeManager().CallCleanupTypes();
    ObjectModelRuntimeCleanup();
    SetTimeSinceStartupClock(nullptr);
}

void PlayerWorldFixture::SetUp()
{
    m_Time = static_cast<TimeManager*>(
        Object::Produce(TimeManager::GetTypeStatic(), 0, kMemManager, kCreateOnMainThread));
    m_Time->Reset();
    m_Time->ResetTime(true);
    SetManagerInTable(ManagerContext::kTimeManager, m_Time);
    m_Calls = static_cast<DelayedCallManager*>(
        Object::Produce(DelayedCallManager::GetTypeStatic(), 0, kMemManager, kCreateOnMainThread));
    SetManagerInTable(ManagerContext::kDelayedCallManager, m_Calls);
    m_CallsID = m_Calls->GetInstanceID();
    // Past the two frames a time reset treats specially.
    Frame();
    Frame();
}

void PlayerWorldFixture::TearDown()
{
    // A test may have destroyed the manager already, as shut-down does.
    if (Object* calls = Object::ResolveInstanceID(m_CallsID))
        DeleteObjectInternal(calls);
    for (int32_t id : m_Roots)
        if (Object* object = Object::ResolveInstanceID(id))
        {
            auto& gameObject = *static_cast<GameObject*>(object);
            Transform* transform = gameObject.QueryTransform();
            if (transform == nullptr || transform->GetParent() == nullptr)
                DestroyGameObjectHierarchy(gameObject);
        }
    m_Roots.clear();
    DeleteObjectInternal(m_Time);
}

void PlayerWorldFixture::Frame(double seconds)
{
    TestNow() += seconds;
    m_Time->Update();
}

GameObject& PlayerWorldFixture::MakeBare(const char* name)
{
    auto& gameObject = *static_cast<GameObject*>(
        Object::Produce(GameObject::GetTypeStatic(), 0, kMemBaseObject, kCreateOnMainThread));
    gameObject.Reset();
    gameObject.SetName(name);
    m_Roots.push_back(gameObject.GetInstanceID());
    return gameObject;
}

GameObject& PlayerWorldFixture::Make(const char* name, GameObject* parent)
{
    GameObject& gameObject = MakeBare(name);
    AddComponentByType(gameObject, Transform::GetTypeStatic());
    if (parent != nullptr)
        gameObject.QueryTransform()->SetParent(parent->QueryTransform(), kLocalPositionStays);
    gameObject.Activate();
    return gameObject;
}
