#include "Platform/morlat/Exception.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

#include "Platform/morlat/CallStack.h"
#include "Platform/morlat/GCHandle.h"
#include "Platform/morlat/RuntimeInternal.h"
#include "Platform/morlat/String.h"

namespace morlat
{
namespace
{

std::atomic<UnhandledExceptionHook> g_UnhandledHook{nullptr};
std::atomic<System::OutOfMemoryException*> g_OutOfMemory{nullptr};

template <class T>
[[noreturn]] void RaiseWithMessage(Ref<System::String> message)
{
    Class* klass = T::StaticClass();
    void* memory = AllocateObjectMemory(klass, sizeof(T));
    if (memory == nullptr)
        RaiseOutOfMemory();
    ConstructingClassScope scope(klass);
    Raise(Ref<System::Exception>(new (memory) T(message)));
}

} // namespace

ThrownBase::ThrownBase(System::Exception* exception) noexcept
    : exception_(exception), handle_(GlobalGCHandles().NewStrong(exception, false))
{
}

ThrownBase::ThrownBase(const ThrownBase& other) noexcept
    : exception_(other.exception_), handle_(GlobalGCHandles().NewStrong(other.exception_, false))
{
}

ThrownBase::~ThrownBase()
{
    if (handle_ != 0)
        GlobalGCHandles().Free(handle_);
}

void Raise(Ref<System::Exception> exception)
{
    System::Exception* e = exception.Get();
    if (e == nullptr)
        RaiseNullReference();
    // Where it was raised first: a rethrow keeps that.
    if (e->_stackTraceString.IsNull() && CallStackDepth() != 0)
        e->_stackTraceString = System::String::FromUtf8(FormatCallStack(0));
    Class* klass = e->GetClass();
    if (klass != nullptr && klass->raise != nullptr)
        klass->raise(e);
    throw Thrown<System::Exception>(e);
}

void RaiseNullReference()
{
    RaiseWithMessage<System::NullReferenceException>(
        MORLAT_LITERAL(u"Object reference not set to an instance of an object"));
}

void RaiseIndexOutOfRange()
{
    RaiseWithMessage<System::IndexOutOfRangeException>(
        MORLAT_LITERAL(u"Index was outside the bounds of the array."));
}

void RaiseInvalidCast()
{
    RaiseWithMessage<System::InvalidCastException>(MORLAT_LITERAL(u"Specified cast is not valid."));
}

void RaiseDivideByZero()
{
    RaiseWithMessage<System::DivideByZeroException>(MORLAT_LITERAL(u"Attempted to divide by zero."));
}

void RaiseOverflow()
{
    RaiseWithMessage<System::OverflowException>(
        MORLAT_LITERAL(u"Arithmetic operation resulted in an overflow."));
}

void RaiseOutOfMemory()
{
    // Made at start-up: there may be no memory left to make it now.
    System::OutOfMemoryException* e = g_OutOfMemory.load(std::memory_order_acquire);
    if (e == nullptr)
        std::abort();
    throw Thrown<System::OutOfMemoryException>(e);
}

void CreatePreallocatedExceptions() noexcept
{
    if (g_OutOfMemory.load(std::memory_order_acquire) != nullptr)
        return;
    auto* e =
        static_cast<System::OutOfMemoryException*>(NewObjectRaw(System::OutOfMemoryException::StaticClass()));
    if (e == nullptr)
        return;
    e->_message = MORLAT_LITERAL(u"Out of memory.");
    // Kept for the whole process.
    GlobalGCHandles().NewStrong(e, false);
    g_OutOfMemory.store(e, std::memory_order_release);
}

System::Exception* ExceptionFromNameMessage(const Image* image, const char* namespaze, const char* name,
                                            const char* message) noexcept
{
    Class* klass = FindClass(image, namespaze, name);
    if (klass == nullptr || (klass->flags & kClassException) == 0)
        return nullptr;
    auto* e = static_cast<System::Exception*>(NewObjectRaw(klass));
    if (e == nullptr)
        return nullptr;
    if (message != nullptr)
        e->_message = Ref<System::String>(StringFromUtf8(message, std::strlen(message)));
    return e;
}

void SetUnhandledExceptionHook(UnhandledExceptionHook hook) noexcept
{
    g_UnhandledHook.store(hook, std::memory_order_release);
}

void ReportUnhandledException(System::Exception* exception) noexcept
{
    UnhandledExceptionHook hook = g_UnhandledHook.load(std::memory_order_acquire);
    if (hook != nullptr)
    {
        try
        {
            hook(exception);
        }
        catch (...)
        {
            std::fprintf(stderr, "morlat: the unhandled-exception hook raised\n");
        }
        return;
    }
    if (exception == nullptr)
    {
        std::fprintf(stderr, "Unhandled exception: a native exception left managed code\n");
        return;
    }
    std::string message;
    if (!exception->_message.IsNull())
        message = exception->_message.Get()->ToUtf8();
    Class* klass = exception->GetClass();
    std::fprintf(stderr, "Unhandled exception: %s%s%s: %s\n", klass->namespaze,
                 klass->namespaze[0] ? "." : "", klass->name, message.c_str());
}

} // namespace morlat

