#pragma once
// System.Net.Sockets.Socket: a blocking TCP socket on a POSIX descriptor. Time-outs are the
// descriptor's SO_RCVTIMEO and SO_SNDTIMEO (0 waits for ever); every send passes MSG_NOSIGNAL, so
// a peer that has gone away gives an error instead of a SIGPIPE that would end the process.
// Errors raise SocketException. One thread uses a socket at a time; a connect started by
// TcpClient.BeginConnect hands it over to the pool and back.
#include <cstdint>

#include "Platform/morlat/Array.h"
#include "Platform/morlat/Enumerator.h"
#include "Platform/morlat/system/IPAddress.h"
#include "Platform/morlat/system/SocketException.h"
#include "Platform/morlat/system/SystemLibrary.h"

namespace System::Net::Sockets
{

enum class SocketType : int32_t
{
    Stream = 1,
};

enum class ProtocolType : int32_t
{
    Tcp = 6,
};

enum class SelectMode : int32_t
{
    SelectRead = 0,
    SelectWrite = 1,
    SelectError = 2,
};

enum class SocketFlags : int32_t
{
    None = 0,
    Peek = 2,
};

} // namespace System::Net::Sockets

MORLAT_ENUM(System::Net::Sockets::SocketType, "System", "System.Net.Sockets", "SocketType");
MORLAT_ENUM(System::Net::Sockets::ProtocolType, "System", "System.Net.Sockets", "ProtocolType");
MORLAT_ENUM(System::Net::Sockets::SelectMode, "System", "System.Net.Sockets", "SelectMode");
MORLAT_ENUM(System::Net::Sockets::SocketFlags, "System", "System.Net.Sockets", "SocketFlags");

namespace System::Net::Sockets
{

class Socket final : public Object, public IDisposable
{
    MORLAT_CLASS(Socket, Object, "System", "System.Net.Sockets", "Socket")
    MORLAT_INTERFACES(Socket, IDisposable);

    // Stream sockets of TCP over IPv4 or IPv6; anything else raises SocketException.
    Socket(AddressFamily addressFamily, SocketType socketType, ProtocolType protocolType);

    AddressFamily get_AddressFamily() const noexcept { return _family; }
    // Whether the last operation found the socket connected.
    bool get_Connected() const noexcept { return _connected; }
    // Bytes that a Receive would return without waiting.
    int32_t get_Available();
    // In milliseconds; 0 (or -1) is no time-out.
    int32_t get_ReceiveTimeout() const noexcept { return _receiveTimeout; }
    void set_ReceiveTimeout(int32_t value);
    int32_t get_SendTimeout() const noexcept { return _sendTimeout; }
    void set_SendTimeout(int32_t value);

    void Connect(morlat::Ref<IPAddress> address, int32_t port);
    // SelectRead: data waits, the peer closed, or an error; SelectWrite: a send would not wait;
    // SelectError: an error is pending. A negative wait waits for ever.
    bool Poll(int32_t microSeconds, SelectMode mode);
    // Up to `size` bytes; 0 when the peer closed. Peek leaves them in the socket.
    int32_t Receive(morlat::Ref<morlat::Array<uint8_t>> buffer, int32_t offset, int32_t size,
                    SocketFlags flags);
    int32_t Send(morlat::Ref<morlat::Array<uint8_t>> buffer, int32_t offset, int32_t size, SocketFlags flags);
    // Ends the connection both ways; the descriptor stays until Close. This system never reuses
    // a socket, so both values of the flag do the same.
    void Disconnect(bool reuseSocket);
    void Close();
    void Dispose() override { Close(); }
    void Finalize() override;

    // The transfers on native memory that NetworkStream and the connect use. The errno of a
    // failure comes back in `error` (and the call returns -1).
    int32_t ReceiveNative(uint8_t* out, int32_t size, int flags, int& error) noexcept;
    int32_t SendNative(const uint8_t* data, int32_t size, int& error) noexcept;
    // 0 or the errno of the connect.
    int ConnectNative(const IPAddress& address, int32_t port) noexcept;
    void SetConnected(bool connected) noexcept;
    void EnsureOpen();

    int32_t _fd; // -1 once closed
    AddressFamily _family;
    int32_t _receiveTimeout;
    int32_t _sendTimeout;
    bool _connected;
};

} // namespace System::Net::Sockets
