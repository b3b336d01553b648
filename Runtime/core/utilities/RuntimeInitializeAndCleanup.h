#pragma once
// The table through which engine units register an initialise and a clean-up function at program
// load. The player runs the initialisers in ascending order once the memory manager and the log
// work, and the clean-ups in reverse table order at shutdown.
//
// Registration happens during static construction; execution runs on the main thread.

typedef void (*RuntimeInitializeFunction)(void* userData);
typedef void (*RuntimeCleanupFunction)(void* userData);

enum
{
    kMaxRuntimeInitializeAndCleanupEntries = 400,
};

// Appends an entry; either function may be null. A full table ends the process with exit(-1).
void RegisterRuntimeInitializeAndCleanup(RuntimeInitializeFunction initialize, RuntimeCleanupFunction cleanup,
                                         int order, void* userData) noexcept;

// Sorts the table by ascending order and runs every initialiser not run yet. Entries registered
// meanwhile run too. Entries of equal order keep their registration order.
void ExecuteRuntimeInitializers() noexcept;
// Runs every clean-up from the last table entry to the first.
void ExecuteRuntimeCleanups() noexcept;

// The registration object engine units define as a static.
class RuntimeInitializeAndCleanup
{
public:
    RuntimeInitializeAndCleanup(RuntimeInitializeFunction initialize, RuntimeCleanupFunction cleanup,
                                int order = 0, void* userData = nullptr) noexcept
    {
        RegisterRuntimeInitializeAndCleanup(initialize, cleanup, order, userData);
    }
    RuntimeInitializeAndCleanup(const RuntimeInitializeAndCleanup&) = delete;
    RuntimeInitializeAndCleanup& operator=(const RuntimeInitializeAndCleanup&) = delete;
};
