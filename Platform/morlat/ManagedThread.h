#pragma once
// Threads and the runtime. Only attached threads allocate or hold managed references: the
// collector scans and stops exactly the attached threads. The main thread is attached by
// morlat_init; other threads attach themselves, or are started through StartManagedThread.
#include <pthread.h>

namespace morlat
{

// A thread's record while it is attached.
struct ManagedThread
{
    pthread_t id;
    bool isMain;
};

// The calling thread's record; null when it is not attached.
ManagedThread* CurrentManagedThread() noexcept;
// Attaches the calling thread (again attaching is harmless); null when the collector refuses.
ManagedThread* AttachCurrentThread() noexcept;
// Detaches the calling thread. A thread that exits attached is detached on its way out.
void DetachCurrentThread() noexcept;

// Starts a thread of the given name that is attached for the whole of `body`; an exception that
// escapes the body goes to the unhandled-exception path instead of ending the process. The
// thread is joinable. False when no thread could be started.
bool StartManagedThread(pthread_t* thread, const char* name, void (*body)(void* userData),
                        void* userData) noexcept;

} // namespace morlat
