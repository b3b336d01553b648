#include "Runtime/core/utilities/RuntimeInitializeAndCleanup.h"

#include <cstdint>
#include <cstdlib>

namespace
{
struct Entry
{
    int32_t order;
    void* userData;
    RuntimeInitializeFunction initialize; // optional
    RuntimeCleanupFunction cleanup;       // optional
    bool done;
};

// Constant-initialised, so registrations from any unit's static constructors find it ready.
constinit Entry s_Entries[kMaxRuntimeInitializeAndCleanupEntries] = {};
constinit int s_Count = 0;

// Stable, and allocates nothing: the table is small and mostly sorted already on a second run.
void SortEntriesByOrder() noexcept
{
    for (int i = 1; i < s_Count; ++i)
    {
        const Entry entry = s_Entries[i];
        int j = i;
        for (; j > 0 && s_Entries[j - 1].order > entry.order; --j)
            s_Entries[j] = s_Entries[j - 1];
        s_Entries[j] = entry;
    }
}
} // namespace

void RegisterRuntimeInitializeAndCleanup(RuntimeInitializeFunction initialize, RuntimeCleanupFunction cleanup,
                                         int order, void* userData) noexcept
{
    if (s_Count >= kMaxRuntimeInitializeAndCleanupEntries)
        exit(-1);
    s_Entries[s_Count] = Entry{order, userData, initialize, cleanup, false};
    ++s_Count;
}

void ExecuteRuntimeInitializers() noexcept
{
    SortEntriesByOrder();
    // The count is read again after every call: an initialiser may register more entries.
    for (int i = 0; i < s_Count; ++i)
    {
        Entry& entry = s_Entries[i];
        if (entry.initialize == nullptr || entry.done)
            continue;
        entry.initialize(entry.userData);
        s_Entries[i].done = true;
    }
}

void ExecuteRuntimeCleanups() noexcept
{
    for (int i = s_Count - 1; i >= 0; --i)
    {
        if (s_Entries[i].cleanup != nullptr)
            s_Entries[i].cleanup(s_Entries[i].userData);
    }
}
