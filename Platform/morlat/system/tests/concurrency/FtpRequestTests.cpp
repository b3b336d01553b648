#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <set>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "Platform/morlat/system/WebRequest.h"
#include "Platform/morlat/system/tests/SystemTestSupport.h"

using namespace systemtest;
using morlat::Ref;
using namespace System::Net;

namespace
{

int ListenOnLoopback(int& port)
{
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(fd, 4) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    {
        ::close(fd);
        return -1;
    }
    port = ntohs(address.sin_port);
    return fd;
}

int AcceptWithin(int listener, int milliseconds)
{
    pollfd entry{listener, POLLIN, 0};
    if (::poll(&entry, 1, milliseconds) != 1)
        return -1;
    return ::accept(listener, nullptr, nullptr);
}

// A small FTP server on 127.0.0.1: passive uploads into memory, directories as a set of paths
// (making one that exists is refused with 550), anything else 502.
class LoopbackFtpResponder
{
public:
    LoopbackFtpResponder()
    {
        listener_ = ListenOnLoopback(port_);
        thread_ = std::thread([this] { Serve(); });
    }
    ~LoopbackFtpResponder()
    {
        stop_ = true;
        thread_.join();
        ::close(listener_);
    }
    LoopbackFtpResponder(const LoopbackFtpResponder&) = delete;
    LoopbackFtpResponder& operator=(const LoopbackFtpResponder&) = delete;

    int Port() const { return port_; }
    std::string File(const std::string& path)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto found = files_.find(path);
        return found == files_.end() ? "<missing>" : found->second;
    }
    std::string Directories()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        std::string text;
        for (const std::string& d : directories_)
            text += d + " ";
        return text;
    }
    std::string Users()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return users_;
    }

private:
    static void Reply(int fd, const std::string& line)
    {
        ::send(fd, (line + "\r\n").data(), line.size() + 2, MSG_NOSIGNAL);
    }

    void Serve()
    {
        while (!stop_)
        {
            int control = AcceptWithin(listener_, 50);
            if (control >= 0)
            {
                Converse(control);
                ::close(control);
            }
        }
    }

    void Converse(int control)
    {
        Reply(control, "220 ready");
        std::string buffer, cwd = "/";
        int passive = -1;
        for (;;)
        {
            size_t end;
            while ((end = buffer.find("\r\n")) == std::string::npos)
            {
                char chunk[512];
                pollfd entry{control, POLLIN, 0};
                if (::poll(&entry, 1, 5000) != 1)
                    return;
                ssize_t got = ::recv(control, chunk, sizeof(chunk), 0);
                if (got <= 0)
                    return;
                buffer.append(chunk, size_t(got));
            }
            std::string line = buffer.substr(0, end);
            buffer.erase(0, end + 2);
            std::string verb = line.substr(0, line.find(' '));
            std::string argument = line.find(' ') == std::string::npos ? "" : line.substr(line.find(' ') + 1);
            std::string full =
                argument.empty() || argument[0] == '/' ? argument : (cwd == "/" ? "/" : cwd + "/") + argument;
            std::lock_guard<std::mutex> lock(mutex_);
            if (verb == "USER")
            {
                users_ += argument + " ";
                Reply(control, "331 password");
            }
            else if (verb == "PASS")
                Reply(control, "230 logged in");
            else if (verb == "PWD")
                Reply(control, "257 \"/\"");
            else if (verb == "CWD")
            {
                cwd = full;
                Reply(control, "250 ok");
            }
            else if (verb == "TYPE")
                Reply(control, "200 ok");
            else if (verb == "PASV")
            {
                int port = 0;
                passive = ListenOnLoopback(port);
                Reply(control, "227 Entering Passive Mode (127,0,0,1," + std::to_string(port / 256) + "," +
                                   std::to_string(port % 256) + ")");
            }
            else if (verb == "STOR" && passive >= 0)
            {
                Reply(control, "150 go ahead");
                int data = AcceptWithin(passive, 5000);
                std::string bytes;
                char chunk[4096];
                ssize_t got;
                while (data >= 0 && (got = ::recv(data, chunk, sizeof(chunk), 0)) > 0)
                    bytes.append(chunk, size_t(got));
                ::close(data);
                ::close(passive);
                passive = -1;
                files_[full] = bytes;
                Reply(control, "226 Transfer complete");
            }
            else if (verb == "MKD")
            {
                if (!directories_.insert(full).second)
                    Reply(control, "550 Directory exists");
                else
                    Reply(control, "257 \"" + full + "\" created");
            }
            else if (verb == "QUIT")
            {
                Reply(control, "221 bye");
                return;
            }
            else
                Reply(control, "502 not implemented");
        }
    }

    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::mutex mutex_;
    std::map<std::string, std::string> files_;
    std::set<std::string> directories_;
    std::string users_;
};

