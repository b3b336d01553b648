#include "Platform/morlat/Enumerator.h"

#define GC_THREADS 1
#define GC_NO_THREAD_REDIRECTS 1
#include <gc/gc.h>

#include "Platform/morlat/String.h"

MORLAT_DESCRIBE(System::IDisposable, r)
{
    r.method("Dispose", &IDisposable::Dispose);
}

MORLAT_DESCRIBE(System::Collections::IEnumerator, r)
{
    r.method("MoveNext", &IEnumerator::MoveNext);
    r.property("Current", &IEnumerator::get_Current);
    r.method("Reset", &IEnumerator::Reset);
}

namespace morlat
{
namespace
{

using Handle = std::coroutine_handle<EnumeratorPromise>;

} // namespace

void* AllocateCoroutineFrame(size_t size)
{
    void* memory = GC_MALLOC(size);
    if (memory == nullptr)
        RaiseOutOfMemory();
    return memory;
}

Ref<System::Collections::IEnumerator> EnumeratorPromise::get_return_object()
{
    Ref<CoroutineEnumerator> e = New<CoroutineEnumerator>();
    e->frame_ = Handle::from_promise(*this).address();
    return Ref<System::Collections::IEnumerator>(static_cast<System::Collections::IEnumerator*>(e.Get()));
}

void EnumeratorPromise::unhandled_exception() noexcept
{
    try
    {
        throw;
    }
    catch (const ThrownBase& thrown)
    {
        exception = thrown.Exception().Get();
    }
    catch (...)
    {
        exception = ExceptionFromNameMessage(GetCorlib(), "System", "ExecutionEngineException",
                                             "A native exception left an enumerator");
    }
}

bool CoroutineEnumerator::MoveNext()
{
    if (frame_ == nullptr)
        return false;
    Handle h = Handle::from_address(frame_);
    if (h.done())
        return false;
    h.resume();
    EnumeratorPromise& p = h.promise();
    if (p.exception != nullptr)
    {
        Ref<System::Exception> e(p.exception);
        p.exception = nullptr;
        p.current = nullptr;
        frame_ = nullptr;
        Raise(e);
    }
    if (h.done())
    {
        p.current = nullptr;
        frame_ = nullptr;
        return false;
    }
    return true;
}

Ref<System::Object> CoroutineEnumerator::get_Current()
{
    if (frame_ == nullptr)
        return nullptr;
    return Ref<System::Object>(Handle::from_address(frame_).promise().current);
}

void CoroutineEnumerator::Reset()
{
    RaiseNew<System::NotSupportedException>(MORLAT_LITERAL(u"Specified method is not supported."));
}

void CoroutineEnumerator::Dispose()
{
    if (frame_ == nullptr)
        return;
    Handle h = Handle::from_address(frame_);
    frame_ = nullptr;
    h.destroy();
}

} // namespace morlat
