#pragma once
// An object shared between threads by reference count; the last release destroys it and returns
// its memory to the label it was allocated under.
#include <atomic>
#include <cstdint>

#include "Runtime/core/memory/MemoryMacros.h"

class ThreadSharedObject
{
public:
    ThreadSharedObject(const ThreadSharedObject&) = delete;
    ThreadSharedObject& operator=(const ThreadSharedObject&) = delete;

    void AddRef() const noexcept { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // The object must have been allocated under its label (VEMRO_NEW).
    void Release() const noexcept
    {
        if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        {
            ThreadSharedObject* self = const_cast<ThreadSharedObject*>(this);
            const MemLabelIdentifier label = m_Label;
            self->~ThreadSharedObject();
            FreeWithLabel(self, label);
        }
    }
    int32_t GetRefCount() const noexcept { return m_RefCount.load(std::memory_order_relaxed); }
    MemLabelIdentifier GetMemoryLabel() const noexcept { return m_Label; }

protected:
    explicit ThreadSharedObject(MemLabelIdentifier label) noexcept : m_Label(label) {}
    virtual ~ThreadSharedObject() noexcept = default;

private:
    mutable std::atomic<int32_t> m_RefCount{1}; // 32-bit, starts at 1: the creator's reference
    MemLabelIdentifier m_Label;
};