Ref<FtpWebRequest> FtpRequest(const LoopbackFtpResponder& server, const std::string& path,
                              const char16_t* method)
{
    Ref<WebRequest> request = WebRequest::Create(
        System::String::FromUtf8("ftp://127.0.0.1:" + std::to_string(server.Port()) + path));
    EXPECT_EQ(request->GetClass(), FtpWebRequest::StaticClass());
    request->set_Method(S(method));
    request->set_Credentials(morlat::New<NetworkCredential>(S(u"uploader"), S(u"secret")));
    request->set_Timeout(10000);
    return Ref<FtpWebRequest>(static_cast<FtpWebRequest*>(request.Get()));
}

int32_t FtpFailureCode(const std::function<void()>& run)
{
    try
    {
        run();
    }
    catch (const morlat::Thrown<WebException>& thrown)
    {
        auto* failure = static_cast<WebException*>(thrown.Exception().Get());
        Ref<WebResponse> response = failure->get_Response();
        return response.IsNull() ? -1 : static_cast<FtpWebResponse*>(response.Get())->get_StatusCode();
    }
    return 0;
}

} // namespace

TEST(FtpRequests, UploadArrivesByteForByteAndDirectoriesAreMadeInChain)
{
    LoopbackFtpResponder server;
    ASSERT_NE(server.Port(), 0);
    Ref<FtpWebRequest> upload = FtpRequest(server, "/up/data%20file.bin", u"STOR");
    Ref<System::IO::Stream> body = upload->GetRequestStream();
    Ref<morlat::Array<uint8_t>> bytes = morlat::Array<uint8_t>::New(70000);
    for (int32_t i = 0; i < bytes->get_Length(); ++i)
        bytes->Elements()[i] = static_cast<uint8_t>(i * 31 + (i >> 8));
    body->Write(bytes, 0, bytes->get_Length());
    body->Close();
    Ref<WebResponse> response = upload->GetResponse();
    EXPECT_EQ(static_cast<FtpWebResponse*>(response.Get())->get_StatusCode(), 226);
    EXPECT_EQ(Utf8(static_cast<FtpWebResponse*>(response.Get())->get_StatusDescription()),
              "226 Transfer complete");
    response->Close();
    EXPECT_EQ(server.File("/up/data file.bin"),
              std::string(reinterpret_cast<char*>(bytes->Elements()), 70000));
    EXPECT_NE(server.Users().find("uploader"), std::string::npos);

    for (const char* path : {"/base", "/base/a", "/base/a/b"})
    {
        Ref<WebResponse> made = FtpRequest(server, path, u"MKD")->GetResponse();
        EXPECT_EQ(static_cast<FtpWebResponse*>(made.Get())->get_StatusCode(), 257) << path;
    }
    EXPECT_EQ(server.Directories(), "/base /base/a /base/a/b ");
}

TEST(FtpRequests, RefusalsAndUnsupportedAddressesRaise)
{
    LoopbackFtpResponder server;
    FtpRequest(server, "/dup", u"MKD")->GetResponse();
    EXPECT_EQ(FtpFailureCode([&] { FtpRequest(server, "/dup", u"MKD")->GetResponse(); }), 550);

    // Line breaks in the path would add commands of their own to the conversation.
    EXPECT_EQ(ResultOrException(
                  [&]
                  {
                      WebRequest::Create(System::String::FromUtf8(
                          "ftp://127.0.0.1:" + std::to_string(server.Port()) + "/x%0D%0ADELE%20y"));
                      return std::string("created");
                  }),
              "System.ArgumentException");
    EXPECT_EQ(ResultOrException([] { return Utf8(WebRequest::Create(S(u"gopher://h/"))->get_Method()); }),
              "System.NotSupportedException");
    Ref<WebRequest> web = WebRequest::Create(S(u"https://example.invalid/x"));
    EXPECT_EQ(web->GetClass(), HttpWebRequest::StaticClass());
    EXPECT_EQ(ResultOrException(
                  [&]
                  {
                      web->GetResponse();
                      return std::string("sent");
                  }),
              "System.NotSupportedException");
    EXPECT_EQ(ResultOrException(
                  [&]
                  {
                      FtpRequest(server, "/x", u"DELE");
                      return std::string("set");
                  }),
              "System.ArgumentException");

    // Nobody listening: a connect failure, with no reply to carry.
    int port = 0;
    int closed = ListenOnLoopback(port);
    ::close(closed);
    Ref<WebRequest> nowhere =
        WebRequest::Create(System::String::FromUtf8("ftp://127.0.0.1:" + std::to_string(port) + "/d"));
    nowhere->set_Method(S(u"MKD"));
    EXPECT_EQ(FtpFailureCode([&] { nowhere->GetResponse(); }), -1);
}
