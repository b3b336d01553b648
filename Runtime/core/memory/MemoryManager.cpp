#include "Runtime/core/memory/MemoryManager.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/memory/BaseAllocator.h"
#include "Runtime/core/memory/DebugAllocator.h"
#include "Runtime/core/memory/DynamicHeapAllocator.h"
#include "Runtime/core/memory/IphoneNewLabelAllocator.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/memory/StackAllocator.h"
#include "Runtime/core/memory/TLSAllocator.h"
#include "Runtime/core/memory/ThreadsafeLinearAllocator.h"
#include "Runtime/core/memory/VemroDefaultAllocator.h"
#include "Runtime/core/threads/Thread.h"
#include "Runtime/core/utilities/CommandLine.h"

namespace
{
constexpr size_t kReserveGranule = 64;

constexpr size_t ReserveBytes(size_t size)
{
    return (size + kReserveGranule - 1) & ~(kReserveGranule - 1);
}

constexpr size_t kDefaultSetBytes = 4 * ReserveBytes(sizeof(VemroDefaultAllocator)) +
                                    ReserveBytes(sizeof(ThreadsafeLinearAllocator)) +
                                    ReserveBytes(sizeof(IphoneNewLabelAllocator));
constexpr size_t kDebugSetBytes = ReserveBytes(sizeof(DebugAllocator));

// Room for the manager and the most allocators it ever creates: the six default allocators (or the
// debug allocator) and the TLS allocator.
constexpr size_t kStaticReserveSize =
    ReserveBytes(sizeof(MemoryManager)) +
    (kDefaultSetBytes > kDebugSetBytes ? kDefaultSetBytes : kDebugSetBytes) +
    ReserveBytes(sizeof(TLSAllocator));

alignas(kReserveGranule) unsigned char s_StaticReserve[kStaticReserveSize];
size_t s_StaticReserveUsed = 0; // touched by the first GetMemoryManager and the main thread's set-up

// Alignments beyond this do not fit the allocators' int alignment; such requests are refused.
constexpr size_t kMaxAlignment = size_t(1) << 30;
constexpr size_t kOverflowMargin = 65536;
constexpr size_t kReportBufferSize = 32 * 1024;

const char kOutOfMemoryHeadline[] = "Could not allocate memory: System out of memory!\n";
const char kMemoryOverview[] = "Memory overview\n\n";

// A report that runs out of memory itself must not start another one.
thread_local bool t_ReportingOutOfMemory = false;

[[noreturn]] void FatalMemoryError(const char* message, int line) noexcept
{
    LogMessage(message, 0, "", line, kError | kFatal, 0, 0, nullptr);
    abort();
}

void* ReserveAllocate(size_t size, size_t alignment) noexcept
{
    size_t start = (s_StaticReserveUsed + alignment - 1) & ~(alignment - 1);
    if (start + size > kStaticReserveSize)
        FatalMemoryError("The memory manager's static reserve is exhausted.", __LINE__);
    s_StaticReserveUsed = start + ReserveBytes(size);
    return s_StaticReserve + start;
}

template <class T, class... Args>
T* NewInReserve(Args&&... args) noexcept
{
    return new (ReserveAllocate(sizeof(T), alignof(T))) T(static_cast<Args&&>(args)...);
}

// At least 16, powers of two above 16 kept.
inline size_t EffectiveAlignment(size_t alignment) noexcept
{
    const size_t effective = ((alignment - 1) | (kDefaultMemoryAlignment - 1)) + 1;
    return effective != 0 ? effective : kDefaultMemoryAlignment; // 0 wrapped round
}

// False (with the overflow message) when the request could pass the top of the address space.
bool CheckAllocationSize(size_t size, size_t alignment, uint32_t options) noexcept
{
    if (alignment <= kMaxAlignment && size <= SIZE_MAX - alignment - kOverflowMargin)
        return true;
    const bool mayFail = (options & kAllocateOptionReturnNullIfOutOfMemory) != 0;
    LogMessage("Overflow in memory allocator.", 0, "", __LINE__,
               mayFail ? kScriptingWarning : kError | kFatal, 0, 0, nullptr);
    return false;
}

void ReportLabelWithoutAllocator(MemLabelIdentifier label) noexcept
{
    char message[96];
    snprintf(message, sizeof(message), "Memory label %d has no allocator; the request is refused.",
             int(label));
    LogMessage(message, 0, "", __LINE__, kError, 0, 0, nullptr);
}

void PrintAndLogReport(const char* text, const char* file, int line) noexcept
{
    PrintfConsole("%s", text);
    LogMessage(text, 0, file, line, kReportBug | kFatal | kError, 0, 0, nullptr);
}

const int kGfxLabels[] = {kMemDynamicGeometry, kMemVertexData,      kMemImmediateGeometry,
                          kMemGeometry,        kMemBatchedGeometry, kMemTexture};
const int kProfilerLabels[] = {kMemProfiler, kMemMemoryProfiler, kMemMemoryProfilerString};
} // namespace

