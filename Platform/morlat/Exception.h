#pragma once
// Managed exceptions. A managed exception is a managed object of the System.Exception hierarchy;
// in C++ it travels as Thrown<T>, whose C++ bases mirror the managed bases, so
// `catch (const Thrown<System::SystemException>&)` catches a NullReferenceException as managed
// code would. Raise() throws by the object's dynamic class, so a rethrow keeps the real type.
//
// The C++ runtime keeps thrown objects in storage the collector does not scan, so a Thrown<T>
// holds its managed exception through a strong GC handle for as long as it exists.
#include <cstdint>

#include "Platform/morlat/Ref.h"

namespace System
{
class String;

class Exception : public Object
{
    MORLAT_CLASS(Exception, Object, "mscorlib", "System", "Exception")
    static constexpr bool kMorlatExceptionClass = true;

    Exception() = default;
    explicit Exception(morlat::Ref<String> message) noexcept : _message(message) {}
    Exception(morlat::Ref<String> message, morlat::Ref<Exception> innerException) noexcept
        : _message(message), _innerException(innerException)
    {
    }

    // The message given at construction, or "Exception of type 'X' was thrown." without one.
    virtual morlat::Ref<String> get_Message();
    morlat::Ref<Exception> get_InnerException() noexcept { return _innerException; }
    // "Type: message", then " ---> " and the inner exception's text closed by
    // "   --- End of inner exception stack trace ---", then the stack trace when there is one.
    morlat::Ref<String> ToString() override;

    int32_t get_HResult() const noexcept { return _HResult; }

    morlat::Ref<String> _message;
    morlat::Ref<Exception> _innerException;
    morlat::Ref<String> _stackTraceString;
    // The code native callers see; classes with a code of their own set it in their constructors.
    int32_t _HResult = int32_t(0x80131500u);

protected:
    void set_HResult(int32_t value) noexcept { _HResult = value; }
};

} // namespace System

