#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "Runtime/Mono/AwakeFromLoadQueue.h"
#include "Runtime/Mono/TypeExecutionOrderTable.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/objects/Object.h"

namespace
{
struct Step
{
    int32_t instanceID;
    std::string what; // "consistency" or "awake <mode>"
    bool operator==(const Step& other) const { return instanceID == other.instanceID && what == other.what; }
};
std::vector<Step> gSteps;

void PrintTo(const Step& step, std::ostream* out)
{
    *out << step.instanceID << ' ' << step.what;
}

// An object of any engine class: it reports that class's type and records its load steps.
class Probe : public EditorExtension
{
public:
    Probe(MemLabelIdentifier label, const TypeRTTI* type) noexcept : EditorExtension(label), m_Type(type) {}
    const TypeRTTI* GetType() const noexcept override { return m_Type; }
    void CheckConsistency() noexcept override { gSteps.push_back({GetInstanceID(), "consistency"}); }
    void AfterLoad(int mode) noexcept override
    {
        gSteps.push_back({GetInstanceID(), "awake " + std::to_string(mode)});
        if (onAwake)
            onAwake();
    }

    std::function<void()> onAwake;

private:
    const TypeRTTI* m_Type;
};

class AwakeQueue : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ObjectModelRuntimeInitialize();
        RegisterAllClasses();
        GetTypeManager().BuildRuntimeTypeIndices();
    }
    static void TearDownTestSuite() { ObjectModelRuntimeCleanup(); }

    void SetUp() override { gSteps.clear(); }
    void TearDown() override
    {
        // A test may have destroyed some probes already; only those still registered are ours.
        for (Probe* probe : m_Probes)
        {
            InstanceIDMap& map = *Object::GetInstanceIDMap();
            for (InstanceIDMap::iterator it = map.begin(); it != map.end(); ++it)
                if (it->second == probe)
                {
                    DeleteObjectInternal(probe);
                    break;
                }
        }
        DestroyTypeExecutionOrderTable();
    }

    // A probe of the class with that class ID, registered in the instance-identifier map.
    Probe& Make(int32_t classID)
    {
        Probe& probe = MakeUnregistered(classID);
        Object::AllocateAndAssignInstanceID(&probe);
        return probe;
    }
    Probe& MakeUnregistered(int32_t classID)
    {
        const TypeRTTI* type = ClassIDToRTTI(classID);
        EXPECT_NE(type, nullptr) << classID;
        Probe* probe = VEMRO_NEW(Probe, kMemBaseObject)(kMemBaseObject, type);
        m_Probes.push_back(probe);
        return *probe;
    }

    std::vector<Probe*> m_Probes;
};

struct QueueCase
{
    int32_t classID;
    const char* name;
    int queue;
};
} // namespace

TEST_F(AwakeQueue, ClassSelectsItsQueueByTheFirstRuleThatHolds)
{
    const QueueCase cases[] = {
        {4, "Transform", 2},
        {224, "RectTransform (derived from Transform)", 2},
        {114, "MonoBehaviour", 15},
        {1, "GameObject", 1},
        {156, "TerrainData", 6},
        {95, "Animator", 13},
        {54, "Rigidbody", 9},
        {50, "Rigidbody2D", 9},
        {66, "CompositeCollider2D (before the Collider2D rule)", 10},
        {61, "BoxCollider2D", 11},
        {223, "Canvas", 8},
        {210, "SortingGroup", 14},
        {20, "Camera: any other component", 12},
        {2, "Component itself", 12},
        {78, "TagManager", 0},
        {104, "RenderSettings", 0},
        {21, "Material", 5},
        {185, "ProceduralMaterial: only exactly Material", 7},
        {48, "Shader", 4},
        {28, "Texture2D", 3},
        {89, "Cubemap", 3},
        {43, "Mesh: anything else", 7},
        {115, "MonoScript", 7},
    };
    for (const QueueCase& c : cases)
        EXPECT_EQ(AwakeFromLoadQueue::QueueForType(ClassIDToRTTI(c.classID)), c.queue) << c.name;
}

TEST_F(AwakeQueue, TypeTableLoadCategoryWinsOverTheClassRules)
{
    CreateTypeExecutionOrderTable();
    TypeExecutionOrderTable& table = *GetTypeExecutionOrderTable();
    const TypeRTTI* agent = ClassIDToRTTI(195); // a component by the rules
    const TypeRTTI* tags = ClassIDToRTTI(78);
    table.SetTypeOrder(agent, 15, -100);
    table.SetTypeOrder(tags, TypeExecutionOrderTable::kLoadCategoryNotSet, 5);
    EXPECT_EQ(AwakeFromLoadQueue::QueueForType(agent), 15);
    EXPECT_EQ(AwakeFromLoadQueue::QueueForType(tags), 0) << "16 means not set";
    EXPECT_EQ(table.GetExecutionOrder(0, agent), -100);
    EXPECT_EQ(table.GetExecutionOrder(123456), 0) << "no such object";

    const int32_t agentObject = Make(195).GetInstanceID();
    const int32_t cameraObject = Make(20).GetInstanceID();
    EXPECT_EQ(table.GetExecutionOrder(agentObject), -100) << "found by identifier";
    EXPECT_TRUE(table.CompareExecutionOrder(agentObject, cameraObject));
    EXPECT_FALSE(table.CompareExecutionOrder(cameraObject, agentObject));
    EXPECT_FALSE(table.CompareExecutionOrder(cameraObject, cameraObject));
}

