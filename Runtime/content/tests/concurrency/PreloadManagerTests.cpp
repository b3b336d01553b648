#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "Runtime/content/PreloadManager.h"
#include "Runtime/core/threads/PlatformSemaphore.h"
#include "Runtime/serialize/PersistentManager.h"

namespace
{
// A clock the tests move: every integration of a timed operation advances it.
std::atomic<uint64_t> g_FakeNow{0};
uint64_t FakeClock()
{
    return g_FakeNow.load();
}

struct Journal
{
    std::mutex mutex;
    std::vector<std::string> events;
    void Add(const std::string& event)
    {
        std::lock_guard<std::mutex> lock(mutex);
        events.push_back(event);
    }
    std::vector<std::string> Take()
    {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<std::string> out;
        out.swap(events);
        return out;
    }
};

class RecordingOperation : public PreloadManagerOperation
{
public:
    RecordingOperation(Journal& journal, std::string name, int priority = 0)
        : PreloadManagerOperation(kMemTempAlloc), m_Journal(journal), m_Name(std::move(name))
    {
        SetPriority(priority);
        m_Gate.Create();
    }
    void PerformOnThread() noexcept override
    {
        if (blockThreadWork)
            m_Gate.WaitForSignal();
        m_Journal.Add("thread " + m_Name);
    }
    bool IntegrateWithinTime(int) noexcept override
    {
        g_FakeNow += integrationNanoseconds;
        return true;
    }
    void FinishOnMainThread() noexcept override { m_Journal.Add("finish " + m_Name); }
    bool GetAllowSceneActivation() const noexcept override { return allowActivation; }
    bool MustCompleteAtOnce() const noexcept override { return mustCompleteAtOnce; }
    void OpenGate() { m_Gate.Signal(); }

    bool blockThreadWork = false;
    std::atomic<bool> allowActivation{true};
    bool mustCompleteAtOnce = false;
    uint64_t integrationNanoseconds = 0;

private:
    Journal& m_Journal;
    std::string m_Name;
    PlatformSemaphore m_Gate;
};

class PreloadManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_FakeNow = 0;
        PreloadManager::SetClock(&FakeClock);
    }
    void TearDown() override
    {
        manager.Shutdown();
        for (RecordingOperation* operation : operations)
            operation->Release();
        PreloadManager::SetClock(nullptr);
    }
    RecordingOperation* Queue(const std::string& name, int priority = 0)
    {
        RecordingOperation* operation = new (VEMRO_MALLOC(kMemTempAlloc, sizeof(RecordingOperation)))
            RecordingOperation(journal, name, priority);
        operations.push_back(operation);
        return operation;
    }
    // Integrates until every operation finished, as waiting for all does.
    void FinishAll() { manager.WaitForAll(); }

    Journal journal;
    PreloadManager manager;
    std::vector<RecordingOperation*> operations;
};
} // namespace

TEST_F(PreloadManagerTest, QueuingDoesNotStartTheThreadAndPriorityPicksTheNextOperation)
{
    manager.AddToQueue(Queue("a"));
    manager.AddToQueue(Queue("b"));
    manager.AddToQueue(Queue("urgent", 2));
    manager.AddToQueue(Queue("c"));
    EXPECT_FALSE(manager.GetThread().IsRunning());
    FinishAll();
    const std::vector<std::string> events = journal.Take();
    std::vector<std::string> threadOrder, finishOrder;
    for (const std::string& event : events)
        (event.rfind("thread ", 0) == 0 ? threadOrder : finishOrder).push_back(event);
    EXPECT_EQ(threadOrder, (std::vector<std::string>{"thread urgent", "thread a", "thread b", "thread c"}));
    EXPECT_EQ(finishOrder, (std::vector<std::string>{"finish urgent", "finish a", "finish b", "finish c"}));
    for (RecordingOperation* operation : operations)
        EXPECT_TRUE(operation->IsDone());
}

