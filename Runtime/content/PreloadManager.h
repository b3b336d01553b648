#pragma once
// All background loading goes through one PreloadManager. Scene loads, bundle loads and the unload
// of unused assets are PreloadManagerOperations: the preload thread "VemroPreload" runs each one's
// thread work in priority order, and the main thread integrates the results in slices bounded by a
// per-frame budget and finishes the operations strictly in the order the thread took them.
//
// Threads: AddToQueue from any thread; IntegrateFrame, IntegrateStep, WaitForAll and Shutdown on
// the main thread only; PerformOnThread on the preload thread. queueMutex guards the queue and the
// integration list and is never held while an operation's work runs. An operation's state is
// written after a barrier, so IsDone on any thread sees the results first.
#include <atomic>
#include <cstdint>
#include <utility>

#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/core/threads/Mutex.h"
#include "Runtime/core/threads/PlatformSemaphore.h"
#include "Runtime/core/threads/Thread.h"
#include "Runtime/player/AsyncOperation.h"

struct AsyncUploadCommand;
class Object;
struct ScriptingThreadAttachment;

class PreloadManagerOperation : public AsyncOperation
{
public:
    enum State : int
    {
        kQueued = 0,
        kThreadWorkDone = 1,
        kDone = 2,
    };

    explicit PreloadManagerOperation(MemLabelIdentifier label) noexcept;

    bool IsDone() const noexcept override { return GetState() == kDone; }
    float GetProgress() const noexcept override { return m_Progress.load(std::memory_order_relaxed); }
    int GetPriority() const noexcept override { return m_Priority.load(std::memory_order_relaxed); }
    void SetPriority(int priority) noexcept override
    {
        m_Priority.store(priority, std::memory_order_relaxed);
    }

    virtual void ReportTimings(float threadMs, float finishMs, float integrationMs, float totalMs) noexcept {}
    virtual void PerformOnThread() noexcept = 0;
    // True when finished within the budget.
    virtual bool IntegrateWithinTime(int budgetMs) noexcept { return true; }
    virtual void FinishOnMainThread() noexcept {}
    virtual bool MustCompleteAtOnce() const noexcept { return false; }
    virtual bool AllowsParallelWork() const noexcept { return true; }
    virtual core::string GetDescription() const noexcept { return core::string(); }

    int GetState() const noexcept { return m_State.load(std::memory_order_acquire); }
    void SetState(int state) noexcept { m_State.store(state, std::memory_order_release); }

    std::atomic<float>& ProgressField() noexcept { return m_Progress; }

protected:
    void SetProgress(float progress) noexcept { m_Progress.store(progress, std::memory_order_relaxed); }

private:
    friend class PreloadManager;
    std::atomic<int> m_State;
    uint64_t m_StartTicks;
    uint64_t m_IntegrationTicks;
    uint64_t m_ThreadTicks;
    std::atomic<int> m_Priority;
    std::atomic<float> m_Progress;
};

// Two single-producer single-consumer queues from the preload thread to the main thread: objects
// whose data must reach the graphics device first, and other identifiers to integrate.
class LoadObjectQueues
{
public:
    struct UploadItem
    {
        uint64_t fence[2];
        int32_t instanceID;
    };

    LoadObjectQueues() noexcept;
    ~LoadObjectQueues() noexcept;
    LoadObjectQueues(const LoadObjectQueues&) = delete;
    LoadObjectQueues& operator=(const LoadObjectQueues&) = delete;

    // Producer side (preload thread).
    void PushUpload(const UploadItem& item) noexcept { m_Uploads.Push(item); }
    void PushID(int32_t instanceID) noexcept { m_IDs.Push(instanceID); }
    // Consumer side (main thread).
    const UploadItem* PeekUpload() noexcept { return m_Uploads.Peek(); }
    void PopUpload() noexcept { m_Uploads.Pop(); }
    const int32_t* PeekID() noexcept { return m_IDs.Peek(); }
    void PopID() noexcept { m_IDs.Pop(); }
    bool Empty() noexcept { return m_Uploads.Peek() == nullptr && m_IDs.Peek() == nullptr; }
    void FreeAll() noexcept;

private:
    // Blocks linked in order; each filled by the producer and read by the consumer, who frees a
    // block once it has read all of it and a successor exists. Capacity doubles per new block.
    template <typename T>
    class BlockQueue
    {
    public:
        explicit BlockQueue(size_t firstBlockBytes) noexcept;
        ~BlockQueue() noexcept { FreeAll(); }
        void Push(const T& value) noexcept;
        const T* Peek() noexcept;
        void Pop() noexcept;
        void FreeAll() noexcept;

