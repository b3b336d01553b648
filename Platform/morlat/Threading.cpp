#include "Platform/morlat/Threading.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <pthread.h>
#include <unordered_map>

#include "Platform/morlat/GCHandle.h"
#include "Platform/morlat/ManagedThread.h"
#include "Platform/morlat/String.h"

namespace System::Threading
{
namespace
{

// One lock record per object that is locked or waited on; removed when nobody uses it. Objects
// never move, so the address names the object while a thread holds or waits for it.
struct ObjectLock
{
    std::mutex mutex;
    std::condition_variable changed;
    pthread_t owner{};
    int32_t recursion = 0;
    int32_t waiters = 0;
    int32_t pulses = 0;
    int32_t users = 0;
};

struct LockTable
{
    std::mutex mutex;
    std::unordered_map<const void*, ObjectLock*> locks;
};

LockTable& Locks() noexcept
{
    static LockTable* table = new LockTable;
    return *table;
}

ObjectLock* Acquire(const void* object)
{
    LockTable& t = Locks();
    std::lock_guard<std::mutex> lock(t.mutex);
    ObjectLock*& l = t.locks[object];
    if (l == nullptr)
        l = new ObjectLock;
    ++l->users;
    return l;
}

ObjectLock* Find(const void* object)
{
    LockTable& t = Locks();
    std::lock_guard<std::mutex> lock(t.mutex);
    auto it = t.locks.find(object);
    return it != t.locks.end() ? it->second : nullptr;
}

void Release(const void* object, ObjectLock* l)
{
    LockTable& t = Locks();
    std::lock_guard<std::mutex> lock(t.mutex);
    if (--l->users == 0)
    {
        t.locks.erase(object);
        delete l;
    }
}

Object* Checked(morlat::Ref<Object> object)
{
    if (object.IsNull())
        morlat::RaiseNew<ArgumentNullException>(MORLAT_LITERAL(u"obj"));
    return object.Get();
}

[[noreturn]] void RaiseNotOwner()
{
    morlat::RaiseNew<SynchronizationLockException>(
        MORLAT_LITERAL(u"Object synchronization method was called from an unsynchronized block of code."));
}

// The caller's lock record, or SynchronizationLockException when it does not hold the lock.
ObjectLock* Owned(Object* o)
{
    ObjectLock* l = Find(o);
    if (l == nullptr)
        RaiseNotOwner();
    std::lock_guard<std::mutex> lock(l->mutex);
    if (l->recursion == 0 || !pthread_equal(l->owner, pthread_self()))
        RaiseNotOwner();
    return l;
}

} // namespace

void Monitor::Enter(morlat::Ref<Object> object)
{
    Object* o = Checked(object);
    ObjectLock* l = Acquire(o);
    std::unique_lock<std::mutex> lock(l->mutex);
    pthread_t self = pthread_self();
    if (l->recursion > 0 && pthread_equal(l->owner, self))
    {
        ++l->recursion;
        // Each Enter holds one use; the matching Exit gives it back.
        return;
    }
    l->changed.wait(lock, [&] { return l->recursion == 0; });
    l->owner = self;
    l->recursion = 1;
}

void Monitor::Exit(morlat::Ref<Object> object)
{
    Object* o = Checked(object);
    ObjectLock* l = Owned(o);
    {
        std::lock_guard<std::mutex> lock(l->mutex);
        if (--l->recursion == 0)
            l->owner = pthread_t{};
    }
    l->changed.notify_all();
    Release(o, l);
}

void Monitor::Wait(morlat::Ref<Object> object)
{
    Object* o = Checked(object);
    ObjectLock* l = Owned(o);
    std::unique_lock<std::mutex> lock(l->mutex);
    int32_t recursion = l->recursion;
    l->recursion = 0;
    l->owner = pthread_t{};
    ++l->waiters;
    l->changed.notify_all();
    l->changed.wait(lock, [&] { return l->pulses > 0 && l->recursion == 0; });
    --l->pulses;
    --l->waiters;
    l->owner = pthread_self();
    l->recursion = recursion;
}

void Monitor::Pulse(morlat::Ref<Object> object)
{
    ObjectLock* l = Owned(Checked(object));
    std::lock_guard<std::mutex> lock(l->mutex);
    if (l->pulses < l->waiters)
        ++l->pulses;
    l->changed.notify_all();
}

void Monitor::PulseAll(morlat::Ref<Object> object)
{
    ObjectLock* l = Owned(Checked(object));
    std::lock_guard<std::mutex> lock(l->mutex);
    l->pulses = l->waiters;
    l->changed.notify_all();
}

namespace
{

// Work items wait in native memory: their callback and state are held by strong handles.
struct WorkItem
{
    uint32_t callback;
    uint32_t state;
};

struct Pool
{
    static constexpr int kWorkers = 2;
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<WorkItem> items;
    int started = 0;
};

Pool& GetPool() noexcept
{
    static Pool* pool = new Pool;
    return *pool;
}

void Worker(void*)
{
    Pool& p = GetPool();
    for (;;)
    {
        WorkItem item;
        {
            std::unique_lock<std::mutex> lock(p.mutex);
            p.ready.wait(lock, [&] { return !p.items.empty(); });
            item = p.items.front();
            p.items.pop_front();
        }
        morlat::GCHandleTable& handles = morlat::GlobalGCHandles();
        morlat::Ref<WaitCallback> callback(static_cast<WaitCallback*>(handles.GetTarget(item.callback)));
        morlat::Ref<Object> state(handles.GetTarget(item.state));
        handles.Free(item.callback);
        if (item.state != 0)
            handles.Free(item.state);
        morlat::RunCatchingUnhandled([&] { morlat::Invoke(callback, state); });
    }
}

} // namespace

bool ThreadPool::QueueUserWorkItem(morlat::Ref<WaitCallback> callback, morlat::Ref<Object> state)
{
    if (callback.IsNull())
        morlat::RaiseNew<ArgumentNullException>(MORLAT_LITERAL(u"callBack"));
    Pool& p = GetPool();
    std::lock_guard<std::mutex> lock(p.mutex);
    while (p.started < Pool::kWorkers)
    {
        pthread_t thread;
        if (!morlat::StartManagedThread(&thread, "Morlat Worker", &Worker, nullptr))
            break;
        pthread_detach(thread);
        ++p.started;
    }
    if (p.started == 0)
        return false;
    morlat::GCHandleTable& handles = morlat::GlobalGCHandles();
    WorkItem item{handles.NewStrong(callback.Get(), false),
                  state.IsNull() ? 0u : handles.NewStrong(state.Get(), false)};
    p.items.push_back(item);
    p.ready.notify_one();
    return true;
}

} // namespace System::Threading
