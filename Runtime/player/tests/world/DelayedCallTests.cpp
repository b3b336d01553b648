#include <gmock/gmock.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/player/tests/world/PlayerWorldTestSupport.h"

using testing::ElementsAre;

namespace
{
// What the callbacks and clean-ups did, in order: "call:<tag>" and "cleanup:<tag>".
std::vector<std::string>& Log()
{
    static std::vector<std::string> log;
    return log;
}

struct Tag
{
    std::string name;
    int result = 0;
    DelayedCallManager* manager = nullptr;
    // What the callback does besides logging.
    void (*action)(Tag& tag, Object* target) = nullptr;
    void* actionData = nullptr;
};

int RecordCall(Object* target, void* userData)
{
    Tag& tag = *static_cast<Tag*>(userData);
    Log().push_back("call:" + tag.name);
    if (tag.action != nullptr)
        tag.action(tag, target);
    return tag.result;
}
int OtherCall(Object* target, void* userData)
{
    return RecordCall(target, userData);
}
void RecordCleanup(void* userData)
{
    Log().push_back("cleanup:" + static_cast<Tag*>(userData)->name);
}

class DelayedCalls : public PlayerWorldFixture
{
protected:
    void SetUp() override
    {
        PlayerWorldFixture::SetUp();
        Log().clear();
        m_Target = &MakeBare("target");
    }
    void Add(Tag& tag, float delay, int mode, float repeatRate = 0.0f)
    {
        tag.manager = m_Calls;
        m_Calls->CallDelayed(&RecordCall, m_Target->GetInstanceID(), delay, &tag, repeatRate, &RecordCleanup,
                             mode);
    }

