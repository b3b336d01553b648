#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/core/callbacks/GlobalCallbacks.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/Object.h"
#include "Runtime/platform/EngineStartup.h"
#include "Runtime/platform/PlayerEntryPoints.h"
#include "Runtime/platform/tests/MessageChannelTestSupport.h"
#include "Runtime/platform/tests/startup/StartupTestSupport.h"

namespace
{
typedef std::vector<std::string> Lines;

// An object that is neither a game object nor a manager.
class Leftover : public Object
{
public:
    explicit Leftover(MemLabelIdentifier label) noexcept : Object(label) {}
    const TypeRTTI* GetType() const noexcept override { return &ms_Type; }
    static const TypeRTTI* GetTypeStatic() noexcept { return &ms_Type; }
    static void Register()
    {
        GetTypeManager().RegisterType(
            TypeRegistrationDesc{{Object::GetTypeStorage(), &Produce, "Leftover", "", 9403,
                                  int32_t(sizeof(Leftover)), kRuntimeTypeIndexUnassigned, 0, false, false},
                                 ClassTypeStorage<Leftover>(&ms_Type),
                                 {}});
    }

private:
    static Object* Produce(MemLabelIdentifier label, ObjectCreationMode) noexcept
    {
        return VEMRO_NEW(Leftover, label)(label);
    }
    static TypeRTTI ms_Type;
};
TypeRTTI Leftover::ms_Type = TYPE_RTTI_UNREGISTERED;

constexpr int kHideFlagDontUnloadUnused = 4;

struct Tracked
{
    const char* name;
    int32_t instanceID;
};
std::vector<Tracked> gTracked;

bool IsAlive(int32_t instanceID)
{
    InstanceIDMap* map = Object::GetInstanceIDMap();
    return map != nullptr && map->find(instanceID) != map->end();
}

// Notes which tracked objects are still alive at a point of the destruction.
void NoteAlive(const char* when)
{
    std::string line = std::string(when) + ":";
    for (const Tracked& tracked : gTracked)
        if (IsAlive(tracked.instanceID))
            line += std::string(" ") + tracked.name;
    Note(line.c_str());
}

Object* Track(const char* name, Object* object)
{
    gTracked.push_back({name, object->GetInstanceID()});
    return object;
}

GameObject* BareGameObject(const char* name)
{
    GameObject* gameObject = static_cast<GameObject*>(
        Object::Produce(GameObject::GetTypeStatic(), 0, kMemBaseObject, kCreateOnMainThread));
    gameObject->Reset();
    gameObject->SetName(name);
    return gameObject;
}

void RegisterClassesWithLeftover()
{
    RegisterStartupStandIns();
    Leftover::Register();
}

class DestroyAll : public ::testing::Test
{
protected:
    void SetUp() override { m_App = MakeApplicationFolder(DataFolderContents()); }
    void TearDown() override { RemoveApplicationFolder(m_App); }
    std::string m_App;
};

// Scene objects go first, then everything but the managers, with the objects hidden from
// unloading kept until the modules had their turn; the managers go last, and nothing is left.
TEST_F(DestroyAll, ObjectsGoInPassesAndManagersLast)
{
    const std::string app = m_App;
    const ChildResult result = RunInChild(
        [&app]
        {
            RuntimePreInitialize();
            SetRegisterModuleClasses(&RegisterClassesWithLeftover);
            VemroInitNoGraphics(app.c_str());

            Track("root", &MakeObject("Root")->GetGameObject());
            Track("child", &MakeObject("Child", MakeObject("Parent"))->GetGameObject());
            Track("hidden-root", &MakeObject("HiddenRoot")->GetGameObject())
                ->SetHideFlags(kHideFlagDontUnloadUnused);
            Track("hidden-bare", BareGameObject("HiddenBare"))->SetHideFlags(kHideFlagDontUnloadUnused);
            Track("leftover",
                  Object::Produce(Leftover::GetTypeStatic(), 0, kMemBaseObject, kCreateOnMainThread));
            Track("input-manager", ManagerTableGet(ManagerContext::kInputManager));
            Track("player-settings", ManagerTableGet(ManagerContext::kPlayerSettings));

            GetGlobalCallbacks().beforeDestroyAllObjects.Register([] { NoteAlive("before"); });
            GetGlobalCallbacks().destroyNonManagerObjects.Register([] { NoteAlive("modules' turn"); });
            PlayerShutdown(true);
            NoteAlive("after");
            Note(Object::GetInstanceIDMap()->empty() ? "no object left" : "objects left");
        });
    ASSERT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(NotedLines(result.output),
              (Lines{"before: root child hidden-root hidden-bare leftover input-manager player-settings",
                     "modules' turn: hidden-bare input-manager player-settings", "after:", "no object left"}))
        << result.output;
}
} // namespace
