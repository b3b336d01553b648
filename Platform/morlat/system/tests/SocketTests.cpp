#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "Platform/morlat/ManagedThread.h"
#include "Platform/morlat/corlib/IOException.h"
#include "Platform/morlat/system/Dns.h"
#include "Platform/morlat/system/TcpClient.h"
#include "Platform/morlat/system/tests/SystemTestSupport.h"

using namespace systemtest;
using morlat::Array;
using morlat::Ref;
using System::Net::IPAddress;
using System::Net::Sockets::SelectMode;
using System::Net::Sockets::SocketError;
using System::Net::Sockets::SocketException;
using System::Net::Sockets::SocketFlags;
using System::Net::Sockets::TcpClient;

namespace SocketFixture
{

// Hears the end of a BeginConnect, as the game's network client does.
class ConnectListener : public System::Object
{
    MORLAT_CLASS(ConnectListener, System::Object, "SystemTests", "", "ConnectListener")
    MORLAT_MEMBERS(ConnectListener);
    ConnectListener() = default;

    void OnConnected(Ref<System::IAsyncResult> result)
    {
        onPool = morlat::CurrentManagedThread() != nullptr && !morlat::CurrentManagedThread()->isMain;
        sawState = !result.IsNull() && result->get_AsyncState().Get() == this;
        std::atomic_ref<int32_t>(calls).fetch_add(1);
    }

    int32_t calls;
    bool onPool;
    bool sawState;
};

// An operation state of someone else's making: only the client's own may end its connect.
class ForeignAsyncResult final : public System::Object, public System::IAsyncResult
{
    MORLAT_CLASS(ForeignAsyncResult, System::Object, "SystemTests", "", "ForeignAsyncResult")
    MORLAT_INTERFACES(ForeignAsyncResult, System::IAsyncResult);
    ForeignAsyncResult() = default;
    Ref<System::Object> get_AsyncState() override { return Ref<System::Object>(); }
    bool get_IsCompleted() override { return true; }
    bool get_CompletedSynchronously() override { return true; }
};

} // namespace SocketFixture

MORLAT_DESCRIBE(SocketFixture::ConnectListener, r)
{
    r.method("OnConnected", &SocketFixture::ConnectListener::OnConnected);
}

namespace
{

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
bool WaitUntil(Done done)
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

Ref<TcpClient> ConnectedClient(LoopbackPeer& peer)
{
    Ref<TcpClient> client = morlat::New<TcpClient>();
    client->Connect(S(u"127.0.0.1"), peer.Port());
    EXPECT_TRUE(peer.Accept());
    return client;
}

Ref<Array<uint8_t>> SocketBytes(const std::string& text)
{
    Ref<Array<uint8_t>> bytes = Array<uint8_t>::New(int64_t(text.size()));
    std::copy(text.begin(), text.end(), bytes->Elements());
    return bytes;
}

} // namespace

TEST(TcpConnections, BeginConnectCallsBackOnceOnThePoolAndTheStreamCarriesBothWays)
{
    LoopbackPeer peer;
    ASSERT_NE(peer.Port(), 0);
    Ref<SocketFixture::ConnectListener> listener = morlat::New<SocketFixture::ConnectListener>();
    Ref<System::AsyncCallback> callback =
        morlat::MakeDelegate<System::AsyncCallback>(listener, "OnConnected");
    Ref<TcpClient> client = morlat::New<TcpClient>();
    Ref<System::IAsyncResult> pending =
        client->BeginConnect(S(u"localhost"), peer.Port(), callback, listener);
    client->EndConnect(pending);
    ASSERT_TRUE(WaitUntil([&] { return std::atomic_ref<int32_t>(listener->calls).load() == 1; }));
    EXPECT_TRUE(listener->onPool);
    EXPECT_TRUE(listener->sawState);
    EXPECT_TRUE(pending->get_IsCompleted());
    EXPECT_TRUE(client->get_Connected());
    EXPECT_TRUE(System::IAsyncResult::StaticClass()->IsInterface());
    Ref<System::IAsyncResult> foreign = morlat::New<SocketFixture::ForeignAsyncResult>();
    EXPECT_EQ(ResultOrException(
                  [&]
                  {
                      client->EndConnect(foreign);
                      return std::string("ended");
                  }),
              "System.ArgumentException");
    EXPECT_EQ(ResultOrException(
                  [&]
                  {
                      client->EndConnect(pending);
                      return std::string("ended twice");
                  }),
              "System.InvalidOperationException");

    ASSERT_TRUE(peer.Accept());
    Ref<System::Net::Sockets::NetworkStream> stream = client->GetStream();
    stream->Write(SocketBytes("abc"), 0, 3);
    EXPECT_EQ(peer.Receive(3), "abc");
    peer.Send("12345");
    ASSERT_TRUE(WaitUntil([&] { return client->get_Available() == 5; }));
    Ref<Array<uint8_t>> buffer = Array<uint8_t>::New(8);
    int32_t got = stream->Read(buffer, 0, 8);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer->Elements()), size_t(got)), "12345");
    client->Close();
    EXPECT_FALSE(client->get_Connected());
    std::this_thread::sleep_for(std::chrono::milliseconds(20)); // a second call back would show here
    EXPECT_EQ(std::atomic_ref<int32_t>(listener->calls).load(), 1);
}