TEST_F(PreloadManagerTest, AFrameStartsNoStepOnceItsBudgetIsSpent)
{
    for (const char* name : {"a", "b", "c"})
    {
        RecordingOperation* operation = Queue(name);
        operation->integrationNanoseconds = 3000000; // 3 ms each
        manager.AddToQueue(operation);
    }
    // Let the thread do all the work first, without finishing anything: the first operation's
    // work waits until the step that starts the thread has returned.
    operations[0]->blockThreadWork = true;
    manager.IntegrateStep(0, 0);
    operations[0]->OpenGate();
    while (operations.back()->GetState() != PreloadManagerOperation::kThreadWorkDone)
        Thread::Sleep(0.001);
    journal.Take();
    manager.IntegrateFrame(); // 4 ms at priority 1: after 3 ms one more step starts, after 6 none
    EXPECT_EQ(journal.Take(), (std::vector<std::string>{"finish a", "finish b"}));
    manager.IntegrateFrame();
    EXPECT_EQ(journal.Take(), (std::vector<std::string>{"finish c"}));
}

TEST_F(PreloadManagerTest, UnfinishedThreadWorkHoldsBackEveryLaterOperation)
{
    RecordingOperation* slow = Queue("slow", 1);
    slow->blockThreadWork = true;
    manager.AddToQueue(slow);
    manager.AddToQueue(Queue("quick"));
    manager.IntegrateStep(0, 100);
    for (int frame = 0; frame < 5; ++frame)
        manager.IntegrateFrame();
    EXPECT_FALSE(slow->IsDone());
    EXPECT_FALSE(operations[1]->IsDone());
    slow->OpenGate();
    FinishAll();
    const std::vector<std::string> events = journal.Take();
    EXPECT_EQ(events.back(), "finish quick");
}

TEST_F(PreloadManagerTest, AnOperationNotAllowedToActivateStaysInFrontUntilAllAreAwaited)
{
    RecordingOperation* scene = Queue("scene");
    scene->allowActivation = false;
    manager.AddToQueue(scene);
    manager.AddToQueue(Queue("later"));
    manager.IntegrateStep(0, 100);
    while (operations[1]->GetState() != PreloadManagerOperation::kThreadWorkDone)
        Thread::Sleep(0.001);
    for (int frame = 0; frame < 3; ++frame)
        manager.IntegrateFrame();
    EXPECT_FALSE(scene->IsDone());
    EXPECT_FALSE(operations[1]->IsDone());
    FinishAll();
    EXPECT_TRUE(scene->IsDone());
    EXPECT_TRUE(operations[1]->IsDone());
}

TEST_F(PreloadManagerTest, AnOperationThatMustCompleteAtOnceFinishesEveryPendingOne)
{
    manager.AddToQueue(Queue("a"));
    RecordingOperation* urgent = Queue("b");
    urgent->mustCompleteAtOnce = true;
    manager.AddToQueue(urgent);
    manager.AddToQueue(Queue("c"));
    manager.IntegrateFrame();
    for (RecordingOperation* operation : operations)
        EXPECT_TRUE(operation->IsDone());
}

TEST_F(PreloadManagerTest, ShutdownCancelsTheCallbacksOfOperationsNeverStarted)
{
    static int cleanups = 0;
    static int calls = 0;
    cleanups = calls = 0;
    RecordingOperation* never = Queue("never");
    never->SetFinishedCallback([](Object*, void*) { ++calls; }, nullptr, nullptr, [](void*) { ++cleanups; });
    manager.AddToQueue(never);
    manager.Shutdown();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(cleanups, 1);
    EXPECT_FALSE(never->IsDone());
}

TEST(LoadOperation, AnEmptyObjectListEndsAtFullProgress)
{
    InitPathNamePersistentManager();
    LoadOperation* operation =
        new (VEMRO_MALLOC(kMemTempAlloc, sizeof(LoadOperation))) LoadOperation(kMemTempAlloc);
    {
        PreloadManager manager;
        manager.AddToQueue(operation);
        manager.WaitForAll();
        EXPECT_TRUE(operation->IsDone());
        EXPECT_EQ(operation->GetProgress(), 1.0f);
    }
    operation->Release();
    CleanupPersistentManager();
}
