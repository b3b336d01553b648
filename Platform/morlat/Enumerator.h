#pragma once
// Enumerator functions: C++20 coroutines returning Ref<IEnumerator>.
//   Ref<System::Collections::IEnumerator> Countdown(int32_t from)
//   {
//       for (int32_t i = from; i > 0; --i)
//           co_yield i;               // boxed
//       co_yield New<WaitForSeconds>(1.0f);
//   }
// The frame lives on the collector's heap and is scanned, so references held across a yield stay
// alive; like fields, such locals hold no malloc-backed state (their destructors may never run).
// Nothing runs before the first MoveNext; an exception in the body comes out of MoveNext and
// ends the enumerator; Reset raises NotSupportedException; Dispose ends a suspended frame.
#include <coroutine>
#include <cstddef>
#include <type_traits>

#include "Platform/morlat/Metadata.h"

namespace System
{

class IDisposable
{
    MORLAT_INTERFACE(IDisposable, "mscorlib", "System", "IDisposable")
    MORLAT_MEMBERS(IDisposable);
    virtual void Dispose() = 0;

protected:
    ~IDisposable() = default;
};

} // namespace System

namespace System::Collections
{

class IEnumerator
{
    MORLAT_INTERFACE(IEnumerator, "mscorlib", "System.Collections", "IEnumerator")
    MORLAT_MEMBERS(IEnumerator);
    virtual bool MoveNext() = 0;
    virtual morlat::Ref<Object> get_Current() = 0;
    virtual void Reset() = 0;

protected:
    ~IEnumerator() = default;
};

} // namespace System::Collections

namespace morlat
{

struct EnumeratorPromise;

// The managed object behind an enumerator function's result.
class CoroutineEnumerator final : public System::Object,
                                  public System::Collections::IEnumerator,
                                  public System::IDisposable
{
    MORLAT_CLASS(CoroutineEnumerator, System::Object, "mscorlib", "System.Runtime.CompilerServices",
                 "CoroutineEnumerator")
    MORLAT_INTERFACES(CoroutineEnumerator, System::Collections::IEnumerator, System::IDisposable);
    CoroutineEnumerator() = default;

    bool MoveNext() override;
    Ref<System::Object> get_Current() override;
    void Reset() override;
    void Dispose() override;

    void* frame_; // the coroutine frame; null once finished or disposed
};

// Coroutine frames: scanned collector memory (raises OutOfMemoryException when exhausted).
void* AllocateCoroutineFrame(size_t size);

struct EnumeratorPromise
{
    System::Object* current = nullptr;
    System::Exception* exception = nullptr;

    static void* operator new(size_t size) { return AllocateCoroutineFrame(size); }
    // The collector reclaims frames; a disposed frame is simply no longer referenced.
    static void operator delete(void*) noexcept {}

    Ref<System::Collections::IEnumerator> get_return_object();
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept;

    std::suspend_always yield_value(std::nullptr_t) noexcept
    {
        current = nullptr;
        return {};
    }
    template <class U>
    std::suspend_always yield_value(Ref<U> value) noexcept
    {
        current = ObjectOfInterface(value.Get());
        return {};
    }
    template <class V>
    requires(!detail::IsRef<std::remove_cvref_t<V>>::value &&
             !std::is_same_v<std::remove_cvref_t<V>, std::nullptr_t>) std::suspend_always
        yield_value(const V& value)
    {
        current = BoxValue<std::remove_cvref_t<V>>(value).Get();
        return {};
    }
};

} // namespace morlat

template <class... Args>
struct std::coroutine_traits<morlat::Ref<System::Collections::IEnumerator>, Args...>
{
    using promise_type = morlat::EnumeratorPromise;
};