// Declares a managed exception class with the usual three constructors.
#define MORLAT_EXCEPTION_CLASS(Self, BaseClass, imageName, namespaceName)                                    \
    class Self : public BaseClass                                                                            \
    {                                                                                                        \
        MORLAT_CLASS(Self, BaseClass, imageName, namespaceName, #Self)                                       \
        Self() = default;                                                                                    \
        explicit Self(::morlat::Ref<::System::String> message) noexcept : BaseClass(message) {}              \
        Self(::morlat::Ref<::System::String> message, ::morlat::Ref<::System::Exception> inner) noexcept     \
            : BaseClass(message, inner)                                                                      \
        {                                                                                                    \
        }                                                                                                    \
    }

namespace System
{
MORLAT_EXCEPTION_CLASS(SystemException, Exception, "mscorlib", "System");
MORLAT_EXCEPTION_CLASS(NullReferenceException, SystemException, "mscorlib", "System");
MORLAT_EXCEPTION_CLASS(IndexOutOfRangeException, SystemException, "mscorlib", "System");
MORLAT_EXCEPTION_CLASS(InvalidCastException, SystemException, "mscorlib", "System");
MORLAT_EXCEPTION_CLASS(OutOfMemoryException, SystemException, "mscorlib", "System");
MORLAT_EXCEPTION_CLASS(ArithmeticException, SystemException, "mscorlib", "System");
MORLAT_EXCEPTION_CLASS(DivideByZeroException, ArithmeticException, "mscorlib", "System");
MORLAT_EXCEPTION_CLASS(OverflowException, ArithmeticException, "mscorlib", "System");

// Argument exceptions name the parameter at fault; the message then ends in a line
// "Parameter name: <name>".
class ArgumentException : public SystemException
{
    MORLAT_CLASS(ArgumentException, SystemException, "mscorlib", "System", "ArgumentException")
    ArgumentException(); // "Value does not fall within the expected range."
    explicit ArgumentException(morlat::Ref<String> message) noexcept : SystemException(message) {}
    ArgumentException(morlat::Ref<String> message, morlat::Ref<Exception> inner) noexcept
        : SystemException(message, inner)
    {
    }
    ArgumentException(morlat::Ref<String> message, morlat::Ref<String> paramName) noexcept
        : SystemException(message), _paramName(paramName)
    {
    }
    ArgumentException(morlat::Ref<String> message, morlat::Ref<String> paramName,
                      morlat::Ref<Exception> inner) noexcept
        : SystemException(message, inner), _paramName(paramName)
    {
    }

    morlat::Ref<String> get_Message() override;
    virtual morlat::Ref<String> get_ParamName() { return _paramName; }

    morlat::Ref<String> _paramName;
};

class ArgumentNullException : public ArgumentException
{
    MORLAT_CLASS(ArgumentNullException, ArgumentException, "mscorlib", "System", "ArgumentNullException")
    ArgumentNullException(); // "Value cannot be null."
    // The parameter that was null, with the usual message.
    explicit ArgumentNullException(morlat::Ref<String> paramName);
    ArgumentNullException(morlat::Ref<String> paramName, morlat::Ref<String> message) noexcept
        : ArgumentException(message, paramName)
    {
    }
    ArgumentNullException(morlat::Ref<String> message, morlat::Ref<Exception> inner) noexcept
        : ArgumentException(message, inner)
    {
    }
};

class ArgumentOutOfRangeException : public ArgumentException
{
    MORLAT_CLASS(ArgumentOutOfRangeException, ArgumentException, "mscorlib", "System",
                 "ArgumentOutOfRangeException")
    ArgumentOutOfRangeException(); // "Specified argument was out of the range of valid values."
    explicit ArgumentOutOfRangeException(morlat::Ref<String> paramName);
    ArgumentOutOfRangeException(morlat::Ref<String> paramName, morlat::Ref<String> message) noexcept
        : ArgumentException(message, paramName)
    {
    }
    ArgumentOutOfRangeException(morlat::Ref<String> message, morlat::Ref<Exception> inner) noexcept
        : ArgumentException(message, inner)
    {
    }
};
MORLAT_EXCEPTION_CLASS(InvalidOperationException, SystemException, "mscorlib", "System");
MORLAT_EXCEPTION_CLASS(NotSupportedException, SystemException, "mscorlib", "System");
MORLAT_EXCEPTION_CLASS(NotImplementedException, SystemException, "mscorlib", "System");
MORLAT_EXCEPTION_CLASS(ArrayTypeMismatchException, SystemException, "mscorlib", "System");
MORLAT_EXCEPTION_CLASS(MemberAccessException, SystemException, "mscorlib", "System");
MORLAT_EXCEPTION_CLASS(MissingMemberException, MemberAccessException, "mscorlib", "System");
MORLAT_EXCEPTION_CLASS(MissingMethodException, MissingMemberException, "mscorlib", "System");
MORLAT_EXCEPTION_CLASS(ExecutionEngineException, SystemException, "mscorlib", "System");
} // namespace System

namespace morlat
{

class ThrownBase
{
public:
    explicit ThrownBase(System::Exception* exception) noexcept;
    ThrownBase(const ThrownBase& other) noexcept;
    ThrownBase& operator=(const ThrownBase&) = delete;
    ~ThrownBase();

    Ref<System::Exception> Exception() const noexcept { return Ref<System::Exception>(exception_); }

private:
    System::Exception* exception_;
    uint32_t handle_; // strong GC handle: the throw storage is not scanned
};

template <class T>
class Thrown : public Thrown<typename T::Base>
{
public:
    explicit Thrown(T* exception) noexcept : Thrown<typename T::Base>(exception) {}
    Ref<T> Get() const noexcept { return Ref<T>(static_cast<T*>(this->Exception().Get())); }
};

template <>
class Thrown<System::Exception> : public ThrownBase
{
public:
    explicit Thrown(System::Exception* exception) noexcept : ThrownBase(exception) {}
    Ref<System::Exception> Get() const noexcept { return Exception(); }
};

template <class T>
void RaiseThunk(System::Object* object)
{
    throw Thrown<T>(static_cast<T*>(object));
}

// Throws the exception as its dynamic class. Null raises NullReferenceException, as `throw null`
// does in managed code.
[[noreturn]] void Raise(Ref<System::Exception> exception);

// Makes and raises a new exception of class T.
template <class T, class... Args>
[[noreturn]] void RaiseNew(Args&&... args)
{
    Raise(New<T>(std::forward<Args>(args)...));
}

// The runtime's own raises, with the usual messages of the class library.
[[noreturn]] void RaiseIndexOutOfRange();
[[noreturn]] void RaiseInvalidCast();
[[noreturn]] void RaiseDivideByZero();
[[noreturn]] void RaiseOverflow();

// The exception of class (image, namespace, name) with a UTF-8 message, made without running
// its managed constructor; null when no such exception class exists.
System::Exception* ExceptionFromNameMessage(const Image* image, const char* namespaze, const char* name,
                                            const char* message) noexcept;

// The path every exception that would otherwise leave the runtime takes: finalizers, background
// threads and the invoke boundary hand it here. The default hook writes the class and message
// to stderr; nothing on this path ends the process.
typedef void (*UnhandledExceptionHook)(System::Exception* exception);
void SetUnhandledExceptionHook(UnhandledExceptionHook hook) noexcept;
// A null exception reports a C++ exception that was not a managed one.
void ReportUnhandledException(System::Exception* exception) noexcept;

// Runs `body` with every escaping exception handed to the unhandled-exception path.
template <class F>
void RunCatchingUnhandled(F&& body) noexcept
{
    try
    {
        body();
    }
    catch (const ThrownBase& thrown)
    {
        ReportUnhandledException(thrown.Exception().Get());
    }
    catch (...)
    {
        ReportUnhandledException(nullptr);
    }
}

} // namespace morlat

// Class metadata builds on exceptions; classes need it wherever they are defined.
#include "Platform/morlat/Metadata.h"
