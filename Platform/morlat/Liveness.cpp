// The object liveness walk: a conservative walk of the collector's heap from one root object or
// from the program's writable segments, used to find which assets managed code still reaches.
//
// The walk runs with the world stopped (the collector's lock held, other attached threads
// suspended), so it must not take a lock a suspended thread may hold: its own bookkeeping lives
// in memory mapped directly from the system, never malloc. The strong-handle chunks are malloc
// memory and are never walked: an object held only by a native handle is not "used by scripts".
#include <cstdint>
#include <cstring>
#include <link.h>
#include <new>
#include <sys/mman.h>

#define GC_THREADS 1
#define GC_NO_THREAD_REDIRECTS 1
#include <gc/gc.h>
#include <gc/gc_mark.h>

#include "Platform/morlat/GCHandle.h"
#include "Platform/morlat/MorlatApi.h"
#include "Platform/morlat/Object.h"

// The walk reads whole segments and blocks, padding included, on purpose.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MORLAT_NO_SANITIZE_ADDRESS __attribute__((no_sanitize("address")))
#endif
#endif
#if !defined(MORLAT_NO_SANITIZE_ADDRESS) && defined(__SANITIZE_ADDRESS__)
#define MORLAT_NO_SANITIZE_ADDRESS __attribute__((no_sanitize_address))
#endif
#ifndef MORLAT_NO_SANITIZE_ADDRESS
#define MORLAT_NO_SANITIZE_ADDRESS
#endif

namespace morlat
{
namespace
{

// A growable array of words in mapped memory.
struct WordStack
{
    uintptr_t* data = nullptr;
    size_t size = 0;
    size_t capacity = 0;

    bool Push(uintptr_t value) noexcept
    {
        if (size == capacity)
        {
            size_t newCapacity = capacity == 0 ? 4096 : capacity * 2;
            void* memory = data == nullptr ? mmap(nullptr, newCapacity * sizeof(uintptr_t),
                                                  PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)
                                           : mremap(data, capacity * sizeof(uintptr_t),
                                                    newCapacity * sizeof(uintptr_t), MREMAP_MAYMOVE);
            if (memory == MAP_FAILED)
                return false;
            data = static_cast<uintptr_t*>(memory);
            capacity = newCapacity;
        }
        data[size++] = value;
        return true;
    }
    void Release() noexcept
    {
        if (data != nullptr)
            munmap(data, capacity * sizeof(uintptr_t));
        data = nullptr;
        size = capacity = 0;
    }
};

// An open-addressing set of non-zero words in mapped memory.
struct WordSet
{
    uintptr_t* slots = nullptr;
    size_t capacity = 0; // a power of two
    size_t count = 0;

    static size_t Hash(uintptr_t v) noexcept { return static_cast<size_t>((v >> 4) * 0x9E3779B97F4A7C15ull); }

