// Connects begun on the runtime's worker pool and what they leave behind: the callback's thread,
// the stream afterwards, and failures that surface on the caller's thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "Platform/morlat/ManagedThread.h"
#include "Platform/morlat/corlib/IOException.h"
#include "Platform/morlat/system/tests/SocketTestSupport.h"

using namespace systemtest;
using morlat::Array;
using morlat::Ref;
using System::Net::IPAddress;
using System::Net::Sockets::SocketError;
using System::Net::Sockets::SocketException;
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
