#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/morlat/system/Dns.h"
#include "Platform/morlat/system/SocketException.h"
#include "Platform/morlat/system/tests/SocketTestSupport.h"

using namespace systemtest;
using morlat::Array;
using morlat::Ref;
using System::Net::IPAddress;
using System::Net::Sockets::SelectMode;
using System::Net::Sockets::SocketError;
using System::Net::Sockets::SocketException;
using System::Net::Sockets::SocketFlags;
using System::Net::Sockets::TcpClient;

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