static_assert(kMemCustomLabelSlots == 512, "the custom-label table has 512 slots");
static_assert(kOverflowMargin + kMaxAlignment < SIZE_MAX / 2, "the size check cannot wrap");

MemoryManager::MemoryManager() noexcept
    : m_FallbackAllocator(1024 * 1024, 0, true, "ALLOC_FALLBACK"), m_TLSAllocator(nullptr), m_Allocators(),
      m_NumAllocators(0), m_FastAllocators(), m_NextFreeCustomAllocatorIndex(0), m_AllocatorsCreated(false),
      m_IsActive(false), m_IsDebugMode(false), m_DebugAllocatorGuardMode(2)
{
    for (LabelInfo& info : m_LabelInfo)
        info = {&m_FallbackAllocator, 0};
    for (uint32_t i = 0; i < kMemCustomLabelSlots; ++i)
        m_CustomAllocators[i].store(i + 1, std::memory_order_relaxed);
}

MemoryManager::~MemoryManager() noexcept = default;

BaseAllocator* MemoryManager::GetAllocator(int index) const noexcept
{
    return index >= 0 && index < m_NumAllocators ? m_Allocators[index] : nullptr;
}

BaseAllocator* MemoryManager::GetFallbackAllocator() const noexcept
{
    return const_cast<DynamicHeapAllocator*>(&m_FallbackAllocator);
}

// The common requests take the short paths below; everything unusual (refusals, the fall-back heap,
// custom or unknown labels, debug mode, failures) is out of line so that the short paths stay short.
inline void* MemoryManager::AllocateCommon(size_t size, size_t alignment, MemLabelIdentifier label,
                                           uint32_t options, const char* file, int line) noexcept
{
    alignment = EffectiveAlignment(alignment);
    if (size == 0)
        size = 1;
    BaseAllocator* alloc = uint32_t(label) < kMemLabelCount ? m_FastAllocators[label] : nullptr;
    if (alignment > kMaxAlignment || size > SIZE_MAX - alignment - kOverflowMargin || alloc == nullptr)
        return AllocateUncommon(size, alignment, label, options, file, line);
    if (label == kMemTempAlloc)
    {
        // Null means the thread has no stack allocator (or the stack's own fall-back failed).
        if (void* p = static_cast<TLSAllocator*>(alloc)->AllocateOnThisThread(size, int(alignment)))
            return p;
        return Allocate(size, alignment, kMemTempOverflow, options, file, line);
    }
    if (void* p = alloc->Allocate(size, int(alignment)))
        return p;
    return AllocationFailed(size, alignment, label, options, file, line);
}

// Two variants with the options fixed keep every argument in a register, so the entry points pass
// straight through.
void* MemoryManager::AllocateOrReport(size_t size, size_t alignment, MemLabelIdentifier label,
                                      const char* file, int line) noexcept
{
    return AllocateCommon(size, alignment, label, kAllocateOptionNone, file, line);
}

void* MemoryManager::AllocateMayFail(size_t size, size_t alignment, MemLabelIdentifier label,
                                     const char* file, int line) noexcept
{
    return AllocateCommon(size, alignment, label, kAllocateOptionReturnNullIfOutOfMemory, file, line);
}