    bool Grow() noexcept
    {
        size_t newCapacity = capacity == 0 ? 8192 : capacity * 2;
        void* memory = mmap(nullptr, newCapacity * sizeof(uintptr_t), PROT_READ | PROT_WRITE,
                            MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED)
            return false;
        auto* newSlots = static_cast<uintptr_t*>(memory); // zero-filled
        for (size_t i = 0; i < capacity; ++i)
            if (slots[i] != 0)
                Place(newSlots, newCapacity, slots[i]);
        if (slots != nullptr)
            munmap(slots, capacity * sizeof(uintptr_t));
        slots = newSlots;
        capacity = newCapacity;
        return true;
    }
    static bool Place(uintptr_t* table, size_t cap, uintptr_t v) noexcept
    {
        for (size_t i = Hash(v) & (cap - 1);; i = (i + 1) & (cap - 1))
        {
            if (table[i] == v)
                return false;
            if (table[i] == 0)
            {
                table[i] = v;
                return true;
            }
        }
    }
    // True when newly inserted.
    bool Insert(uintptr_t v) noexcept
    {
        if ((count + 1) * 2 > capacity && !Grow())
            return false;
        bool added = Place(slots, capacity, v);
        count += added ? 1 : 0;
        return added;
    }
    bool Contains(uintptr_t v) const noexcept
    {
        if (capacity == 0)
            return false;
        for (size_t i = Hash(v) & (capacity - 1);; i = (i + 1) & (capacity - 1))
        {
            if (slots[i] == v)
                return true;
            if (slots[i] == 0)
                return false;
        }
    }
    void Release() noexcept
    {
        if (slots != nullptr)
            munmap(slots, capacity * sizeof(uintptr_t));
        slots = nullptr;
        capacity = count = 0;
    }
};

} // namespace

struct LivenessState
{
    Class* filter;
    uint32_t maxObjectCount;
    MorlatLivenessRegisterObjects callback;
    void* userData;
    MorlatLivenessWorldChanged onWorldStarted;
    MorlatLivenessWorldChanged onWorldStopped;
    WordSet classes; // every class record: tells managed objects from other heap blocks
    WordSet visited;
    WordStack pending;
    MorlatObject** batch;
    uint32_t batchCount;
};

namespace
{

void Flush(LivenessState& s) noexcept
{
    if (s.batchCount != 0 && s.callback != nullptr)
        s.callback(s.batch, static_cast<int>(s.batchCount), s.userData);
    s.batchCount = 0;
}

MORLAT_NO_SANITIZE_ADDRESS void Consider(LivenessState& s, uintptr_t word) noexcept
{
    if (word < 4096)
        return;
    void* base = GC_base(reinterpret_cast<void*>(word));
    if (base == nullptr)
        return;
    if (s.visited.Insert(reinterpret_cast<uintptr_t>(base)))
        s.pending.Push(reinterpret_cast<uintptr_t>(base));
}

MORLAT_NO_SANITIZE_ADDRESS void Drain(LivenessState& s) noexcept
{
    while (s.pending.size != 0)
    {
        auto* base = reinterpret_cast<uintptr_t*>(s.pending.data[--s.pending.size]);
        size_t bytes = 0;
        int kind = GC_get_kind_and_size(base, &bytes);
        size_t words = bytes / sizeof(uintptr_t);
        if (words >= 2 && s.classes.Contains(base[1]))
        {
            auto* klass = reinterpret_cast<Class*>(base[1]);
            if (s.filter == nullptr || ClassIsSubclassOf(klass, s.filter))
            {
                s.batch[s.batchCount++] = reinterpret_cast<MorlatObject*>(base);
                if (s.batchCount == s.maxObjectCount)
                    Flush(s);
            }
        }
        if (kind == 0) // pointer-free: strings, arrays of primitives
            continue;
        for (size_t i = 0; i < words; ++i)
            Consider(s, base[i]);
    }
}

MORLAT_NO_SANITIZE_ADDRESS void ScanRange(LivenessState& s, const uintptr_t* begin,
                                          const uintptr_t* end) noexcept
{
    for (const uintptr_t* p = begin; p < end; ++p)
    {
        Consider(s, *p);
        if (s.pending.size > 65536)
            Drain(s);
    }
    Drain(s);
}

int ScanSegments(dl_phdr_info* info, size_t, void* data) noexcept
{
    auto& s = *static_cast<LivenessState*>(data);
    // The collector's own bookkeeping (free lists, mark stacks) points into the heap without
    // those blocks being in use.
    const char* name = info->dlpi_name != nullptr ? info->dlpi_name : "";
    if (std::strstr(name, "libgc.so") != nullptr || std::strstr(name, "linux-vdso") != nullptr)
        return 0;
    for (int i = 0; i < info->dlpi_phnum; ++i)
    {
        const ElfW(Phdr)& ph = info->dlpi_phdr[i];
        if (ph.p_type != PT_LOAD || (ph.p_flags & PF_W) == 0)
            continue;
        uintptr_t begin = (info->dlpi_addr + ph.p_vaddr + sizeof(uintptr_t) - 1) & ~(sizeof(uintptr_t) - 1);
        uintptr_t end = (info->dlpi_addr + ph.p_vaddr + ph.p_memsz) & ~(sizeof(uintptr_t) - 1);
        ScanRange(s, reinterpret_cast<const uintptr_t*>(begin), reinterpret_cast<const uintptr_t*>(end));
    }
    return 0;
}

} // namespace
} // namespace morlat

using morlat::LivenessState;

MorlatLivenessState* morlat_liveness_calculation_begin(MorlatClass* filter, uint32_t maxObjectCount,
                                                       MorlatLivenessRegisterObjects callback, void* userData,
                                                       MorlatLivenessWorldChanged onWorldStarted,
                                                       MorlatLivenessWorldChanged onWorldStopped) noexcept
{
    if (maxObjectCount == 0)
        maxObjectCount = 1;
    auto* s = new (std::nothrow) LivenessState{};
    if (s == nullptr)
        return nullptr;
    s->batch = new (std::nothrow) MorlatObject*[maxObjectCount];
    if (s->batch == nullptr)
    {
        delete s;
        return nullptr;
    }
    s->filter = filter;
    s->maxObjectCount = maxObjectCount;
    s->callback = callback;
    s->userData = userData;
    s->onWorldStarted = onWorldStarted;
    s->onWorldStopped = onWorldStopped;
    morlat::ForEachClass([](morlat::Class* k, void* d)
                         { static_cast<LivenessState*>(d)->classes.Insert(reinterpret_cast<uintptr_t>(k)); },
                         s);
    GC_stop_world_external();
    if (s->onWorldStopped != nullptr)
        s->onWorldStopped();
    return s;
}

void morlat_liveness_calculation_from_root(MorlatObject* root, MorlatLivenessState* state) noexcept
{
    if (state == nullptr || root == nullptr)
        return;
    morlat::Consider(*state, reinterpret_cast<uintptr_t>(root));
    morlat::Drain(*state);
    morlat::Flush(*state);
}

void morlat_liveness_calculation_from_statics(MorlatLivenessState* state) noexcept
{
    if (state == nullptr)
        return;
    dl_iterate_phdr(&morlat::ScanSegments, state);
    morlat::Flush(*state);
}

void morlat_liveness_calculation_end(MorlatLivenessState* state) noexcept
{
    if (state == nullptr)
        return;
    morlat::Flush(*state);
    GC_start_world_external();
    if (state->onWorldStarted != nullptr)
        state->onWorldStarted();
    state->classes.Release();
    state->visited.Release();
    state->pending.Release();
    delete[] state->batch;
    delete state;
}