    private:
        struct Block
        {
            std::atomic<Block*> next;
            std::atomic<size_t> written;
            size_t read;
            size_t capacity;
            T* items;
        };
        Block* NewBlock(size_t capacity) noexcept;
        size_t m_FirstCapacity;
        std::atomic<size_t> m_TotalCapacity;
        Block* m_Head; // consumer
        Block* m_Tail; // producer
    };

    BlockQueue<UploadItem> m_Uploads;
    BlockQueue<int32_t> m_IDs;
};

// Loads a list of objects on the preload thread and integrates them on the main thread.
class LoadOperation : public PreloadManagerOperation
{
public:
    explicit LoadOperation(MemLabelIdentifier label) noexcept;

    dynamic_array<int32_t>& GetObjectIDs() noexcept { return m_ObjectIDs; }
    void PerformOnThread() noexcept override;
    bool IntegrateWithinTime(int budgetMs) noexcept override;
    void FinishOnMainThread() noexcept override;

    // The persistent manager's per-object callback: sorts a fresh object into the queues.
    static void QueueLoadedObject(class Object* object, void* queues);

protected:
    dynamic_array<int32_t> m_ObjectIDs;
    LoadObjectQueues m_Queues;
};

class PreloadManager
{
public:
    enum StepFlags : int
    {
        kStepStopping = 1,
        kStepWaitingForAll = 2,
    };
    // Monotonic nanoseconds; tests put in a clock of their own.
    typedef uint64_t (*Clock)();

    PreloadManager() noexcept;
    ~PreloadManager() noexcept;
    PreloadManager(const PreloadManager&) = delete;
    PreloadManager& operator=(const PreloadManager&) = delete;

    void AddToQueue(PreloadManagerOperation* operation) noexcept;
    // Once per frame (player-loop step 19) and from pollers that need a result soon.
    void IntegrateFrame() noexcept;
    bool IntegrateStep(int flags, int budgetMs) noexcept;
    void WaitForAll() noexcept;
    bool HasPendingOperations() noexcept;
    void Shutdown() noexcept;

    Thread& GetThread() noexcept { return m_Thread; }
    static void SetClock(Clock clock) noexcept;
    static uint64_t Now() noexcept;

private:
    void StartThreadIfNeeded(bool stopping) noexcept;
    void RunNextOperation() noexcept;
    static intptr_t ThreadMain(void* self) noexcept;

    Thread m_Thread;
    PlatformSemaphore m_WorkSignal;
    PlatformSemaphore m_ResumeSignal;
    // Raised by the preload thread each time an operation's thread work is done.
    PlatformSemaphore m_ThreadWorkDoneSignal;
    Mutex m_QueueMutex;
    Mutex m_PauseMutex;
    dynamic_array<PreloadManagerOperation*> m_Queue;
    dynamic_array<PreloadManagerOperation*> m_IntegrationList;
    ScriptingThreadAttachment* m_RuntimeAttachment;
};

// Created on first use; the thread starts at the first integration step that finds queued work.
PreloadManager& GetPreloadManager() noexcept;
// Stops the thread and deletes the manager (player shut-down); nothing when there is none.
void ReleasePreloadManager() noexcept;
// Player-loop step 19: the per-frame integration, when a manager exists.
void UpdatePreloadIntegration() noexcept;

// The texture upload a freshly loaded object still waits for: (command, fence), or (null, 0). The
// graphics module installs it with its upload manager; without it no object waits.
typedef std::pair<AsyncUploadCommand*, uint32_t> (*TexturePendingCommandQuery)(Object* object);
void SetTexturePendingCommandQuery(TexturePendingCommandQuery query) noexcept;