void* MemoryManager::Allocate(size_t size, size_t alignment, MemLabelIdentifier label, uint32_t options,
                              const char* file, int line) noexcept
{
    // No other bit has a meaning.
    if ((options & kAllocateOptionReturnNullIfOutOfMemory) != 0)
        return AllocateMayFail(size, alignment, label, file, line);
    return AllocateOrReport(size, alignment, label, file, line);
}

void* MemoryManager::AllocateUncommon(size_t size, size_t alignment, MemLabelIdentifier label,
                                      uint32_t options, const char* file, int line) noexcept
{
    if (!CheckAllocationSize(size, alignment, options))
        return nullptr;

    if (!IsActive())
        return m_FallbackAllocator.Allocate(size, int(alignment));
    if (label == kMemTempAlloc) // active, so the TLS allocator exists
    {
        if (void* p = static_cast<TLSAllocator*>(m_TLSAllocator)->AllocateOnThisThread(size, int(alignment)))
            return p;
        return Allocate(size, alignment, kMemTempOverflow, options, file, line);
    }

    BaseAllocator* alloc = GetAllocatorForLabel(label);
    if (alloc == nullptr)
    {
        ReportLabelWithoutAllocator(label);
        return nullptr;
    }
    if (void* p = alloc->Allocate(size, int(alignment)))
        return p;
    return AllocationFailed(size, alignment, label, options, file, line);
}

void* MemoryManager::AllocationFailed(size_t size, size_t alignment, MemLabelIdentifier label,
                                      uint32_t options, const char* file, int line) noexcept
{
    if ((options & kAllocateOptionReturnNullIfOutOfMemory) == 0)
        OutOfMemoryError(size, alignment, label, line, file);
    return nullptr;
}

void MemoryManager::Deallocate(void* ptr, MemLabelIdentifier label) noexcept
{
    if (ptr == nullptr)
        return;
    BaseAllocator* alloc = uint32_t(label) < kMemLabelCount ? m_FastAllocators[label] : nullptr;
    if (alloc != nullptr && label >= kMemRegularLabels)
    {
        if (!alloc->TryDeallocate(ptr))
            FreeFallback(ptr);
        return;
    }
    if (alloc != nullptr && label == kMemTempAlloc)
    {
        if (!static_cast<TLSAllocator*>(alloc)->DeallocateOnThisThread(ptr))
            Deallocate(ptr, kMemTempOverflow);
        return;
    }
    DeallocateUncommon(ptr, label);
}

void MemoryManager::DeallocateUncommon(void* ptr, MemLabelIdentifier label) noexcept
{
    if (!IsActive())
    {
        FreeFallback(ptr);
        return;
    }
    if (label == kMemTempAlloc)
    {
        if (!static_cast<TLSAllocator*>(m_TLSAllocator)->DeallocateOnThisThread(ptr))
            Deallocate(ptr, kMemTempOverflow);
        return;
    }
    if (IsTempLabel(label))
    {
        // Temporary memory always comes from its label's allocator: no owner search.
        GetAllocatorForLabel(label)->Deallocate(ptr);
        return;
    }
    BaseAllocator* alloc = GetAllocatorForLabel(label);
    if (alloc != nullptr && alloc->TryDeallocate(ptr))
        return;
    FreeFallback(ptr);
}

void MemoryManager::FreeFallback(void* ptr) noexcept
{
    if (BaseAllocator* owner = GetAllocatorContainingPtr(ptr))
        owner->Deallocate(ptr);
    else if (IsActive())
        free(ptr);
    // Not active: memory of allocators that were torn down is let go.
}