    GameObject* m_Target = nullptr;
};

TEST_F(DelayedCalls, AWaitForNextFrameCallAddedInAFrameRunsInTheNextOne)
{
    Tag next{"next"};
    Tag now{"now"};
    Add(next, 0.0f, DelayedCallManager::kRunDynamicFrameRate | DelayedCallManager::kWaitForNextFrame);
    Add(now, 0.0f, DelayedCallManager::kRunDynamicFrameRate);
    m_Calls->Update(2);
    EXPECT_THAT(Log(), ElementsAre("call:now"));
    Frame();
    m_Calls->Update(2);
    EXPECT_THAT(Log(), ElementsAre("call:now", "call:next"));
}

TEST_F(DelayedCalls, ALoneOverdueRepeatingCallRunsOncePerUpdateAndCatchesUp)
{
    Tag repeating{"r"};
    Add(repeating, 0.0f, DelayedCallManager::kRunDynamicFrameRate, 0.01f);
    Frame(0.05); // about five intervals overdue
    m_Calls->Update(2);
    EXPECT_EQ(Log().size(), 1u);
    m_Calls->Update(2);
    m_Calls->Update(2);
    EXPECT_EQ(Log().size(), 3u);
    EXPECT_EQ(m_Calls->GetCallCount(), 1u);
    m_Calls->CancelCallDelayed(m_Target->GetInstanceID(), &RecordCall, nullptr, nullptr);
    EXPECT_EQ(Log().back(), "cleanup:r");
    EXPECT_EQ(m_Calls->GetCallCount(), 0u);
}

TEST_F(DelayedCalls, CancellingTheCallAtTheCursorContinuesWithTheOneAfterIt)
{
    Tag first{"first"};
    Tag second{"second"};
    Tag third{"third"};
    first.action = [](Tag& tag, Object* target)
    {
        // The cursor points at "second" while "first" runs.
        tag.manager->CancelCallDelayed(target->GetInstanceID(), &OtherCall, nullptr, nullptr);
    };
    Add(first, 0.0f, 2);
    m_Calls->CallDelayed(&OtherCall, m_Target->GetInstanceID(), 0.0f, &second, 0.0f, &RecordCleanup, 2);
    Add(third, 0.0f, 2);
    m_Calls->Update(2);
    EXPECT_THAT(Log(), ElementsAre("call:first", "cleanup:second", "call:third"));
}

TEST_F(DelayedCalls, ADestroyedTargetsCallOnlyReleasesItsData)
{
    Tag tag{"gone"};
    Add(tag, 0.0f, 2);
    DestroyGameObjectHierarchy(*m_Target);
    m_Calls->Update(2);
    EXPECT_THAT(Log(), ElementsAre("cleanup:gone"));
    EXPECT_EQ(m_Calls->GetCallCount(), 0u);
}

TEST_F(DelayedCalls, ASingleCallReleasesItsDataOnlyWhenItsCallbackAnswersOne)
{
    Tag keeps{"keeps", 0};
    Tag releases{"releases", 1};
    Add(keeps, 0.0f, 2);
    Add(releases, 0.0f, 2);
    m_Calls->Update(2);
    EXPECT_THAT(Log(), ElementsAre("call:keeps", "call:releases", "cleanup:releases"));
}

TEST_F(DelayedCalls, CallsRunInTimeOrderThenInTheOrderTheyWereAdded)
{
    Tag late{"late"};
    Tag a{"a"};
    Tag b{"b"};
    Add(late, 0.01f, 2);
    Add(a, 0.0f, 2);
    Add(b, 0.0f, 2);
    Frame();
    m_Calls->Update(2);
    EXPECT_THAT(Log(), ElementsAre("call:a", "call:b", "call:late"));
}

TEST_F(DelayedCalls, ACallAddedByACallbackWaitsForTheNextUpdateAndOtherPhasesAreSkippedInPlace)
{
    Tag inner{"inner"};
    Tag outer{"outer"};
    Tag fixedOnly{"fixed"};
    outer.actionData = &inner;
    outer.action = [](Tag& tag, Object* target)
    {
        tag.manager->CallDelayed(&RecordCall, target->GetInstanceID(), 0.0f, tag.actionData, 0.0f,
                                 &RecordCleanup, 2);
    };
    Add(fixedOnly, -1.0f, 1);
    Add(outer, 0.0f, 2);
    m_Calls->Update(2);
    EXPECT_THAT(Log(), ElementsAre("call:outer"));
    m_Calls->Update(2);
    EXPECT_THAT(Log(), ElementsAre("call:outer", "call:inner"));
    m_Calls->Update(1);
    EXPECT_THAT(Log(), ElementsAre("call:outer", "call:inner", "call:fixed"));
}

TEST_F(DelayedCalls, ANaNDelayOrRateIsNeverDueAndIsReleasedByClearAll)
{
    Tag nanDelay{"nanDelay"};
    Tag nanRate{"nanRate"};
    Tag ordinary{"ordinary", 1};
    Add(nanDelay, std::numeric_limits<float>::quiet_NaN(), 2);
    Add(nanRate, 0.0f, 2, std::numeric_limits<float>::quiet_NaN());
    Add(ordinary, 0.0f, 2);
    Frame(1000.0);
    m_Calls->Update(2);
    m_Calls->Update(2);
    // The NaN-rate call ran once and then moved to never.
    EXPECT_THAT(Log(), ElementsAre("call:nanRate", "call:ordinary", "cleanup:ordinary"));
    Log().clear();
    m_Calls->ClearAll();
    EXPECT_THAT(Log(), testing::UnorderedElementsAre("cleanup:nanDelay", "cleanup:nanRate"));
    EXPECT_EQ(m_Calls->GetCallCount(), 0u);
}

TEST_F(DelayedCalls, ClearAllRunsTheCallsMarkedForItWhoseTargetLivesAndEveryCleanupOnce)
{
    Tag marked{"marked"};
    Tag plain{"plain"};
    Tag orphan{"orphan"};
    Add(marked, 100.0f, DelayedCallManager::kRunOnClearAll | 2);
    Add(plain, 100.0f, 2);
    m_Calls->CallDelayed(&RecordCall, 0, 100.0f, &orphan, 0.0f, &RecordCleanup,
                         DelayedCallManager::kRunOnClearAll | 2);
    m_Calls->ClearAll();
    EXPECT_THAT(Log(), ElementsAre("call:marked", "cleanup:marked", "cleanup:plain", "cleanup:orphan"));
}

int CancelIfSameName(void* callData, void* wanted)
{
    return static_cast<Tag*>(callData)->name == *static_cast<std::string*>(wanted) ? 1 : 0;
}

TEST_F(DelayedCalls, CancellingAndQueryingMatchTargetCallbackAndPredicate)
{
    Tag a{"a"};
    Tag b{"b"};
    Tag other{"other"};
    Add(a, 10.0f, 2);
    Add(b, 10.0f, 2);
    m_Calls->CallDelayed(&OtherCall, m_Target->GetInstanceID(), 10.0f, &other, 0.0f, &RecordCleanup, 2);
    const int32_t id = m_Target->GetInstanceID();
    std::string wanted = "b";
    EXPECT_TRUE(m_Calls->HasDelayedCall(id, &RecordCall, &CancelIfSameName, &wanted));
    m_Calls->CancelCallDelayed(id, &RecordCall, &CancelIfSameName, &wanted);
    EXPECT_THAT(Log(), ElementsAre("cleanup:b"));
    EXPECT_FALSE(m_Calls->HasDelayedCall(id, &RecordCall, &CancelIfSameName, &wanted));
    EXPECT_TRUE(m_Calls->HasDelayedCall(id, &RecordCall, nullptr, nullptr));
    EXPECT_FALSE(m_Calls->HasDelayedCall(id + 2, &RecordCall, nullptr, nullptr));
    m_Calls->CancelCallDelayedEither(id, &OtherCall, &RecordCall);
    EXPECT_THAT(Log(), ElementsAre("cleanup:b", "cleanup:a", "cleanup:other"));
    EXPECT_EQ(m_Calls->GetCallCount(), 0u);
}
} // namespace

TEST_F(DelayedCalls, ClearingByModeDropsOnlyTheMatchingCallsWithoutRunningThem)
{
    Tag afterLoad{"after-load"}, mixed{"mixed"}, update{"update"};
    Add(afterLoad, 0.0f, DelayedCallManager::kAfterLoadingCompleted);
    Add(mixed, 0.0f, DelayedCallManager::kAfterLoadingCompleted | DelayedCallManager::kRunOnClearAll | 2);
    Add(update, 0.0f, 2);
    m_Calls->ClearCallsWithMode(DelayedCallManager::kAfterLoadingCompleted);
    EXPECT_THAT(Log(), ElementsAre("cleanup:after-load", "cleanup:mixed"));
    EXPECT_EQ(m_Calls->GetCallCount(), 1u);
    m_Calls->ClearAll(); // while the tags still live
}
