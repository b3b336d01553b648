#include "Platform/morlat/ManagedThread.h"

#include <cstring>
#include <new>

#define GC_THREADS 1
#define GC_NO_THREAD_REDIRECTS 1
#include <gc/gc.h>

#include "Platform/morlat/Exception.h"

namespace morlat
{
namespace
{

struct ThreadState
{
    ManagedThread record{};
    bool attached = false;
    bool ownsRegistration = false; // the main thread is registered by the collector itself

    ~ThreadState()
    {
        if (attached && ownsRegistration)
            GC_unregister_my_thread();
    }
};

thread_local ThreadState t_Thread;

struct StartBlock
{
    void (*body)(void*);
    void* userData;
    char name[16];
};

void* ManagedThreadMain(void* argument)
{
    StartBlock block = *static_cast<StartBlock*>(argument);
    delete static_cast<StartBlock*>(argument);
    if (block.name[0] != '\0')
        pthread_setname_np(pthread_self(), block.name);
    if (AttachCurrentThread() == nullptr)
        return nullptr;
    RunCatchingUnhandled([&] { block.body(block.userData); });
    DetachCurrentThread();
    return nullptr;
}

} // namespace

ManagedThread* CurrentManagedThread() noexcept
{
    return t_Thread.attached ? &t_Thread.record : nullptr;
}

ManagedThread* AttachCurrentThread() noexcept
{
    ThreadState& state = t_Thread;
    if (state.attached)
        return &state.record;
    GC_stack_base base;
    if (GC_get_stack_base(&base) != GC_SUCCESS)
        return nullptr;
    int result = GC_register_my_thread(&base);
    if (result != GC_SUCCESS && result != GC_DUPLICATE)
        return nullptr;
    state.ownsRegistration = result == GC_SUCCESS;
    state.attached = true;
    state.record.id = pthread_self();
    state.record.isMain = !state.ownsRegistration;
    return &state.record;
}

void DetachCurrentThread() noexcept
{
    ThreadState& state = t_Thread;
    if (!state.attached)
        return;
    if (state.ownsRegistration)
        GC_unregister_my_thread();
    state.attached = false;
    state.ownsRegistration = false;
}

bool StartManagedThread(pthread_t* thread, const char* name, void (*body)(void*), void* userData) noexcept
{
    auto* block = new (std::nothrow) StartBlock{body, userData, {}};
    if (block == nullptr)
        return false;
    if (name != nullptr)
        std::strncpy(block->name, name, sizeof(block->name) - 1);
    if (pthread_create(thread, nullptr, &ManagedThreadMain, block) != 0)
    {
        delete block;
        return false;
    }
    return true;
}

} // namespace morlat