void* MemoryManager::Reallocate(void* ptr, size_t size, size_t alignment, MemLabelIdentifier label,
                                uint32_t options, const char* file, int line) noexcept
{
    if (ptr == nullptr)
        return Allocate(size, alignment, label, options, file, line);
    if (size == 0)
    {
        Deallocate(ptr, label);
        return nullptr;
    }
    alignment = EffectiveAlignment(alignment);
    if (!CheckAllocationSize(size, alignment, options))
        return nullptr;

    void* result;
    if (!IsActive())
        result = m_FallbackAllocator.Reallocate(ptr, size, int(alignment));
    else if (label == kMemTempAlloc)
    {
        if (!m_TLSAllocator->IsAvailable())
            return Reallocate(ptr, size, alignment, kMemTempOverflow, options, file, line);
        result = m_TLSAllocator->Reallocate(ptr, size, int(alignment));
    }
    else if (IsTempLabel(label))
        result = GetAllocatorForLabel(label)->Reallocate(ptr, size, int(alignment));
    else
    {
        BaseAllocator* alloc = GetAllocatorForLabel(label);
        if (alloc != nullptr && alloc->Contains(ptr))
            result = alloc->Reallocate(ptr, size, int(alignment));
        else
        {
            // The block came from elsewhere (the fall-back heap before set-up, or another label's
            // allocator): move it to this label's allocator.
            BaseAllocator* owner = GetAllocatorContainingPtr(ptr);
            if (owner == nullptr)
            {
                LogMessage("Reallocation of a pointer that no allocator owns; the request is refused.", 0, "",
                           __LINE__, kError, 0, 0, nullptr);
                return nullptr;
            }
            void* fresh = Allocate(size, alignment, label, options, file, line);
            if (fresh == nullptr)
                return nullptr; // Allocate has already reported
            const size_t oldSize = owner->GetPtrSize(ptr);
            memcpy(fresh, ptr, oldSize < size ? oldSize : size);
            FreeFallback(ptr);
            return fresh;
        }
    }

    if (result != nullptr || (options & kAllocateOptionReturnNullIfOutOfMemory) != 0)
        return result;
    OutOfMemoryError(size, alignment, label, line, file);
    return nullptr;
}

BaseAllocator* MemoryManager::GetAllocatorForLabel(MemLabelIdentifier label) noexcept
{
    if (IsCustomLabel(label))
    {
        const uintptr_t slot =
            m_CustomAllocators[label - kMemFirstCustomLabel].load(std::memory_order_acquire);
        return slot > kMemCustomLabelSlots ? reinterpret_cast<BaseAllocator*>(slot) : nullptr;
    }
    if (label < 0 || label >= kMemLabelCount)
        return nullptr;
    if (m_IsDebugMode && m_NumAllocators > 0)
        return m_Allocators[0];
    return m_LabelInfo[label].alloc;
}

MemLabelIdentifier MemoryManager::GetSharedLabel(MemLabelIdentifier label) const noexcept
{
    if (label >= 0 && label < kMemLabelCount && m_LabelInfo[label].sharedLabel != 0)
        return m_LabelInfo[label].sharedLabel;
    return label;
}

BaseAllocator* MemoryManager::GetAllocatorContainingPtr(const void* ptr) noexcept
{
    for (int i = 0; i < m_NumAllocators; ++i)
    {
        BaseAllocator* alloc = m_Allocators[i];
        if (alloc->IsAvailable() && alloc->Contains(ptr))
            return alloc;
    }
    if (m_FallbackAllocator.Contains(ptr))
        return &m_FallbackAllocator;
    {
        MutexAutoLock lock(m_CustomAllocatorMutex);
        for (const std::atomic<uintptr_t>& entry : m_CustomAllocators)
        {
            const uintptr_t slot = entry.load(std::memory_order_acquire);
            if (slot <= kMemCustomLabelSlots)
                continue;
            BaseAllocator* alloc = reinterpret_cast<BaseAllocator*>(slot);
            if (alloc->Contains(ptr))
                return alloc;
        }
    }
    if (m_TLSAllocator != nullptr && m_TLSAllocator->Contains(ptr))
        return m_TLSAllocator;
    return nullptr;
}

MemLabelIdentifier MemoryManager::AddCustomAllocator(BaseAllocator* allocator) noexcept
{
    if (allocator != nullptr)
    {
        MutexAutoLock lock(m_CustomAllocatorMutex);
        const uint32_t slot = m_NextFreeCustomAllocatorIndex;
        if (slot < kMemCustomLabelSlots)
        {
            m_NextFreeCustomAllocatorIndex =
                uint32_t(m_CustomAllocators[slot].load(std::memory_order_relaxed));
            m_CustomAllocators[slot].store(reinterpret_cast<uintptr_t>(allocator), std::memory_order_release);
            return kMemFirstCustomLabel + MemLabelIdentifier(slot);
        }
    }
    LogMessage("No custom memory label is free for the allocator.", 0, "", __LINE__, kError, 0, 0, nullptr);
    return -1;
}