TEST(TcpConnections, PollAndPeekSeeWaitingBytesWithoutTakingThem)
{
    LoopbackPeer peer;
    Ref<TcpClient> client = ConnectedClient(peer);
    Ref<System::Net::Sockets::Socket> socket = client->get_Client();
    EXPECT_FALSE(socket->Poll(0, SelectMode::SelectRead));
    peer.Send("x");
    ASSERT_TRUE(socket->Poll(5000000, SelectMode::SelectRead));
    Ref<Array<uint8_t>> one = Array<uint8_t>::New(1);
    EXPECT_EQ(socket->Receive(one, 0, 1, SocketFlags::Peek), 1);
    EXPECT_EQ(one->Elements()[0], 'x');
    EXPECT_EQ(socket->get_Available(), 1);
    // A closed peer reads as readable with nothing to peek: how a dead connection shows.
    EXPECT_EQ(socket->Receive(one, 0, 1, SocketFlags::None), 1);
    peer.CloseAccepted();
    ASSERT_TRUE(socket->Poll(5000000, SelectMode::SelectRead));
    EXPECT_EQ(socket->Receive(one, 0, 1, SocketFlags::Peek), 0);
    socket->Disconnect(false);
    EXPECT_FALSE(socket->get_Connected());
    client->Close();
}

TEST(TcpConnections, FailuresRaiseTheirSocketErrorsAndASilentPeerTimesOut)
{
    LoopbackPeer peer;
    Ref<TcpClient> client = ConnectedClient(peer);
    client->set_ReceiveTimeout(100);
    Ref<Array<uint8_t>> buffer = Array<uint8_t>::New(4);
    auto started = std::chrono::steady_clock::now();
    SocketError inner = SocketError::Success;
    std::string raised = ResultOrException(
        [&]
        {
            try
            {
                client->GetStream()->Read(buffer, 0, 4);
            }
            catch (const morlat::Thrown<System::IO::IOException>& thrown)
            {
                Ref<System::Exception> cause = thrown.Exception()->get_InnerException();
                if (!cause.IsNull() && cause->GetClass() == SocketException::StaticClass())
                    inner = static_cast<SocketException*>(cause.Get())->get_SocketErrorCode();
                throw;
            }
            return std::string("read");
        });
    EXPECT_EQ(raised, "System.IO.IOException");
    EXPECT_EQ(inner, SocketError::TimedOut);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));

    // Writing to a peer that has gone fails with IOException, and the process lives on.
    peer.CloseAccepted();
    Ref<Array<uint8_t>> block = Array<uint8_t>::New(1024);
    std::string writeResult = ResultOrException(
        [&]
        {
            for (int i = 0; i < 10000; ++i)
            {
                client->GetStream()->Write(block, 0, block->get_Length());
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            }
            return std::string("all written");
        });
    EXPECT_EQ(writeResult, "System.IO.IOException");
    client->Close();

    // A port nobody listens on: the refusal comes out of EndConnect.
    int free = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    ASSERT_EQ(::bind(free, reinterpret_cast<sockaddr*>(&address), length), 0);
    ::getsockname(free, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(free);
    Ref<TcpClient> refused = morlat::New<TcpClient>();
    Ref<System::IAsyncResult> pending =
        refused->BeginConnect(IPAddress::get_Loopback(), ntohs(address.sin_port), nullptr, nullptr);
    SocketError refusal = SocketError::Success;
    try
    {
        refused->EndConnect(pending);
    }
    catch (const morlat::Thrown<SocketException>& thrown)
    {
        refusal = static_cast<SocketException*>(thrown.Exception().Get())->get_SocketErrorCode();
    }
    EXPECT_EQ(refusal, SocketError::ConnectionRefused);
    EXPECT_EQ(static_cast<int32_t>(refusal), 10061);
    EXPECT_FALSE(refused->get_Connected());
    refused->Close();
}

