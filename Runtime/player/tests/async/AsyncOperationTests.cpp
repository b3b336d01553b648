#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/objects/Object.h"
#include "Runtime/player/AsyncOperation.h"
#include "TestSupport/LogCapture.h"

namespace
{
class ObjectModelEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        ObjectModelRuntimeInitialize();
        RegisterAllClasses();
        GetTypeManager().BuildRuntimeTypeIndices();
    }
    void TearDown() override { ObjectModelRuntimeCleanup(); }
};
const testing::Environment* const gEnvironment =
    testing::AddGlobalTestEnvironment(new ObjectModelEnvironment);

std::vector<std::string>& Calls()
{
    static std::vector<std::string> calls;
    return calls;
}

class TestOperation : public AsyncOperation
{
public:
    TestOperation() noexcept : AsyncOperation(kMemDefault) {}
    ~TestOperation() noexcept override { Calls().push_back("deleted"); }
    bool IsDone() const noexcept override { return done; }
    float GetProgress() const noexcept override { return done ? 1.f : 0.5f; }
    bool done = false;
};

// A behaviour stands in as a registered object the callback runs for.
Object* MakeWaitingObject()
{
    Object* object = VEMRO_NEW(EditorExtension, kMemBaseObject)(kMemBaseObject);
    Object::AllocateAndAssignInstanceID(object);
    return object;
}

void Resume(Object* object, void* userData)
{
    Calls().push_back(std::string("resume ") + static_cast<const char*>(userData) +
                      (object != nullptr ? " with object" : " without object"));
}

// The coroutine's hold on the operation: its clean-up drops that reference.
TestOperation* gHeld = nullptr;
void DropHold(void* userData)
{
    Calls().push_back(std::string("cleanup ") + static_cast<const char*>(userData));
    if (gHeld != nullptr)
        gHeld->Release();
    gHeld = nullptr;
}

class AsyncOperationTest : public testing::Test
{
protected:
    void SetUp() override { Calls().clear(); }
};

TEST_F(AsyncOperationTest, FinishedCallbackRunsOnceThenItsCleanup)
{
    Object* behaviour = MakeWaitingObject();
    TestOperation* operation = VEMRO_NEW(TestOperation, kMemDefault)();
    operation->AddRef();
    gHeld = operation;
    operation->SetFinishedCallback(&Resume, behaviour, const_cast<char*>("coroutine"), &DropHold);
    EXPECT_EQ(operation->GetCallbackObjectInstanceID(), behaviour->GetInstanceID());

    operation->done = true;
    operation->InvokeFinishedCallback();
    operation->InvokeFinishedCallback();
    EXPECT_FALSE(operation->HasFinishedCallback());
    EXPECT_EQ(Calls(), (std::vector<std::string>{"resume coroutine with object", "cleanup coroutine"}));
    EXPECT_EQ(operation->GetRefCount(), 1);
    operation->Release();
    EXPECT_EQ(Calls().back(), "deleted");
    DeleteObjectInternal(behaviour);
}

TEST_F(AsyncOperationTest, DestroyedBehaviourIsSkippedButItsCleanupRuns)
{
    Object* behaviour = MakeWaitingObject();
    TestOperation* operation = VEMRO_NEW(TestOperation, kMemDefault)();
    operation->AddRef();
    gHeld = operation;
    operation->SetFinishedCallback(&Resume, behaviour, const_cast<char*>("coroutine"), &DropHold);
    DeleteObjectInternal(behaviour);

    // The creator lets go first; the coroutine's hold keeps the operation until its clean-up.
    operation->Release();
    EXPECT_TRUE(Calls().empty());
    operation->InvokeFinishedCallback();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"cleanup coroutine", "deleted"}));
}

TEST_F(AsyncOperationTest, ClearingOrCancellingNeverCallsTheCallback)
{
    TestOperation* operation = VEMRO_NEW(TestOperation, kMemDefault)();
    Object* behaviour = MakeWaitingObject();

    // A stopped coroutine clears the registration: nothing at all runs.
    operation->SetFinishedCallback(&Resume, behaviour, const_cast<char*>("stopped"), &DropHold);
    operation->SetFinishedCallback(nullptr, nullptr, nullptr, nullptr);
    operation->InvokeFinishedCallback();
    operation->CancelFinishedCallback();
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(operation->GetCallbackObjectInstanceID(), 0);

    // Discarded unfinished at shut-down: only the clean-up, once.
    operation->SetFinishedCallback(&Resume, behaviour, const_cast<char*>("discarded"), &DropHold);
    operation->CancelFinishedCallback();
    operation->CancelFinishedCallback();
    operation->InvokeFinishedCallback();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"cleanup discarded"}));
    operation->Release();
    DeleteObjectInternal(behaviour);
}

