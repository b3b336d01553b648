#pragma once
// The little threading managed code uses off the main thread: Interlocked, Monitor (lock,
// Wait, Pulse) and a pool of attached worker threads.
#include <atomic>
#include <cstdint>

#include "Platform/morlat/Delegate.h"

namespace System::Threading
{

MORLAT_EXCEPTION_CLASS(SynchronizationLockException, SystemException, "mscorlib", "System.Threading");

struct Interlocked
{
    static int32_t Increment(int32_t& location) noexcept { return Add(location, 1); }
    static int32_t Decrement(int32_t& location) noexcept { return Add(location, -1); }
    static int64_t Increment(int64_t& location) noexcept { return Add(location, 1); }
    static int64_t Decrement(int64_t& location) noexcept { return Add(location, -1); }
    // These return the new value, as the managed ones do; the sum wraps.
    static int32_t Add(int32_t& location, int32_t value) noexcept
    {
        return static_cast<int32_t>(
            static_cast<uint32_t>(std::atomic_ref<int32_t>(location).fetch_add(value)) +
            static_cast<uint32_t>(value));
    }
    static int64_t Add(int64_t& location, int64_t value) noexcept
    {
        return static_cast<int64_t>(
            static_cast<uint64_t>(std::atomic_ref<int64_t>(location).fetch_add(value)) +
            static_cast<uint64_t>(value));
    }
    // These return the old value.
    template <class T>
    static T Exchange(T& location, T value) noexcept
    {
        return std::atomic_ref<T>(location).exchange(value);
    }
    template <class T>
    static T CompareExchange(T& location, T value, T comparand) noexcept
    {
        std::atomic_ref<T>(location).compare_exchange_strong(comparand, value);
        return comparand;
    }
    template <class U>
    static morlat::Ref<U> Exchange(morlat::Ref<U>& location, morlat::Ref<U> value) noexcept
    {
        static_assert(sizeof(morlat::Ref<U>) == sizeof(U*));
        U** slot = reinterpret_cast<U**>(&location);
        return morlat::Ref<U>(std::atomic_ref<U*>(*slot).exchange(value.Get()));
    }
    template <class U>
    static morlat::Ref<U> CompareExchange(morlat::Ref<U>& location, morlat::Ref<U> value,
                                          morlat::Ref<U> comparand) noexcept
    {
        U** slot = reinterpret_cast<U**>(&location);
        U* expected = comparand.Get();
        std::atomic_ref<U*>(*slot).compare_exchange_strong(expected, value.Get());
        return morlat::Ref<U>(expected);
    }
};

// The lock of `lock (o)`: recursive per thread. Exit, Wait and Pulse by a thread that does not
// hold the lock raise SynchronizationLockException; a null object raises ArgumentNullException.
struct Monitor
{
    static void Enter(morlat::Ref<Object> object);
    static void Exit(morlat::Ref<Object> object);
    // Gives the lock up until pulsed, then takes it back with the same recursion.
    static void Wait(morlat::Ref<Object> object);
    static void Pulse(morlat::Ref<Object> object);
    static void PulseAll(morlat::Ref<Object> object);
};

// The callback of a pool work item: one object argument.
class WaitCallback final : public MulticastDelegate
{
    MORLAT_CLASS(WaitCallback, MulticastDelegate, "mscorlib", "System.Threading", "WaitCallback")
    WaitCallback() = default;
};

struct ThreadPool
{
    // Runs callback(state) on a worker thread attached to the runtime; an exception in it goes to
    // the unhandled-exception path. False when no worker could be started.
    static bool QueueUserWorkItem(morlat::Ref<WaitCallback> callback, morlat::Ref<Object> state);
};

} // namespace System::Threading