TEST(SocketErrors, AreWin32AndExternalExceptionsThatReportTheirOwnNumber)
{
    std::vector<std::string> chain;
    for (morlat::Class* k = SocketException::StaticClass(); k != System::Exception::StaticClass();
         k = k->parent)
        chain.push_back(morlat::GetClassFullName(k));
    EXPECT_EQ(chain, (std::vector<std::string>{
                         "System.Net.Sockets.SocketException", "System.ComponentModel.Win32Exception",
                         "System.Runtime.InteropServices.ExternalException", "System.SystemException"}));

    for (SocketError error :
         {SocketError::ConnectionRefused, SocketError::TimedOut, SocketError::HostNotFound})
    {
        int32_t errorCode = 0;
        int32_t nativeErrorCode = 0;
        try
        {
            morlat::system::RaiseSocketError(error);
        }
        catch (const morlat::Thrown<System::Runtime::InteropServices::ExternalException>& thrown)
        {
            auto* external =
                static_cast<System::Runtime::InteropServices::ExternalException*>(thrown.Exception().Get());
            errorCode = external->get_ErrorCode();
            nativeErrorCode =
                static_cast<System::ComponentModel::Win32Exception*>(external)->get_NativeErrorCode();
        }
        EXPECT_EQ(errorCode, static_cast<int32_t>(error));
        EXPECT_EQ(nativeErrorCode, static_cast<int32_t>(error));
    }
    // Any other outside failure keeps E_FAIL.
    EXPECT_EQ(morlat::New<System::Runtime::InteropServices::ExternalException>()->get_ErrorCode(),
              static_cast<int32_t>(0x80004005));
}

TEST(NetworkAddresses, TextBytesAndResolution)
{
    // The first octet sits in the lowest byte.
    EXPECT_EQ(Utf8(morlat::New<IPAddress>(int64_t{0x0100007F})->ToString()), "127.0.0.1");
    EXPECT_EQ(Utf8(morlat::New<IPAddress>(int64_t{0x04030201})->ToString()), "1.2.3.4");
    EXPECT_EQ(Utf8(IPAddress::Parse(S(u"::1"))->ToString()), "::1");
    EXPECT_EQ(ResultOrException([] { return Utf8(IPAddress::Parse(S(u"1.2.3"))->ToString()); }),
              "System.FormatException");
    EXPECT_EQ(ResultOrException([] { return Utf8(morlat::New<IPAddress>(int64_t{-1})->ToString()); }),
              "System.ArgumentOutOfRangeException");
    EXPECT_TRUE(IPAddress::Parse(S(u"127.0.0.1"))->Equals(IPAddress::get_Loopback()));

    auto addresses = System::Net::Dns::GetHostAddresses(S(u"127.0.0.1"));
    ASSERT_EQ(addresses->get_Length(), 1);
    EXPECT_EQ(Utf8(addresses->Elements()[0]->ToString()), "127.0.0.1");
    addresses = System::Net::Dns::GetHostAddresses(S(u"localhost"));
    ASSERT_GE(addresses->get_Length(), 1);
    std::string found;
    for (int32_t i = 0; i < addresses->get_Length(); ++i)
        found += Utf8(addresses->Elements()[i]->ToString()) + " ";
    EXPECT_TRUE(found.find("127.0.0.1") != std::string::npos || found.find("::1") != std::string::npos)
        << found;
    // A name the resolver never sees (no lookup leaves this machine).
    EXPECT_EQ(ResultOrException(
                  [] {
                      return Utf8(
                          System::Net::Dns::GetHostAddresses(S(std::u16string_view(u"a\0b", 3)))->ToString());
                  }),
              "System.Net.Sockets.SocketException");
}
