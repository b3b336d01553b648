#pragma once
// The socket errors of System.Net.Sockets: SocketError carries the numbers the class library
// documents (they are not errno values), and SocketException reports one, with errno mapped onto
// it by SocketErrorFromErrno.
#include <cstdint>

#include "Platform/morlat/Exception.h"
#include "Platform/morlat/system/SystemLibrary.h"
#include "Platform/morlat/system/Win32Exception.h"

namespace System::Net::Sockets
{

enum class SocketError : int32_t
{
    SocketError = -1,
    Success = 0,
    OperationAborted = 995,
    Interrupted = 10004,
    AccessDenied = 10013,
    Fault = 10014,
    InvalidArgument = 10022,
    TooManyOpenSockets = 10024,
    WouldBlock = 10035,
    InProgress = 10036,
    AlreadyInProgress = 10037,
    NotSocket = 10038,
    MessageSize = 10040,
    ProtocolNotSupported = 10043,
    AddressFamilyNotSupported = 10047,
    AddressAlreadyInUse = 10048,
    AddressNotAvailable = 10049,
    NetworkDown = 10050,
    NetworkUnreachable = 10051,
    NetworkReset = 10052,
    ConnectionAborted = 10053,
    ConnectionReset = 10054,
    NoBufferSpaceAvailable = 10055,
    IsConnected = 10056,
    NotConnected = 10057,
    Shutdown = 10058,
    TimedOut = 10060,
    ConnectionRefused = 10061,
    HostDown = 10064,
    HostUnreachable = 10065,
    HostNotFound = 11001,
    TryAgain = 11002,
    NoRecovery = 11003,
    NoData = 11004,
};

} // namespace System::Net::Sockets

MORLAT_ENUM(System::Net::Sockets::SocketError, "System", "System.Net.Sockets", "SocketError");

namespace System::Net::Sockets
{

// The error's number is its native error code, and its ErrorCode too (not E_FAIL).
class SocketException : public ComponentModel::Win32Exception
{
    MORLAT_CLASS(SocketException, ComponentModel::Win32Exception, "System", "System.Net.Sockets",
                 "SocketException")
    // The message is the error's own text.
    explicit SocketException(SocketError error);

    SocketError get_SocketErrorCode() const noexcept { return static_cast<SocketError>(_nativeErrorCode); }
    int32_t get_ErrorCode() override { return _nativeErrorCode; }
};

} // namespace System::Net::Sockets

namespace morlat::system
{

System::Net::Sockets::SocketError SocketErrorFromErrno(int error) noexcept;
[[noreturn]] void RaiseSocketError(System::Net::Sockets::SocketError error);
[[noreturn]] void RaiseSocketErrno(int error);
// The IOException a stream over a socket raises, around the socket's exception.
[[noreturn]] void RaiseSocketStreamError(const char16_t* action, int error);

} // namespace morlat::system
