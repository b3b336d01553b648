#include "Platform/morlat/corlib/IOException.h"

#include "Platform/morlat/String.h"
#include "Platform/morlat/corlib/Exceptions.h"

namespace System::IO
{

IOException::IOException() : SystemException(MORLAT_LITERAL(u"I/O error occurred.")) {}

EndOfStreamException::EndOfStreamException()
    : IOException(MORLAT_LITERAL(u"Attempted to read past the end of the stream."))
{
}

} // namespace System::IO

namespace morlat::corlib
{

namespace
{

Ref<System::String> IOMessageText(const char16_t* text)
{
    return System::String::New(std::u16string_view(text));
}

} // namespace

void RaiseIO(const char16_t* message)
{
    RaiseNew<System::IO::IOException>(IOMessageText(message));
}

void RaiseEndOfStream()
{
    RaiseNew<System::IO::EndOfStreamException>(
        MORLAT_LITERAL(u"Unable to read beyond the end of the stream."));
}

void RaiseObjectDisposed(const char16_t* message)
{
    RaiseNew<System::ObjectDisposedException>(Ref<System::String>(), IOMessageText(message));
}

void RaiseNotSupported(const char16_t* message)
{
    RaiseNew<System::NotSupportedException>(IOMessageText(message));
}

} // namespace morlat::corlib