namespace System
{

morlat::Ref<String> Exception::get_Message()
{
    if (!_message.IsNull())
        return _message;
    morlat::Class* klass = GetClass();
    std::string text = std::string("Exception of type '") + klass->namespaze +
                       (klass->namespaze[0] ? "." : "") + klass->name + "' was thrown.";
    return String::FromUtf8(text);
}

} // namespace System

namespace System
{
namespace
{

std::u16string ExceptionTextOf(String* text)
{
    return text != nullptr ? std::u16string(text->View()) : std::u16string();
}

std::u16string ExceptionClassNameOf(morlat::Class* klass)
{
    std::string name = morlat::GetClassFullName(klass);
    std::u16string units(name.size(), u'\0');
    units.resize(morlat::Utf8ToUtf16(name.data(), name.size(), units.data()));
    return units;
}

} // namespace

morlat::Ref<String> Exception::ToString()
{
    std::u16string text = ExceptionClassNameOf(GetClass());
    morlat::Ref<String> message = get_Message();
    if (!message.IsNull() && message->get_Length() != 0)
    {
        text += u": ";
        text += message->View();
    }
    if (!_innerException.IsNull())
    {
        text += u" ---> ";
        text += ExceptionTextOf(_innerException->ToString().Get());
        text += u"\n   --- End of inner exception stack trace ---";
    }
    if (!_stackTraceString.IsNull())
    {
        text += u'\n';
        text += _stackTraceString->View();
    }
    return String::New(text);
}

ArgumentException::ArgumentException()
    : SystemException(MORLAT_LITERAL(u"Value does not fall within the expected range."))
{
}

morlat::Ref<String> ArgumentException::get_Message()
{
    morlat::Ref<String> message = SystemException::get_Message();
    if (_paramName.IsNull() || _paramName->get_Length() == 0)
        return message;
    std::u16string text(message->View());
    text += u"\nParameter name: ";
    text += _paramName->View();
    return String::New(text);
}

ArgumentNullException::ArgumentNullException() : ArgumentException(MORLAT_LITERAL(u"Value cannot be null."))
{
}

ArgumentNullException::ArgumentNullException(morlat::Ref<String> paramName)
    : ArgumentException(MORLAT_LITERAL(u"Value cannot be null."), paramName)
{
}

ArgumentOutOfRangeException::ArgumentOutOfRangeException()
    : ArgumentException(MORLAT_LITERAL(u"Specified argument was out of the range of valid values."))
{
}

ArgumentOutOfRangeException::ArgumentOutOfRangeException(morlat::Ref<String> paramName)
    : ArgumentException(MORLAT_LITERAL(u"Specified argument was out of the range of valid values."),
                        paramName)
{
}

} // namespace System