void MemoryManager::RemoveCustomAllocator(MemLabelIdentifier label) noexcept
{
    if (!IsCustomLabel(label))
        return;
    MutexAutoLock lock(m_CustomAllocatorMutex);
    const uint32_t slot = uint32_t(label - kMemFirstCustomLabel);
    if (m_CustomAllocators[slot].load(std::memory_order_relaxed) <= kMemCustomLabelSlots)
        return; // already free: releasing twice must not corrupt the free chain
    m_CustomAllocators[slot].store(m_NextFreeCustomAllocatorIndex, std::memory_order_release);
    m_NextFreeCustomAllocatorIndex = slot;
}

void MemoryManager::AddAllocator(BaseAllocator* allocator) noexcept
{
    if (m_NumAllocators == kMaxAllocators)
        FatalMemoryError("The memory manager's allocator list is full.", __LINE__);
    m_Allocators[m_NumAllocators++] = allocator;
}

void MemoryManager::InitializeAllocators() noexcept
{
    if (HasCommandLineArgument("debugallocator"))
        InitializeDebugAllocator();
    if (!m_IsDebugMode)
        InitializeDefaultAllocators();

    m_TLSAllocator = NewInReserve<TLSAllocator>("ALLOC_TEMP_THREAD");
    AddAllocator(m_TLSAllocator);
    m_LabelInfo[kMemTempAlloc] = {m_TLSAllocator, kMemTempJobAlloc};

    m_AllocatorsCreated = true;
    m_IsActive.store(true, std::memory_order_release);
    // The short paths: the TLS allocator for TempAlloc, and outside debug mode every built-in label
    // from TempJobAlloc on. TempLabels (0) and debug mode take the long way.
    m_FastAllocators[kMemTempAlloc] = m_TLSAllocator;
    if (!m_IsDebugMode)
        for (int label = kMemTempJobAlloc; label < kMemLabelCount; ++label)
            m_FastAllocators[label] = m_LabelInfo[label].alloc;
}

void MemoryManager::InitializeDebugAllocator() noexcept
{
    {
        // Still on the fall-back heap here, so reading the option allocates nothing of the new set.
        const core::string value = GetCommandLineValue("debugallocator");
        const char first = value.size() > 0 ? value.c_str()[0] : '\0';
        m_DebugAllocatorGuardMode = first == '0' ? 0 : first == '1' ? 1 : 2;
    }
    BaseAllocator* debug = NewInReserve<DebugAllocator>("ALLOC_DEBUG", m_DebugAllocatorGuardMode);
    AddAllocator(debug);
    for (LabelInfo& info : m_LabelInfo)
        info.alloc = debug;
    m_IsDebugMode = true;
}

void MemoryManager::InitializeDefaultAllocators() noexcept
{
    BaseAllocator* defaultAlloc = NewInReserve<VemroDefaultAllocator>("ALLOC_DEFAULT");
    AddAllocator(defaultAlloc);
    BaseAllocator* tempJob = NewInReserve<ThreadsafeLinearAllocator>(256 * 1024, 64, "ALLOC_TEMP_JOB");
    AddAllocator(tempJob);
    BaseAllocator* newDelete = NewInReserve<IphoneNewLabelAllocator>("IOS new_delete");
    AddAllocator(newDelete);
    BaseAllocator* gameObject = NewInReserve<VemroDefaultAllocator>("ALLOC_GAMEOBJECT");
    AddAllocator(gameObject);
    BaseAllocator* gfx = NewInReserve<VemroDefaultAllocator>("ALLOC_GFX");
    AddAllocator(gfx);
    BaseAllocator* profiler = NewInReserve<VemroDefaultAllocator>("ALLOC_PROFILER");
    AddAllocator(profiler);

    for (LabelInfo& info : m_LabelInfo)
        info.alloc = defaultAlloc;
    m_LabelInfo[kMemTempJobAlloc].alloc = tempJob;
    m_LabelInfo[kMemNewDelete].alloc = newDelete;
    m_LabelInfo[kMemBaseObject].alloc = gameObject;
    for (int label : kGfxLabels)
        m_LabelInfo[label].alloc = gfx;
    for (int label : kProfilerLabels)
        m_LabelInfo[label].alloc = profiler;
}

