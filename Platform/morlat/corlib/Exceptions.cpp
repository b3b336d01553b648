#include "Platform/morlat/corlib/Exceptions.h"

#include <string>

#include "Platform/morlat/String.h"

namespace System
{

FormatException::FormatException()
    : SystemException(MORLAT_LITERAL(u"One of the identified items was in an invalid format."))
{
}

Runtime::InteropServices::ExternalException::ExternalException()
    : SystemException(MORLAT_LITERAL(u"External component has thrown an exception.")),
      _errorCode(kDefaultErrorCode)
{
}

ObjectDisposedException::ObjectDisposedException(morlat::Ref<String> objectName)
    : InvalidOperationException(MORLAT_LITERAL(u"Cannot access a disposed object.")), _objectName(objectName)
{
}

morlat::Ref<String> ObjectDisposedException::get_ObjectName()
{
    return _objectName.IsNull() ? String::Empty() : _objectName;
}

morlat::Ref<String> ObjectDisposedException::get_Message()
{
    morlat::Ref<String> message = InvalidOperationException::get_Message();
    if (_objectName.IsNull() || _objectName->get_Length() == 0)
        return message;
    std::u16string text(message->View());
    text += u"\nObject name: '";
    text += _objectName->View();
    text += u"'.";
    return String::New(text);
}

} // namespace System

namespace System::Collections::Generic
{

KeyNotFoundException::KeyNotFoundException()
    : SystemException(MORLAT_LITERAL(u"The given key was not present in the dictionary."))
{
}

} // namespace System::Collections::Generic

namespace morlat::corlib
{
namespace
{

Ref<System::String> ExceptionText(const char16_t* text)
{
    return text != nullptr ? System::String::New(std::u16string_view(text)) : Ref<System::String>();
}

} // namespace

void RaiseFormat()
{
    RaiseNew<System::FormatException>(MORLAT_LITERAL(u"Input string was not in a correct format."));
}

void RaiseFormat(const char16_t* message)
{
    RaiseNew<System::FormatException>(ExceptionText(message));
}

void RaiseArgumentNull(const char16_t* paramName)
{
    RaiseNew<System::ArgumentNullException>(ExceptionText(paramName));
}

void RaiseArgument(const char16_t* message, const char16_t* paramName)
{
    RaiseNew<System::ArgumentException>(ExceptionText(message), ExceptionText(paramName));
}

void RaiseArgumentOutOfRange(const char16_t* paramName, const char16_t* message)
{
    if (message == nullptr)
        RaiseNew<System::ArgumentOutOfRangeException>(ExceptionText(paramName));
    RaiseNew<System::ArgumentOutOfRangeException>(ExceptionText(paramName), ExceptionText(message));
}

void RaiseOverflow(const char16_t* message)
{
    RaiseNew<System::OverflowException>(ExceptionText(message));
}

} // namespace morlat::corlib
