#pragma once
// The class library's own exceptions. Their parameterless constructors carry the library's usual
// messages; ObjectDisposedException names the object in its message.
#include <cstdint>

#include "Platform/morlat/Exception.h"
#include "Platform/morlat/corlib/ClassLibrary.h"

namespace System
{

class FormatException : public SystemException
{
    MORLAT_CLASS(FormatException, SystemException, "mscorlib", "System", "FormatException")
    FormatException(); // "One of the identified items was in an invalid format."
    explicit FormatException(morlat::Ref<String> message) noexcept : SystemException(message) {}
    FormatException(morlat::Ref<String> message, morlat::Ref<Exception> inner) noexcept
        : SystemException(message, inner)
    {
    }
};

class ObjectDisposedException : public InvalidOperationException
{
    MORLAT_CLASS(ObjectDisposedException, InvalidOperationException, "mscorlib", "System",
                 "ObjectDisposedException")
    // "Cannot access a disposed object.", then "Object name: 'name'." on a line of its own.
    explicit ObjectDisposedException(morlat::Ref<String> objectName);
    ObjectDisposedException(morlat::Ref<String> objectName, morlat::Ref<String> message) noexcept
        : InvalidOperationException(message), _objectName(objectName)
    {
    }
    ObjectDisposedException(morlat::Ref<String> message, morlat::Ref<Exception> inner) noexcept
        : InvalidOperationException(message, inner)
    {
    }

    morlat::Ref<String> get_Message() override;
    // Empty, not null, when no object was named.
    morlat::Ref<String> get_ObjectName();

    morlat::Ref<String> _objectName;
};

} // namespace System

namespace System::Collections::Generic
{

class KeyNotFoundException : public SystemException
{
    MORLAT_CLASS(KeyNotFoundException, SystemException, "mscorlib", "System.Collections.Generic",
                 "KeyNotFoundException")
    KeyNotFoundException(); // "The given key was not present in the dictionary."
    explicit KeyNotFoundException(morlat::Ref<String> message) noexcept : SystemException(message) {}
    KeyNotFoundException(morlat::Ref<String> message, morlat::Ref<Exception> inner) noexcept
        : SystemException(message, inner)
    {
    }
};

} // namespace System::Collections::Generic

namespace System::Globalization
{

// A culture name the library does not know.
class CultureNotFoundException : public ArgumentException
{
    MORLAT_CLASS(CultureNotFoundException, ArgumentException, "mscorlib", "System.Globalization",
                 "CultureNotFoundException")
    CultureNotFoundException(morlat::Ref<String> paramName, morlat::Ref<String> message) noexcept
        : ArgumentException(message, paramName)
    {
    }
};

} // namespace System::Globalization

namespace System::Runtime::InteropServices
{

// A failure reported by something outside managed code, with that side's error code (E_FAIL
// unless one is given); derived exceptions may report their own code instead.
class ExternalException : public SystemException
{
    MORLAT_CLASS(ExternalException, SystemException, "mscorlib", "System.Runtime.InteropServices",
                 "ExternalException")
    static constexpr int32_t kDefaultErrorCode = static_cast<int32_t>(0x80004005);

    ExternalException(); // "External component has thrown an exception."
    explicit ExternalException(morlat::Ref<String> message) noexcept
        : SystemException(message), _errorCode(kDefaultErrorCode)
    {
    }
    ExternalException(morlat::Ref<String> message, int32_t errorCode) noexcept
        : SystemException(message), _errorCode(errorCode)
    {
    }

    virtual int32_t get_ErrorCode() { return _errorCode; }

    int32_t _errorCode;
};

} // namespace System::Runtime::InteropServices

namespace morlat::corlib
{

// The raises the library shares; each uses the class library's message for the case.
[[noreturn]] void RaiseFormat(); // "Input string was not in a correct format."
[[noreturn]] void RaiseFormat(const char16_t* message);
[[noreturn]] void RaiseArgumentNull(const char16_t* paramName);
[[noreturn]] void RaiseArgument(const char16_t* message, const char16_t* paramName);
[[noreturn]] void RaiseArgumentOutOfRange(const char16_t* paramName, const char16_t* message);
[[noreturn]] void RaiseOverflow(const char16_t* message);

} // namespace morlat::corlib
