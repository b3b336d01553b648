#include "Runtime/core/memory/TLSAllocator.h"

#include <atomic>

#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/memory/MemLabels.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/memory/StackAllocator.h"

thread_local constinit StackAllocator* t_ThreadStackAllocator = nullptr;

namespace
{
std::atomic<int> s_NumberOfInstances{0};
} // namespace

TLSAllocator::TLSAllocator(const char* name) noexcept
    : BaseAllocator(name, CounterKind::kOwnerThread), m_ThreadStacks()
{
    if (s_NumberOfInstances.fetch_add(1) != 0)
        LogMessage("Only one instance of the TLS allocator is allowed because of TLS implementation", 0, "",
                   __LINE__, kError, 0, 0, nullptr);
}

TLSAllocator::~TLSAllocator() noexcept
{
    s_NumberOfInstances.fetch_sub(1);
}

void* TLSAllocator::Allocate(size_t size, int align) noexcept
{
    StackAllocator* stack = t_ThreadStackAllocator;
    return stack != nullptr ? stack->Allocate(size, align) : nullptr;
}

void* TLSAllocator::Reallocate(void* p, size_t size, int align) noexcept
{
    StackAllocator* stack = t_ThreadStackAllocator;
    return stack != nullptr ? stack->Reallocate(p, size, align) : nullptr;
}

void TLSAllocator::Deallocate(void* p) noexcept
{
    if (StackAllocator* stack = t_ThreadStackAllocator)
        stack->Deallocate(p);
}

bool TLSAllocator::TryDeallocate(void* p) noexcept
{
    StackAllocator* stack = t_ThreadStackAllocator;
    if (stack == nullptr)
        return false;
    stack->TryDeallocate(p);
    return true;
}

bool TLSAllocator::Contains(const void* p) noexcept
{
    StackAllocator* stack = t_ThreadStackAllocator;
    return stack != nullptr && stack->Contains(p);
}

size_t TLSAllocator::GetPtrSize(const void* p) noexcept
{
    StackAllocator* stack = t_ThreadStackAllocator;
    return stack != nullptr ? stack->GetPtrSize(p) : 0;
}

bool TLSAllocator::IsAvailable() noexcept
{
    return t_ThreadStackAllocator != nullptr;
}

bool TLSAllocator::CheckIntegrity() noexcept
{
    return true;
}

template <class F>
size_t TLSAllocator::SumOverStacks(F f) const noexcept
{
    MutexAutoLock lock(m_StacksMutex);
    size_t sum = 0;
    for (const StackAllocator* stack : m_ThreadStacks)
        if (stack != nullptr)
            sum += f(stack);
    return sum;
}

size_t TLSAllocator::GetAllocatedMemorySize() const noexcept
{
    return SumOverStacks([](const StackAllocator* s) { return s->BaseAllocator::GetAllocatedMemorySize(); });
}

size_t TLSAllocator::GetReservedMemorySize() const noexcept
{
    return SumOverStacks([](const StackAllocator* s) { return s->BaseAllocator::GetReservedMemorySize(); });
}

size_t TLSAllocator::GetBookKeepingMemorySize() const noexcept
{
    return SumOverStacks([](const StackAllocator* s)
                         { return s->BaseAllocator::GetBookKeepingMemorySize(); });
}

void TLSAllocator::ThreadInitialize(BaseAllocator* stackAllocator) noexcept
{
    auto* stack = static_cast<StackAllocator*>(stackAllocator);
    t_ThreadStackAllocator = stack;
    MutexAutoLock lock(m_StacksMutex);
    for (StackAllocator*& slot : m_ThreadStacks)
    {
        if (slot == nullptr)
        {
            slot = stack;
            break;
        }
    }
}

void TLSAllocator::ThreadCleanup() noexcept
{
    StackAllocator* stack = t_ThreadStackAllocator;
    if (stack == nullptr)
        return;
    t_ThreadStackAllocator = nullptr;
    {
        MutexAutoLock lock(m_StacksMutex);
        for (StackAllocator*& slot : m_ThreadStacks)
            if (slot == stack)
                slot = nullptr;
    }
    DeleteWithLabel(stack, kMemManager);
}

void TLSAllocator::FrameMaintenance(bool cleanup) noexcept
{
    if (StackAllocator* stack = t_ThreadStackAllocator)
        stack->FrameMaintenance(cleanup);
}
