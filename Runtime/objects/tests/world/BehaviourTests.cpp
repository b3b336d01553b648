#include <gmock/gmock.h>

#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/objects/tests/world/WorldTestSupport.h"
#include "Runtime/serialize/BinaryStreamWriter.h"
#include "Runtime/serialize/MemoryCacheWriter.h"

using testing::ElementsAre;

namespace
{
class BehaviourUpdate : public WorldFixture
{
protected:
    void Frame() { GetBehaviourManager()->Update(); }
};

TEST_F(BehaviourUpdate, CallsBucketsInAscendingKeyOrderWhateverTheRegistrationOrder)
{
    GameObject& owner = Make("owner");
    AddBehaviour(owner, "hundred", 100);
    AddBehaviour(owner, "zero", 0);
    AddBehaviour(owner, "minusOne", -1);
    AddBehaviour(owner, "zeroAgain", 0);
    Frame();
    EXPECT_THAT(Calls(), ElementsAre("minusOne.Update", "zero.Update", "zeroAgain.Update", "hundred.Update"));
}

TEST_F(BehaviourUpdate, DisablingALaterBehaviourStopsItAndReEnablingWaitsForTheNextFrame)
{
    GameObject& owner = Make("owner");
    RecordingBehaviour& first = AddBehaviour(owner, "first");
    RecordingBehaviour& second = AddBehaviour(owner, "second");
    AddBehaviour(owner, "third");
    first.onUpdate = [&](RecordingBehaviour&)
    {
        second.SetEnabled(false);
        second.SetEnabled(true);
    };
    Frame();
    EXPECT_THAT(Calls(), ElementsAre("first.Update", "third.Update"));
    Calls().clear();
    first.onUpdate = nullptr;
    Frame();
    // The re-registered one now runs after those that stayed.
    EXPECT_THAT(Calls(), ElementsAre("first.Update", "third.Update", "second.Update"));
}

TEST_F(BehaviourUpdate, ABehaviourThatDisablesItselfLetsTheWalkGoOnAndRunsNothingTwice)
{
    GameObject& owner = Make("owner");
    AddBehaviour(owner, "first");
    RecordingBehaviour& self = AddBehaviour(owner, "self");
    AddBehaviour(owner, "last");
    self.onUpdate = [](RecordingBehaviour& me) { me.SetEnabled(false); };
    Frame();
    Frame();
    EXPECT_THAT(Calls(),
                ElementsAre("first.Update", "self.Update", "last.Update", "first.Update", "last.Update"));
}

TEST_F(BehaviourUpdate, ABehaviourEnabledDuringTheWalkUnderALaterKeyWaitsForTheNextFrame)
{
    GameObject& owner = Make("owner");
    RecordingBehaviour& early = AddBehaviour(owner, "early", -5);
    RecordingBehaviour& late = AddBehaviour(owner, "late", 50);
    late.SetEnabled(false);
    early.onUpdate = [&](RecordingBehaviour&) { late.SetEnabled(true); };
    Frame();
    EXPECT_THAT(Calls(), ElementsAre("early.Update"));
    Calls().clear();
    early.onUpdate = nullptr;
    Frame();
    EXPECT_THAT(Calls(), ElementsAre("early.Update", "late.Update"));
}

TEST_F(BehaviourUpdate, DestroyingTheNextBehaviourDuringTheWalkSkipsIt)
{
    GameObject& owner = Make("owner");
    GameObject& other = Make("other");
    RecordingBehaviour& killer = AddBehaviour(owner, "killer");
    AddBehaviour(other, "victim");
    const int32_t otherID = other.GetInstanceID();
    killer.onUpdate = [&](RecordingBehaviour&)
    {
        if (Object* object = Object::ResolveInstanceID(otherID))
            DestroyGameObjectHierarchy(*static_cast<GameObject*>(object));
    };
    Frame();
    EXPECT_FALSE(Exists(otherID));
    EXPECT_THAT(Calls(), ElementsAre("killer.Update"));
}

TEST_F(BehaviourUpdate, ABucketEmptiedOfBehavioursStaysAndTheWalkAllocatesNothing)
{
    GameObject& owner = Make("owner");
    RecordingBehaviour& behaviour = AddBehaviour(owner, "gone", 77);
    AddBehaviour(owner, "stays");
    const size_t buckets = GetBehaviourManager()->GetBucketCount();
    behaviour.SetEnabled(false);
    EXPECT_EQ(GetBehaviourManager()->GetBucketCount(), buckets);

    BaseAllocator* allocator = GetMemoryManager().GetAllocatorForLabel(kMemDefault);
    BaseAllocator* temp = GetMemoryManager().GetAllocatorForLabel(kMemTempAlloc);
    Frame(); // the pending lists are spliced on the first walk
    const int before = allocator->GetNumberOfAllocations();
    const int tempBefore = temp->GetNumberOfAllocations();
    for (int i = 0; i < 10; ++i)
        Frame();
    EXPECT_EQ(allocator->GetNumberOfAllocations(), before);
    EXPECT_EQ(temp->GetNumberOfAllocations(), tempBefore);
}

struct EnabledCase
{
    const char* name;
    bool active;
    bool startEnabled;
    bool setTo;
    int adds;
    int removes;
    bool registered;
};

TEST_F(BehaviourUpdate, RegistrationFollowsEnabledAndActiveAndNeverRepeats)
{
    const EnabledCase cases[] = {
        {"enable an enabled one", true, true, true, 0, 0, true},
        {"disable a disabled one", true, false, false, 0, 0, false},
        {"disable an enabled one", true, true, false, 0, 1, false},
        {"enable a disabled one", true, false, true, 1, 0, true},
        {"disable one on an inactive object", false, true, false, 0, 0, false},
        {"enable one on an inactive object", false, false, true, 0, 0, false},
    };
    for (const EnabledCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        GameObject& owner = Make("owner");
        RecordingBehaviour& behaviour = AddBehaviour(owner, "b");
        behaviour.SetEnabled(c.startEnabled);
        if (!c.active)
            owner.Deactivate(0);
        behaviour.adds = 0;
        behaviour.removes = 0;
        behaviour.SetEnabled(c.setTo);
        EXPECT_EQ(behaviour.adds, c.adds);
        EXPECT_EQ(behaviour.removes, c.removes);
        EXPECT_EQ(behaviour.IsAddedToManager(), c.registered);
        EXPECT_EQ(behaviour.GetEnabled(), c.setTo);
    }
}

TEST_F(BehaviourUpdate, ActivationRegistersAndDeactivationUnregisters)
{
    GameObject& owner = Make("owner", nullptr, false);
    RecordingBehaviour& behaviour = AddComponent<RecordingBehaviour>(owner);
    behaviour.label = "b";
    EXPECT_FALSE(behaviour.IsAddedToManager());
    owner.Activate();
    EXPECT_TRUE(behaviour.IsAddedToManager());
    Frame();
    owner.Deactivate(0);
    EXPECT_FALSE(behaviour.IsAddedToManager());
    Frame();
    GetFixedBehaviourManager()->Update();
    GetLateBehaviourManager()->Update();
    EXPECT_THAT(Calls(), ElementsAre("b.Update"));
}

TEST_F(BehaviourUpdate, EachManagerCallsItsOwnPhase)
{
    GameObject& owner = Make("owner");
    AddBehaviour(owner, "b");
    GetFixedBehaviourManager()->Update();
    GetBehaviourManager()->Update();
    GetLateBehaviourManager()->Update();
    EXPECT_THAT(Calls(), ElementsAre("b.FixedUpdate", "b.Update", "b.LateUpdate"));
}

TEST_F(BehaviourUpdate, ADisabledBehaviourWritesItsSwitchAsOneByteAndPadding)
{
    GameObject& owner = Make("owner");
    RecordingBehaviour& behaviour = AddBehaviour(owner, "b");
    behaviour.SetEnabled(false);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    MemoryCacheWriter cache(bytes);
    BinaryStreamWriter writer(0, cache);
    behaviour.TransferVirtual(writer);
    writer.CompleteWriting();
    // The owner reference takes 12 bytes (file number and path identifier).
    ASSERT_EQ(bytes.size(), 16u);
    const uint8_t tail[4] = {0, 0, 0, 0};
    EXPECT_EQ(memcmp(bytes.data() + 12, tail, 4), 0);
}
} // namespace