TEST_F(AsyncOperationTest, CallbackWithoutAnObjectIsSkipped)
{
    TestOperation* operation = VEMRO_NEW(TestOperation, kMemDefault)();
    operation->SetFinishedCallback(&Resume, nullptr, const_cast<char*>("orphan"), &DropHold);
    operation->InvokeFinishedCallback();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"cleanup orphan"}));
    operation->Release();
}

TEST_F(AsyncOperationTest, BaseAnswersAndTheManagedViewOfThem)
{
    TestOperation* operation = VEMRO_NEW(TestOperation, kMemDefault)();
    EXPECT_EQ(operation->GetRefCount(), 1);
    EXPECT_EQ(AsyncOperation_get_priority(operation), 0);
    EXPECT_TRUE(AsyncOperation_get_allowSceneActivation(operation));
    AsyncOperation_set_allowSceneActivation(operation, false);
    EXPECT_TRUE(AsyncOperation_get_allowSceneActivation(operation));
    EXPECT_FALSE(AsyncOperation_get_isDone(operation));
    EXPECT_EQ(AsyncOperation_get_progress(operation), 0.5f);

    LogCapture log;
    AsyncOperation_set_priority(operation, -3);
    AsyncOperation_set_priority(operation, 2);
    const std::string text = log.Take();
    EXPECT_NE(text.find("Priority can't be set to negative value"), std::string::npos);
    EXPECT_EQ(text.find("Priority can't be set to negative value"),
              text.rfind("Priority can't be set to negative value"));

    AsyncOperation_InternalDestroy(operation);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"deleted"}));
}

// A priority that reaches the operation: the negative one arrives as 0.
class PriorityOperation : public TestOperation
{
public:
    int GetPriority() const noexcept override { return priority; }
    void SetPriority(int value) noexcept override { priority = value; }
    int priority = 9;
};

TEST_F(AsyncOperationTest, NegativePriorityFromManagedCodeArrivesAsZero)
{
    PriorityOperation* operation = VEMRO_NEW(PriorityOperation, kMemDefault)();
    LogCapture log;
    AsyncOperation_set_priority(operation, -1);
    EXPECT_EQ(AsyncOperation_get_priority(operation), 0);
    operation->Release();
}
} // namespace

namespace
{
TEST_F(AsyncOperationTest, YieldingCoroutineWaitsOnceAndASecondIsRefused)
{
    Object* first = MakeWaitingObject();
    Object* second = MakeWaitingObject();
    TestOperation* operation = VEMRO_NEW(TestOperation, kMemDefault)();

    EXPECT_TRUE(WaitForAsyncOperation(*operation, first, const_cast<char*>("first"), &Resume, &DropHold));
    gHeld = operation; // the reference the coroutine took
    EXPECT_EQ(operation->GetRefCount(), 2);

    LogCapture log;
    EXPECT_FALSE(WaitForAsyncOperation(*operation, second, const_cast<char*>("second"), &Resume, &DropHold));
    EXPECT_NE(
        log.Take().find("This asynchronous operation is already being yielded from another coroutine. An "
                        "asynchronous operation can only be yielded once."),
        std::string::npos);
    EXPECT_EQ(operation->GetRefCount(), 2);

    operation->done = true;
    operation->InvokeFinishedCallback();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"resume first with object", "cleanup first"}));
    EXPECT_EQ(operation->GetRefCount(), 1);

    // A finished operation is not waited for.
    EXPECT_FALSE(WaitForAsyncOperation(*operation, second, const_cast<char*>("late"), &Resume, &DropHold));
    EXPECT_FALSE(operation->HasFinishedCallback());
    operation->Release();
    DeleteObjectInternal(first);
    DeleteObjectInternal(second);
}
} // namespace