BaseAllocator* MemoryManager::CreateStackAllocatorForThread(size_t blockSize,
                                                            MemLabelIdentifier fallbackLabel) noexcept
{
    void* memory = Allocate(sizeof(StackAllocator), kDefaultMemoryAlignment, kMemManager,
                            kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
    if (memory == nullptr)
        return nullptr;
    return new (memory) StackAllocator(blockSize, fallbackLabel, "ALLOC_TEMP_THREAD");
}

void MemoryManager::ThreadInitialize(size_t tempAllocatorSize) noexcept
{
    const bool isMainThread = Thread::CurrentThreadIsMainThread();
    if (isMainThread && !m_AllocatorsCreated)
        InitializeAllocators();
    if (m_IsDebugMode || m_TLSAllocator == nullptr || m_TLSAllocator->IsAvailable())
        return; // a second set-up of the same thread keeps its stack
    BaseAllocator* stack =
        CreateStackAllocatorForThread(tempAllocatorSize, isMainThread ? kMemTempJobAlloc : kMemTempOverflow);
    if (stack != nullptr)
        m_TLSAllocator->ThreadInitialize(stack);
}

void MemoryManager::ThreadCleanup() noexcept
{
    for (int i = 0; i < m_NumAllocators; ++i)
        m_Allocators[i]->ThreadCleanup();
    if (!Thread::CurrentThreadIsMainThread())
        return;

    // Inactive first: a request that still comes in goes to the fall-back heap, never to a TLS
    // allocator that is gone.
    for (BaseAllocator*& fast : m_FastAllocators)
        fast = nullptr;
    m_IsActive.store(false, std::memory_order_release);
    m_TLSAllocator = nullptr;
    for (int i = m_NumAllocators - 1; i >= 0; --i)
    {
        // The objects live in the static reserve: destroy them in place, their storage stays.
        m_Allocators[i]->~BaseAllocator();
        m_Allocators[i] = nullptr;
    }
    m_NumAllocators = 0;
    for (LabelInfo& info : m_LabelInfo)
        info.alloc = &m_FallbackAllocator;
}

void MemoryManager::FrameMaintenance(bool cleanup) noexcept
{
    for (int i = 0; i < m_NumAllocators; ++i)
        m_Allocators[i]->FrameMaintenance(cleanup);
}

void MemoryManager::ThreadFrameMaintenance() noexcept
{
    if (m_TLSAllocator != nullptr)
        m_TLSAllocator->FrameMaintenance(false);
}

void MemoryManager::OutOfMemoryError(size_t size, size_t alignment, MemLabelIdentifier label, int line,
                                     const char* file) noexcept
{
    if (t_ReportingOutOfMemory)
        return;
    t_ReportingOutOfMemory = true;
    if (file == nullptr)
        file = "";

    char stackBuffer[512];
    char* heapBuffer =
        static_cast<char*>(Allocate(kReportBufferSize, kDefaultMemoryAlignment, kMemTempAlloc,
                                    kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
    char* buffer = heapBuffer != nullptr ? heapBuffer : stackBuffer;
    const size_t capacity = heapBuffer != nullptr ? kReportBufferSize : sizeof(stackBuffer);

    const int written =
        snprintf(buffer, capacity,
                 "%sRequested size: %zu bytes, alignment: %zu, label: %s\nRequested at line %d of %s\n",
                 kOutOfMemoryHeadline, size, alignment, GetMemLabelName(label), line, file);
    if (written < 0 || size_t(written) >= capacity)
        PrintAndLogReport(kOutOfMemoryHeadline, file, line);
    else if (heapBuffer == nullptr)
        PrintAndLogReport(buffer, file, line);
    else
    {
        size_t length = size_t(written);
        if (capacity - length >= sizeof(kMemoryOverview))
        {
            memcpy(buffer + length, kMemoryOverview, sizeof(kMemoryOverview));
            length += sizeof(kMemoryOverview) - 1;
            for (int i = 0; i < m_NumAllocators; ++i)
            {
                const BaseAllocator* alloc = m_Allocators[i];
                char entry[256];
                const int n =
                    snprintf(entry, sizeof(entry), "[ %s ] used: %zuB | peak: %zuB | reserved: %zuB \n",
                             alloc->GetName(), alloc->GetAllocatedMemorySize(),
                             alloc->GetPeakAllocatedMemorySize(), alloc->GetReservedMemorySize());
                if (n < 0 || size_t(n) >= sizeof(entry))
                    continue;
                if (length + size_t(n) >= capacity)
                    break;
                memcpy(buffer + length, entry, size_t(n) + 1);
                length += size_t(n);
            }
        }
        PrintAndLogReport(buffer, file, line);
        Deallocate(heapBuffer, kMemTempAlloc);
    }
    t_ReportingOutOfMemory = false;
}

void* MemoryManager::LowLevelCalloc(size_t count, size_t size) noexcept
{
    if (size != 0 && count > SIZE_MAX / size)
    {
        LogMessage("Overflow in memory allocator.", 0, "", __LINE__, kError | kFatal, 0, 0, nullptr);
        return nullptr;
    }
    return calloc(count, size);
}

namespace
{
constinit std::atomic<MemoryManager*> s_Manager{nullptr};

[[gnu::noinline]] MemoryManager& CreateManager() noexcept
{
    static MemoryManager* const manager = NewInReserve<MemoryManager>();
    s_Manager.store(manager, std::memory_order_release);
    return *manager;
}

// Every entry point comes through here: one load once the manager exists. The first call of the
// process goes round by CreateManager, out of line, so that the entry points stay plain jumps.
inline MemoryManager* ExistingManager() noexcept
{
    return s_Manager.load(std::memory_order_acquire);
}

[[gnu::noinline]] void* MallocOnNewManager(size_t size, MemLabelIdentifier label, size_t alignment,
                                           uint32_t options, const char* file, int line) noexcept
{
    return CreateManager().Allocate(size, alignment, label, options, file, line);
}
} // namespace

MemoryManager& GetMemoryManager() noexcept
{
    MemoryManager* manager = ExistingManager();
    return manager != nullptr ? *manager : CreateManager();
}

void* MallocInternal(size_t size, size_t alignment, MemLabelIdentifier label, uint32_t options,
                     const char* file, int line) noexcept
{
    MemoryManager* manager = ExistingManager();
    if (manager == nullptr)
        return MallocOnNewManager(size, label, alignment, options, file, line);
    return manager->Allocate(size, alignment, label, options, file, line);
}

void* MallocWithLabel(size_t size, MemLabelIdentifier label, size_t alignment, const char* file,
                      int line) noexcept
{
    MemoryManager* manager = ExistingManager();
    if (manager == nullptr)
        return MallocOnNewManager(size, label, alignment, kAllocateOptionNone, file, line);
    return manager->AllocateOrReport(size, alignment, label, file, line);
}

void* ReallocWithLabel(void* ptr, size_t size, size_t alignment, MemLabelIdentifier label, uint32_t options,
                       const char* file, int line) noexcept
{
    return GetMemoryManager().Reallocate(ptr, size, alignment, label, options, file, line);
}

void FreeWithLabel(void* ptr, MemLabelIdentifier label) noexcept
{
    // Nothing was ever allocated before the manager exists, but a free may come first all the same.
    MemoryManager* manager = ExistingManager();
    if (manager != nullptr)
        manager->Deallocate(ptr, label);
    else
        GetMemoryManager().Deallocate(ptr, label);
}

void FreeWithLabelNoThrow(void* ptr, MemLabelIdentifier label) noexcept
{
    FreeWithLabel(ptr, label);
}
