#include "Platform/morlat/system/SocketException.h"

#include <cerrno>
#include <string>

#include "Platform/morlat/String.h"
#include "Platform/morlat/corlib/IOException.h"

namespace
{

using System::Net::Sockets::SocketError;

const char16_t* SocketErrorText(SocketError error)
{
    switch (error)
    {
    case SocketError::Success:
        return u"The operation completed successfully.";
    case SocketError::TimedOut:
        return u"Connection timed out";
    case SocketError::ConnectionRefused:
        return u"Connection refused";
    case SocketError::ConnectionReset:
        return u"Connection reset by peer";
    case SocketError::Shutdown:
        return u"The socket has been shut down";
    case SocketError::NotConnected:
        return u"The socket is not connected";
    case SocketError::HostNotFound:
        return u"No such host is known";
    case SocketError::NetworkUnreachable:
        return u"Network is unreachable";
    case SocketError::HostUnreachable:
        return u"No route to host";
    case SocketError::InvalidArgument:
        return u"Invalid arguments";
    case SocketError::AddressFamilyNotSupported:
        return u"Address family not supported by protocol";
    default:
        return u"An unknown socket error occurred";
    }
}

} // namespace

namespace System::Net::Sockets
{

SocketException::SocketException(SocketError error)
    : Win32Exception(static_cast<int32_t>(error), String::New(std::u16string_view(SocketErrorText(error))))
{
}

} // namespace System::Net::Sockets

namespace morlat::system
{

SocketError SocketErrorFromErrno(int error) noexcept
{
    switch (error)
    {
    case 0:
        return SocketError::Success;
    case EINTR:
        return SocketError::Interrupted;
    case EACCES:
    case EPERM:
        return SocketError::AccessDenied;
    case EFAULT:
        return SocketError::Fault;
    case EINVAL:
        return SocketError::InvalidArgument;
    case EMFILE:
    case ENFILE:
        return SocketError::TooManyOpenSockets;
    case EAGAIN:
        // A blocking socket reports an expired SO_RCVTIMEO or SO_SNDTIMEO this way.
        return SocketError::TimedOut;
    case EINPROGRESS:
        return SocketError::InProgress;
    case EALREADY:
        return SocketError::AlreadyInProgress;
    case ENOTSOCK:
    case EBADF:
        return SocketError::NotSocket;
    case EMSGSIZE:
        return SocketError::MessageSize;
    case EPROTONOSUPPORT:
        return SocketError::ProtocolNotSupported;
    case EAFNOSUPPORT:
        return SocketError::AddressFamilyNotSupported;
    case EADDRINUSE:
        return SocketError::AddressAlreadyInUse;
    case EADDRNOTAVAIL:
        return SocketError::AddressNotAvailable;
    case ENETDOWN:
        return SocketError::NetworkDown;
    case ENETUNREACH:
        return SocketError::NetworkUnreachable;
    case ENETRESET:
        return SocketError::NetworkReset;
    case ECONNABORTED:
        return SocketError::ConnectionAborted;
    case ECONNRESET:
    case EPIPE:
        return SocketError::ConnectionReset;
    case ENOBUFS:
        return SocketError::NoBufferSpaceAvailable;
    case EISCONN:
        return SocketError::IsConnected;
    case ENOTCONN:
        return SocketError::NotConnected;
    case ESHUTDOWN:
        return SocketError::Shutdown;
    case ETIMEDOUT:
        return SocketError::TimedOut;
    case ECONNREFUSED:
        return SocketError::ConnectionRefused;
    case EHOSTDOWN:
        return SocketError::HostDown;
    case EHOSTUNREACH:
        return SocketError::HostUnreachable;
    default:
        return SocketError::SocketError;
    }
}

void RaiseSocketError(SocketError error)
{
    RaiseNew<System::Net::Sockets::SocketException>(error);
}

void RaiseSocketErrno(int error)
{
    RaiseSocketError(SocketErrorFromErrno(error));
}

void RaiseSocketStreamError(const char16_t* action, int error)
{
    Ref<System::Net::Sockets::SocketException> inner =
        New<System::Net::Sockets::SocketException>(SocketErrorFromErrno(error));
    std::u16string text(action);
    text += inner->get_Message()->View();
    text += u".";
    RaiseNew<System::IO::IOException>(System::String::New(text), inner);
}

} // namespace morlat::system
