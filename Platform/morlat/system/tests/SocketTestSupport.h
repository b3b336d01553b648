#pragma once
// A loopback peer the socket tests drive by hand, and small helpers around it: the peer listens on
// 127.0.0.1 on a port of the system's choosing and is bounded to seconds in everything it waits for.
#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "Platform/morlat/system/TcpClient.h"
#include "Platform/morlat/system/tests/SystemTestSupport.h"

namespace systemtest
{

using morlat::Array;
using morlat::Ref;
using System::Net::Sockets::TcpClient;

// A listening socket on 127.0.0.1 that the test drives by hand.
class LoopbackPeer
{
public:
    LoopbackPeer()
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
            ::listen(listener_, 4) == 0 &&
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            port_ = ntohs(address.sin_port);
    }
    ~LoopbackPeer()
    {
        CloseAccepted();
        ::close(listener_);
    }
    LoopbackPeer(const LoopbackPeer&) = delete;
    LoopbackPeer& operator=(const LoopbackPeer&) = delete;

    int Port() const { return port_; }
    bool Accept()
    {
        timeval wait{5, 0};
        ::setsockopt(listener_, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof(wait));
        accepted_ = ::accept(listener_, nullptr, nullptr);
        return accepted_ >= 0;
    }
    void Send(const std::string& bytes)
    {
        ASSERT_EQ(::send(accepted_, bytes.data(), bytes.size(), 0), ssize_t(bytes.size()));
    }
    std::string Receive(size_t count)
    {
        std::string bytes(count, '\0');
        size_t got = 0;
        timeval wait{5, 0};
        ::setsockopt(accepted_, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof(wait));
        while (got < count)
        {
            ssize_t n = ::recv(accepted_, bytes.data() + got, count - got, 0);
            if (n <= 0)
                break;
            got += size_t(n);
        }
        bytes.resize(got);
        return bytes;
    }
    void CloseAccepted()
    {
        if (accepted_ >= 0)
            ::close(accepted_);
        accepted_ = -1;
    }

private:
    int listener_ = -1;
    int accepted_ = -1;
    int port_ = 0;
};

template <class Done>
inline bool WaitUntil(Done done)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

inline Ref<TcpClient> ConnectedClient(LoopbackPeer& peer)
{
    Ref<TcpClient> client = morlat::New<TcpClient>();
    client->Connect(S(u"127.0.0.1"), peer.Port());
    EXPECT_TRUE(peer.Accept());
    return client;
}

inline Ref<Array<uint8_t>> SocketBytes(const std::string& text)
{
    Ref<Array<uint8_t>> bytes = Array<uint8_t>::New(int64_t(text.size()));
    std::copy(text.begin(), text.end(), bytes->Elements());
    return bytes;
}

} // namespace systemtest
