#include "Runtime/content/PreloadManager.h"

#include <chrono>

#include "Runtime/Mono/ScriptingThreadAttach.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/graphics/AsyncUploadManager.h"
#include "Runtime/objects/Object.h"
#include "Runtime/objects/TypeManager.h"
#include "Runtime/player/PlayerLoop.h"
#include "Runtime/serialize/PersistentManager.h"

namespace
{
PreloadManager* g_PreloadManager = nullptr;
std::atomic<TexturePendingCommandQuery> g_TexturePendingCommand{nullptr};
// The player-loop step that gives the texture upload manager its per-frame pass.
constexpr size_t kAsyncUploadSettingsStep = 1;

uint64_t PreloadSteadyClock()
{
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

std::atomic<PreloadManager::Clock> g_PreloadClock{&PreloadSteadyClock};

int64_t WholeMilliseconds(uint64_t nanoseconds)
{
    return static_cast<int64_t>(nanoseconds / 1000000);
}

float PreloadMilliseconds(uint64_t nanoseconds)
{
    return static_cast<float>(double(nanoseconds) * 1e-9) * 1000.0f;
}

// Budget of one frame's integration by the preload thread's priority.
int PreloadBudgetForPriority(int priority)
{
    switch (static_cast<unsigned>(priority))
    {
    case 0:
        return 2;
    case 2:
        return 10;
    case 4:
        return 50;
    default:
        return 4;
    }
}

bool IsDerivedFromClassNamed(const Object& object, const char* name)
{
    const TypeRTTI* type = GetTypeManager().FindTypeByName(name, false);
    return type != nullptr && object.IsDerivedFrom(type);
}
} // namespace

// ---- PreloadManagerOperation ----

PreloadManagerOperation::PreloadManagerOperation(MemLabelIdentifier label) noexcept
    : AsyncOperation(label), m_State(kQueued), m_StartTicks(0), m_IntegrationTicks(0), m_ThreadTicks(0),
      m_Priority(0), m_Progress(0.0f)
{
}

// ---- LoadObjectQueues ----

template <typename T>
LoadObjectQueues::BlockQueue<T>::BlockQueue(size_t firstBlockBytes) noexcept
    : m_FirstCapacity(firstBlockBytes / sizeof(T)), m_TotalCapacity(0), m_Head(nullptr), m_Tail(nullptr)
{
    m_Head = m_Tail = NewBlock(m_FirstCapacity);
}

template <typename T>
typename LoadObjectQueues::BlockQueue<T>::Block*
LoadObjectQueues::BlockQueue<T>::NewBlock(size_t capacity) noexcept
{
    Block* block = static_cast<Block*>(VEMRO_MALLOC(kMemSerialization, sizeof(Block)));
    new (&block->next) std::atomic<Block*>(nullptr);
    new (&block->written) std::atomic<size_t>(0);
    block->read = 0;
    block->capacity = capacity;
    block->items = static_cast<T*>(VEMRO_MALLOC(kMemSerialization, capacity * sizeof(T)));
    m_TotalCapacity.fetch_add(capacity, std::memory_order_relaxed);
    return block;
}

template <typename T>
void LoadObjectQueues::BlockQueue<T>::Push(const T& value) noexcept
{
    Block* tail = m_Tail;
    size_t at = tail->written.load(std::memory_order_relaxed);
    if (at == tail->capacity)
    {
        // The capacity doubles: the new block holds as much as all blocks so far.
        size_t capacity = 1;
        while (capacity < m_TotalCapacity.load(std::memory_order_relaxed))
            capacity <<= 1;
        Block* block = NewBlock(capacity);
        tail->next.store(block, std::memory_order_release);
        m_Tail = tail = block;
        at = 0;
    }
    tail->items[at] = value;
    tail->written.store(at + 1, std::memory_order_release);
}

template <typename T>
const T* LoadObjectQueues::BlockQueue<T>::Peek() noexcept
{
    for (;;)
    {
        Block* head = m_Head;
        if (head == nullptr)
            return nullptr;
        if (head->read < head->written.load(std::memory_order_acquire))
            return &head->items[head->read];
        Block* next = head->next.load(std::memory_order_acquire);
        // A block is freed only once read whole and followed by another: the producer has left it.
        if (next == nullptr || head->read < head->capacity)
            return nullptr;
        m_Head = next;
        VEMRO_FREE(kMemSerialization, head->items);
        VEMRO_FREE(kMemSerialization, head);
    }
}

template <typename T>
void LoadObjectQueues::BlockQueue<T>::Pop() noexcept
{
    if (Peek() != nullptr)
        ++m_Head->read;
}

template <typename T>
void LoadObjectQueues::BlockQueue<T>::FreeAll() noexcept
{
    Block* block = m_Head;
    while (block != nullptr)
    {
        Block* next = block->next.load(std::memory_order_acquire);
        VEMRO_FREE(kMemSerialization, block->items);
        VEMRO_FREE(kMemSerialization, block);
        block = next;
    }
    m_Head = m_Tail = nullptr;
}

LoadObjectQueues::LoadObjectQueues() noexcept : m_Uploads(32768), m_IDs(4096) {}

LoadObjectQueues::~LoadObjectQueues() noexcept = default;

void LoadObjectQueues::FreeAll() noexcept
{
    m_Uploads.FreeAll();
    m_IDs.FreeAll();
}

// ---- LoadOperation ----

LoadOperation::LoadOperation(MemLabelIdentifier label) noexcept
    : PreloadManagerOperation(label), m_ObjectIDs(kMemSerialization)
{
}

void LoadOperation::QueueLoadedObject(Object* object, void* userData)
{
    LoadObjectQueues& queues = *static_cast<LoadObjectQueues*>(userData);
    // A texture whose pixels stream from a resource file waits for its upload; textures, meshes
    // and clips are integrated early, everything else with the awaiting set at the end.
    if (TexturePendingCommandQuery query = g_TexturePendingCommand.load())
    {
        const std::pair<AsyncUploadCommand*, uint32_t> pending = query(object);
        if (pending.first != nullptr)
        {
            LoadObjectQueues::UploadItem item = {};
            item.fence[0] = reinterpret_cast<uintptr_t>(pending.first);
            item.fence[1] = pending.second;
            item.instanceID = object->GetInstanceID();
            queues.PushUpload(item);
            return;
        }
    }
    if (IsDerivedFromClassNamed(*object, "AnimationClip") || IsDerivedFromClassNamed(*object, "Texture") ||
        IsDerivedFromClassNamed(*object, "Mesh"))
        queues.PushID(object->GetInstanceID());
}

namespace
{
// The persistent manager writes progress into a plain float of the preload thread; other threads
// read the operation's atomic copy.
struct LoadProgressMirror
{
    float value;
    PreloadManagerOperation* operation;
};

void MirrorLoadProgress(Object*, void* userData)
{
    LoadProgressMirror& mirror = *static_cast<LoadProgressMirror*>(userData);
    mirror.operation->ProgressField().store(mirror.value, std::memory_order_relaxed);
}
} // namespace

void LoadOperation::PerformOnThread() noexcept
{
    LoadProgressMirror mirror = {0.0f, this};
    LoadProgress progress;
    progress.progress = &mirror.value;
    progress.scale = 0.9f;
    progress.total = static_cast<float>(m_ObjectIDs.size());
    progress.done = 0.0f;
    progress.callbacks.push_back({&LoadOperation::QueueLoadedObject, &m_Queues});
    progress.callbacks.push_back({&MirrorLoadProgress, &mirror});
    PersistentManager& manager = GetPersistentManager();
    manager.LoadObjectsThreaded(m_ObjectIDs.data(), m_ObjectIDs.size(), progress, false);
    dynamic_array<int32_t> awaiting(kMemTempAlloc);
    manager.CollectIntegrationInstanceIDs(awaiting);
    for (int32_t instanceID : awaiting)
        m_Queues.PushID(instanceID);
    m_ObjectIDs.clear_dealloc();
    SetProgress(1.0f);
}

bool LoadOperation::IntegrateWithinTime(int budgetMs) noexcept
{
    if (m_Queues.Empty())
        return true;
    const uint64_t start = PreloadManager::Now();
    PersistentManager& manager = GetPersistentManager();
    // Textures wait for their uploads in queue order. The upload manager gets a pass of its own
    // here, as in the frame, so loading makes progress while the frame step is not reached. A wait
    // for everything integrates at once: the texture then waits for its upload itself.
    const bool waitingForAll = budgetMs == 2147483647;
    if (m_Queues.PeekUpload() != nullptr && !waitingForAll)
        if (PlayerLoopStepFunction step = PlayerLoopCallbacks[kAsyncUploadSettingsStep])
            step();
    while (WholeMilliseconds(PreloadManager::Now() - start) < budgetMs)
    {
        const LoadObjectQueues::UploadItem* item = m_Queues.PeekUpload();
        if (item == nullptr)
            break;
        const auto* command = reinterpret_cast<const AsyncUploadCommand*>(uintptr_t(item->fence[0]));
        if (!waitingForAll && !AsyncUploadManager::IsCommandDone(*command, uint32_t(item->fence[1])))
            break;
        if (!manager.GetIntegrationMutex().TryLock())
            return false;
        manager.IntegrateThreadedObject(item->instanceID);
        m_Queues.PopUpload();
    }
    while (WholeMilliseconds(PreloadManager::Now() - start) < budgetMs)
    {
        const int32_t* instanceID = m_Queues.PeekID();
        if (instanceID == nullptr)
            break;
        if (!manager.GetIntegrationMutex().TryLock())
            return false;
        manager.IntegrateThreadedObject(*instanceID);
        m_Queues.PopID();
    }
    return m_Queues.Empty();
}

void LoadOperation::FinishOnMainThread() noexcept
{
    m_Queues.FreeAll();
}

// ---- PreloadManager ----

void PreloadManager::SetClock(Clock clock) noexcept
{
    g_PreloadClock.store(clock != nullptr ? clock : &PreloadSteadyClock);
}

uint64_t PreloadManager::Now() noexcept
{
    return g_PreloadClock.load()();
}

PreloadManager::PreloadManager() noexcept
    : m_Queue(kMemManager), m_IntegrationList(kMemManager), m_RuntimeAttachment(nullptr)
{
    m_WorkSignal.Create();
    m_ResumeSignal.Create();
    m_ThreadWorkDoneSignal.Create();
    m_Thread.SetName("VemroPreload");
    m_Thread.SetPriority(1);
}

PreloadManager::~PreloadManager() noexcept
{
    Shutdown();
}

void PreloadManager::AddToQueue(PreloadManagerOperation* operation) noexcept
{
    MutexAutoLock lock(m_QueueMutex);
    operation->AddRef();
    m_Queue.push_back(operation);
    m_WorkSignal.Signal();
}

bool PreloadManager::HasPendingOperations() noexcept
{
    MutexAutoLock lock(m_QueueMutex);
    return !m_Queue.empty() || !m_IntegrationList.empty();
}

void PreloadManager::StartThreadIfNeeded(bool stopping) noexcept
{
    if (m_Thread.IsRunning() || stopping)
        return;
    {
        MutexAutoLock lock(m_QueueMutex);
        if (m_Queue.empty())
            return;
    }
    m_RuntimeAttachment = PrepareThreadAttach();
    m_Thread.SetTempAllocatorSize(0x40000);
    m_Thread.Run(&PreloadManager::ThreadMain, this, 0x20000);
}

intptr_t PreloadManager::ThreadMain(void* userData) noexcept
{
    PreloadManager& self = *static_cast<PreloadManager*>(userData);
    AttachThread(self.m_RuntimeAttachment);
    self.m_RuntimeAttachment = nullptr;
    for (;;)
    {
        self.m_WorkSignal.WaitForSignal();
        self.m_PauseMutex.Lock();
        self.m_PauseMutex.Unlock();
        if (self.m_Thread.IsQuitSignaled())
            break;
        self.RunNextOperation();
        GetMemoryManager().ThreadFrameMaintenance();
    }
    DetachThread();
    return 0;
}

void PreloadManager::RunNextOperation() noexcept
{
    PreloadManagerOperation* operation = nullptr;
    {
        MutexAutoLock lock(m_QueueMutex);
        if (m_Queue.empty())
            return;
        size_t chosen = 0;
        for (size_t i = 1; i < m_Queue.size(); ++i)
        {
            if (m_Queue[i]->GetPriority() > m_Queue[chosen]->GetPriority())
                chosen = i;
        }
        operation = m_Queue[chosen];
        for (size_t i = chosen; i + 1 < m_Queue.size(); ++i)
            m_Queue[i] = m_Queue[i + 1];
        m_Queue.pop_back();
        m_IntegrationList.push_back(operation);
    }
    operation->m_StartTicks = Now();
    operation->PerformOnThread();
    operation->m_ThreadTicks = Now() - operation->m_StartTicks;
    const bool parallel = operation->AllowsParallelWork();
    operation->SetState(PreloadManagerOperation::kThreadWorkDone);
    m_ThreadWorkDoneSignal.Signal();
    if (!parallel)
        m_ResumeSignal.WaitForSignal();
}

bool PreloadManager::IntegrateStep(int flags, int budgetMs) noexcept
{
    StartThreadIfNeeded((flags & kStepStopping) != 0);
    PreloadManagerOperation* operation = nullptr;
    {
        MutexAutoLock lock(m_QueueMutex);
        if (m_IntegrationList.empty())
            return false;
        operation = m_IntegrationList[0];
    }
    const int state = operation->GetState();
    const uint64_t t = Now();
    const bool finished = operation->IntegrateWithinTime(budgetMs);
    operation->m_IntegrationTicks += Now() - t;
    if (!finished)
        return false;
    if (state != PreloadManagerOperation::kThreadWorkDone)
        return false;
    if (!operation->GetAllowSceneActivation() && (flags & (kStepStopping | kStepWaitingForAll)) == 0)
        return false;
    const uint64_t t1 = Now();
    {
        MutexAutoLock lock(m_QueueMutex);
        for (size_t i = 0; i + 1 < m_IntegrationList.size(); ++i)
            m_IntegrationList[i] = m_IntegrationList[i + 1];
        m_IntegrationList.pop_back();
    }
    operation->FinishOnMainThread();
    if (!operation->AllowsParallelWork())
        m_ResumeSignal.Signal();
    const uint64_t end = Now();
    operation->ReportTimings(PreloadMilliseconds(operation->m_ThreadTicks), PreloadMilliseconds(end - t1),
                             PreloadMilliseconds(operation->m_IntegrationTicks),
                             PreloadMilliseconds(end - operation->m_StartTicks));
    operation->SetState(PreloadManagerOperation::kDone);
    operation->InvokeFinishedCallback();
    operation->Release();
    return true;
}

void PreloadManager::IntegrateFrame() noexcept
{
    bool completeAtOnce = false;
    {
        MutexAutoLock lock(m_QueueMutex);
        for (PreloadManagerOperation* operation : m_Queue)
            completeAtOnce |= operation->MustCompleteAtOnce();
        for (PreloadManagerOperation* operation : m_IntegrationList)
            completeAtOnce |= operation->MustCompleteAtOnce();
    }
    if (completeAtOnce)
    {
        WaitForAll();
        return;
    }
    const int budget = PreloadBudgetForPriority(m_Thread.GetPriority());
    const uint64_t start = Now();
    int remaining = budget;
    while (IntegrateStep(0, remaining))
    {
        remaining = budget - static_cast<int>(WholeMilliseconds(Now() - start));
        if (remaining < 1)
            break;
    }
}

void PreloadManager::WaitForAll() noexcept
{
    const int saved = m_Thread.GetPriority();
    m_Thread.SetPriority(4);
    // Signals of operations finished before this wait began mean nothing to it.
    while (m_ThreadWorkDoneSignal.TryWaitForSignal())
    {
    }
    while (HasPendingOperations())
    {
        if (IntegrateStep(kStepWaitingForAll, 2147483647))
            continue;
        // Only the preload thread can make progress now: an operation whose thread work is done
        // finishes on the next step, so the main thread waits only while that work runs. It waits
        // for the work's end rather than integrating alongside: integrating while the thread
        // still reads fights it for the persistent manager's locks and slows both.
        bool threadWorkPending = true;
        {
            MutexAutoLock lock(m_QueueMutex);
            if (!m_IntegrationList.empty())
                threadWorkPending = m_IntegrationList[0]->GetState() == PreloadManagerOperation::kQueued;
        }
        if (threadWorkPending)
            m_ThreadWorkDoneSignal.WaitForSignal();
    }
    m_Thread.SetPriority(saved);
}

void PreloadManager::Shutdown() noexcept
{
    m_Thread.SignalQuit();
    m_WorkSignal.Signal();
    for (;;)
    {
        bool pending;
        {
            MutexAutoLock lock(m_QueueMutex);
            pending = !m_IntegrationList.empty();
        }
        if (!m_Thread.IsRunning() && !pending)
            break;
        // An operation taken by the thread whose work is not done yet keeps the loop waiting.
        if (!IntegrateStep(kStepStopping, 2147483647))
            Thread::Sleep(0.01);
    }
    m_Thread.WaitForExit(true);
    m_WorkSignal.Destroy();
    m_WorkSignal.Create();
    dynamic_array<PreloadManagerOperation*> neverStarted(kMemTempAlloc);
    {
        MutexAutoLock lock(m_QueueMutex);
        neverStarted.assign(m_Queue.begin(), m_Queue.end());
        m_Queue.clear();
    }
    for (PreloadManagerOperation* operation : neverStarted)
    {
        operation->CancelFinishedCallback();
        operation->Release();
    }
    m_RuntimeAttachment = nullptr;
}

PreloadManager& GetPreloadManager() noexcept
{
    if (g_PreloadManager == nullptr)
        g_PreloadManager = VEMRO_NEW(PreloadManager, kMemManager)();
    return *g_PreloadManager;
}

void ReleasePreloadManager() noexcept
{
    if (g_PreloadManager != nullptr)
        VEMRO_DELETE(g_PreloadManager, kMemManager);
}

void SetTexturePendingCommandQuery(TexturePendingCommandQuery query) noexcept
{
    g_TexturePendingCommand.store(query);
}

void UpdatePreloadIntegration() noexcept
{
    if (g_PreloadManager != nullptr)
        g_PreloadManager->IntegrateFrame();
}
