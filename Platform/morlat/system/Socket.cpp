#include "Platform/morlat/system/Socket.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "Platform/morlat/corlib/Exceptions.h"
#include "Platform/morlat/corlib/IOException.h"
#include "Platform/morlat/corlib/Stream.h"

namespace System::Net::Sockets
{

using morlat::Array;
using morlat::Ref;

namespace
{

void SetSocketTimeoutOption(int fd, int option, int32_t milliseconds)
{
    timeval value{};
    if (milliseconds > 0)
    {
        value.tv_sec = milliseconds / 1000;
        value.tv_usec = (milliseconds % 1000) * 1000;
    }
    if (::setsockopt(fd, SOL_SOCKET, option, &value, sizeof(value)) != 0)
        morlat::system::RaiseSocketErrno(errno);
}

} // namespace

Socket::Socket(AddressFamily addressFamily, SocketType socketType, ProtocolType protocolType)
{
    _fd = -1;
    if (socketType != SocketType::Stream || protocolType != ProtocolType::Tcp)
        morlat::system::RaiseSocketError(SocketError::ProtocolNotSupported);
    int domain;
    if (addressFamily == AddressFamily::InterNetwork)
        domain = AF_INET;
    else if (addressFamily == AddressFamily::InterNetworkV6)
        domain = AF_INET6;
    else
        morlat::system::RaiseSocketError(SocketError::AddressFamilyNotSupported);
    int fd = ::socket(domain, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (fd < 0)
        morlat::system::RaiseSocketErrno(errno);
    _fd = fd;
    _family = addressFamily;
}

void Socket::EnsureOpen()
{
    if (std::atomic_ref<int32_t>(_fd).load() < 0)
        morlat::RaiseNew<ObjectDisposedException>(MORLAT_LITERAL(u"System.Net.Sockets.Socket"));
}

void Socket::SetConnected(bool connected) noexcept
{
    std::atomic_ref<bool>(_connected).store(connected);
}

int32_t Socket::get_Available()
{
    EnsureOpen();
    int count = 0;
    if (::ioctl(_fd, FIONREAD, &count) != 0)
        morlat::system::RaiseSocketErrno(errno);
    return count;
}

void Socket::set_ReceiveTimeout(int32_t value)
{
    EnsureOpen();
    if (value < -1)
        morlat::corlib::RaiseArgumentOutOfRange(
            u"value", u"The value specified for a socket time-out is out of range.");
    SetSocketTimeoutOption(_fd, SO_RCVTIMEO, value);
    _receiveTimeout = value < 0 ? 0 : value;
}

void Socket::set_SendTimeout(int32_t value)
{
    EnsureOpen();
    if (value < -1)
        morlat::corlib::RaiseArgumentOutOfRange(
            u"value", u"The value specified for a socket time-out is out of range.");
    SetSocketTimeoutOption(_fd, SO_SNDTIMEO, value);
    _sendTimeout = value < 0 ? 0 : value;
}

int Socket::ConnectNative(const IPAddress& address, int32_t port) noexcept
{
    if (port < 0 || port > 65535)
        return EINVAL;
    sockaddr_storage storage{};
    socklen_t length;
    if (address._family == AddressFamily::InterNetwork && _family == AddressFamily::InterNetwork)
    {
        auto* in = reinterpret_cast<sockaddr_in*>(&storage);
        in->sin_family = AF_INET;
        in->sin_port = htons(static_cast<uint16_t>(port));
        std::memcpy(&in->sin_addr, address._bytes, 4);
        length = sizeof(sockaddr_in);
    }
    else if (_family == AddressFamily::InterNetworkV6)
    {
        auto* in6 = reinterpret_cast<sockaddr_in6*>(&storage);
        in6->sin6_family = AF_INET6;
        in6->sin6_port = htons(static_cast<uint16_t>(port));
        if (address._family == AddressFamily::InterNetwork)
        {
            // An IPv4 address reached through an IPv6 socket, as ::ffff:a.b.c.d.
            in6->sin6_addr.s6_addr[10] = 0xFF;
            in6->sin6_addr.s6_addr[11] = 0xFF;
            std::memcpy(&in6->sin6_addr.s6_addr[12], address._bytes, 4);
        }
        else
            std::memcpy(&in6->sin6_addr, address._bytes, 16);
        length = sizeof(sockaddr_in6);
    }
    else
        return EAFNOSUPPORT;
    int fd = std::atomic_ref<int32_t>(_fd).load();
    if (fd < 0)
        return EBADF;
    int result;
    do
        result = ::connect(fd, reinterpret_cast<sockaddr*>(&storage), length);
    while (result != 0 && errno == EINTR);
    if (result != 0)
        return errno;
    int noDelay = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof(noDelay));
    SetConnected(true);
    return 0;
}

void Socket::Connect(Ref<IPAddress> address, int32_t port)
{
    if (address.IsNull())
        morlat::corlib::RaiseArgumentNull(u"address");
    if (port < 0 || port > 65535)
        morlat::corlib::RaiseArgumentOutOfRange(u"port",
                                                u"Specified argument was out of the range of valid values.");
    EnsureOpen();
    int error = ConnectNative(*address.Get(), port);
    if (error != 0)
        morlat::system::RaiseSocketErrno(error);
}

bool Socket::Poll(int32_t microSeconds, SelectMode mode)
{
    EnsureOpen();
    pollfd entry{};
    entry.fd = _fd;
    entry.events = mode == SelectMode::SelectRead    ? POLLIN
                   : mode == SelectMode::SelectWrite ? POLLOUT
                                                     : POLLPRI;
    int timeout = microSeconds < 0 ? -1 : (microSeconds + 999) / 1000;
    int ready;
    do
        ready = ::poll(&entry, 1, timeout);
    while (ready < 0 && errno == EINTR);
    if (ready < 0)
        morlat::system::RaiseSocketErrno(errno);
    if (ready == 0)
        return false;
    if (mode == SelectMode::SelectRead)
        return (entry.revents & (POLLIN | POLLHUP | POLLERR)) != 0;
    if (mode == SelectMode::SelectWrite)
        return (entry.revents & POLLOUT) != 0;
    return (entry.revents & (POLLERR | POLLPRI)) != 0;
}

int32_t Socket::ReceiveNative(uint8_t* out, int32_t size, int flags, int& error) noexcept
{
    ssize_t got;
    do
        got = ::recv(_fd, out, static_cast<size_t>(size), flags);
    while (got < 0 && errno == EINTR);
    if (got < 0)
    {
        error = errno;
        if (error != EAGAIN && error != EWOULDBLOCK)
            SetConnected(false);
        return -1;
    }
    return static_cast<int32_t>(got);
}

int32_t Socket::SendNative(const uint8_t* data, int32_t size, int& error) noexcept
{
    size_t done = 0;
    while (done < static_cast<size_t>(size))
    {
        ssize_t put = ::send(_fd, data + done, static_cast<size_t>(size) - done, MSG_NOSIGNAL);
        if (put < 0)
        {
            if (errno == EINTR)
                continue;
            error = errno;
            if (error != EAGAIN && error != EWOULDBLOCK)
                SetConnected(false);
            return -1;
        }
        done += static_cast<size_t>(put);
    }
    return size;
}

int32_t Socket::Receive(Ref<Array<uint8_t>> buffer, int32_t offset, int32_t size, SocketFlags flags)
{
    morlat::corlib::CheckStreamBufferRange(buffer, offset, size);
    EnsureOpen();
    int error = 0;
    int32_t got =
        ReceiveNative(buffer->Elements() + offset, size, flags == SocketFlags::Peek ? MSG_PEEK : 0, error);
    if (got < 0)
        morlat::system::RaiseSocketErrno(error);
    return got;
}

int32_t Socket::Send(Ref<Array<uint8_t>> buffer, int32_t offset, int32_t size, SocketFlags flags)
{
    morlat::corlib::CheckStreamBufferRange(buffer, offset, size);
    EnsureOpen();
    int error = 0;
    if (SendNative(buffer->Elements() + offset, size, error) < 0)
        morlat::system::RaiseSocketErrno(error);
    return size;
}

void Socket::Disconnect(bool reuseSocket)
{
    EnsureOpen();
    ::shutdown(_fd, SHUT_RDWR);
    SetConnected(false);
}

void Socket::Close()
{
    int fd = std::atomic_ref<int32_t>(_fd).exchange(-1);
    if (fd >= 0)
    {
        // Wakes a connect still waiting on the pool before the descriptor goes.
        ::shutdown(fd, SHUT_RDWR);
        ::close(fd);
    }
    SetConnected(false);
}

void Socket::Finalize()
{
    Close();
}

} // namespace System::Net::Sockets