TEST_F(AwakeQueue, SortedAwakeRunsQueueByQueueByAscendingIdentifierAndSkipsDestroyedObjects)
{
    Probe& script = Make(114);
    Probe& doomed = Make(20);
    Probe& gameObjectB = Make(1);
    Probe& transform = Make(4);
    Probe& gameObjectA = Make(1);
    Probe& component = Make(20);
    Probe& manager = Make(78);

    AwakeFromLoadQueue queue(kMemTempAlloc);
    queue.Reserve(4);
    for (Probe* probe : {&script, &gameObjectA, &component, &doomed, &transform, &gameObjectB, &manager})
        queue.Add(*probe);
    ASSERT_EQ(queue.GetItemCount(), 7u);

    uint32_t flagsDuringGameObjects = 0;
    gameObjectA.onAwake = [&] { flagsDuringGameObjects = GetDisableImmediateDestructionFlags(); };
    // The component with the lower identifier runs first and destroys the other one.
    component.onAwake = [&] { DeleteObjectInternal(&doomed); };
    SetDisableImmediateDestructionFlags(1);

    queue.AwakeFromLoadSortedByID(8, true);

    // Runtime identifiers count down, so the object made later has the lower identifier.
    const std::vector<Step> expected = {
        {manager.GetInstanceID(), "consistency"},     {manager.GetInstanceID(), "awake 8"},
        {gameObjectA.GetInstanceID(), "consistency"}, {gameObjectA.GetInstanceID(), "awake 8"},
        {gameObjectB.GetInstanceID(), "consistency"}, {gameObjectB.GetInstanceID(), "awake 8"},
        {transform.GetInstanceID(), "consistency"},   {transform.GetInstanceID(), "awake 8"},
        {component.GetInstanceID(), "consistency"},   {component.GetInstanceID(), "awake 8"},
        {script.GetInstanceID(), "consistency"},      {script.GetInstanceID(), "awake 8"},
    };
    EXPECT_EQ(gSteps, expected);
    EXPECT_EQ(flagsDuringGameObjects, 4u);
    EXPECT_EQ(GetDisableImmediateDestructionFlags(), 1u) << "restored after the game objects";
    SetDisableImmediateDestructionFlags(0);
}

TEST_F(AwakeQueue, AwakeKeepsTheOrderOfAddingButRunsScriptsByExecutionOrder)
{
    CreateTypeExecutionOrderTable();
    GetTypeExecutionOrderTable()->SetTypeOrder(ClassIDToRTTI(195), 15, -100);
    Probe& first = Make(20);
    Probe& second = Make(20);
    Probe& scriptLow = Make(114);
    Probe& scriptHigh = Make(114);
    Probe& agent = Make(195); // joins the script queue, ahead of order 0

    AwakeFromLoadQueue queue;
    for (Probe* probe : {&second, &scriptHigh, &first, &scriptLow, &agent})
        queue.Add(*probe);
    queue.AwakeFromLoad(4);

    // Equal orders run the higher instance identifier first.
    const std::vector<Step> expected = {
        {second.GetInstanceID(), "awake 4"},
        {first.GetInstanceID(), "awake 4"},
        {agent.GetInstanceID(), "awake 4"},
        {std::max(scriptLow.GetInstanceID(), scriptHigh.GetInstanceID()), "awake 4"},
        {std::min(scriptLow.GetInstanceID(), scriptHigh.GetInstanceID()), "awake 4"},
    };
    EXPECT_EQ(gSteps, expected);
}

TEST_F(AwakeQueue, RegisterObjectsEntersThemWithTheirTypeIndex)
{
    Probe& loadedObject = MakeUnregistered(1);
    Probe& loadedTexture = MakeUnregistered(28);
    loadedObject.SetInstanceID(ReserveRuntimeInstanceID());
    loadedTexture.SetInstanceID(ReserveRuntimeInstanceID());
    ASSERT_EQ(Object::ResolveInstanceID(loadedObject.GetInstanceID()), nullptr);

    AwakeFromLoadQueue queue;
    queue.Add(loadedObject);
    queue.Add(loadedTexture);
    queue.RegisterObjects();

    EXPECT_EQ(Object::ResolveInstanceID(loadedObject.GetInstanceID()), &loadedObject);
    EXPECT_EQ(Object::ResolveInstanceID(loadedTexture.GetInstanceID()), &loadedTexture);
    EXPECT_EQ(loadedTexture.GetRuntimeTypeIndex(), ClassIDToRTTI(28)->runtimeTypeIndex);
    EXPECT_STREQ(loadedTexture.GetClassName(), "Texture2D");

    queue.Clear();
    EXPECT_EQ(queue.GetItemCount(), 0u);
    queue.AwakeFromLoadSortedByID(3, false);
    EXPECT_TRUE(gSteps.empty());
}

TEST_F(AwakeQueue, AwakeStepsRunWithTheCurrentScriptingObjectCleared)
{
    Probe& outer = Make(114);
    Probe& single = Make(21);
    Object* seen = &outer;
    single.onAwake = [&] { seen = GetCurrentScriptingObject(); };

    SetCurrentScriptingObject(&outer);
    AwakeFromLoadSingle(single, 0);
    EXPECT_EQ(seen, nullptr);
    EXPECT_EQ(GetCurrentScriptingObject(), &outer);

    seen = &outer;
    AwakeFromLoadQueue queue;
    queue.Add(single);
    queue.AwakeFromLoad(3);
    EXPECT_EQ(seen, nullptr);
    EXPECT_EQ(GetCurrentScriptingObject(), &outer);
    SetCurrentScriptingObject(nullptr);
}
