#pragma once
// A small HTTP/1.1 server for tests of the web transport and of whatever sends requests through it.
// It listens on 127.0.0.1 on an ephemeral port and answers each request from a table of routes:
// plain responses, redirects (with or without "Location", and chains of them), paths behind basic or
// digest authentication (digest with MD5 from OpenSSL's libcrypto and quality of protection "auth"),
// bodies sent in slow pieces or chunked, a connection dropped in the middle of the
// body, and a request it never answers. Every request it reads is logged with its headers and body.
//
// Bounded: at most `maxConnections` connections over its life, requests of at most 64 KB of headers
// and 4 MB of body, and every wait ends when the server is destroyed (or after 30 seconds for a
// silent route). Routes are set before the requests that use them; the log may be read any time.
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <poll.h>
#include <string>
#include <strings.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace vemro_test
{

struct HttpTestRequest
{
    std::string method;
    std::string target; // path and query, as sent
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    const std::string* Header(const std::string& name) const
    {
        for (const auto& [key, value] : headers)
        {
            if (strcasecmp(key.c_str(), name.c_str()) == 0)
                return &value;
        }
        return nullptr;
    }
};

struct HttpTestResponse
{
    int status = 200;
    std::string reason = "OK";
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    bool chunked = false;             // "Transfer-Encoding: chunked" instead of "Content-Length"
    bool omitContentLength = false;   // neither: the body ends when the connection closes
    size_t pieceSize = 0;             // 0: the body in one write; else pieces of this size
    int pieceDelayMilliseconds = 0;   // the pause before each piece after the first
    size_t dropAfterBytes = SIZE_MAX; // close the connection once this much of the body went out
    bool neverAnswer = false;         // read the request, then stay silent
};

class HttpTestServer
{
public:
    explicit HttpTestServer(int maxConnections = 64) : m_MaxConnections(maxConnections)
    {
        if (pipe(m_StopPipe) != 0)
            return;
        m_Listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        socklen_t length = sizeof(address);
        if (m_Listener < 0 || bind(m_Listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
            listen(m_Listener, 16) != 0 ||
            getsockname(m_Listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        m_Port = ntohs(address.sin_port);
        m_AcceptThread = std::thread([this] { AcceptLoop(); });
    }

    ~HttpTestServer()
    {
        if (m_StopPipe[1] >= 0)
            (void)!write(m_StopPipe[1], "x", 1);
        if (m_AcceptThread.joinable())
            m_AcceptThread.join();
        std::vector<std::thread> threads;
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            threads.swap(m_Threads);
        }
        for (std::thread& thread : threads)
            thread.join();
        if (m_Listener >= 0)
            close(m_Listener);
        for (int fd : m_StopPipe)
        {
            if (fd >= 0)
                close(fd);
        }
    }

    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    bool IsRunning() const { return m_Port != 0; }
    uint16_t Port() const { return m_Port; }
    std::string Url(const std::string& path) const
    {
        return "http://127.0.0.1:" + std::to_string(m_Port) + path;
    }

    // Answers requests whose path (the target without its query) is `path`.
    void Route(const std::string& path, HttpTestResponse response)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Routes[path] = Entry{std::move(response), std::string(), std::string(), std::string()};
    }

    // A redirect to `location`; an empty location sends none.
    void Redirect(const std::string& path, int status, const std::string& location)
    {
        HttpTestResponse response;
        response.status = status;
        response.reason = "Redirect";
        if (!location.empty())
            response.headers.emplace_back("Location", location);
        response.body = "moved";
        Route(path, std::move(response));
    }

    // `count` redirects: path + "/<count>" ... path + "/1", the last one to `target`.
    void RedirectChain(const std::string& path, int count, const std::string& target)
    {
        for (int i = count; i >= 1; --i)
            Redirect(path + "/" + std::to_string(i), 302,
                     i == 1 ? target : path + "/" + std::to_string(i - 1));
    }

    // `response` to a request with these basic credentials, else 401 with a body and a challenge.
    void RequireBasicAuth(const std::string& path, const std::string& user, const std::string& password,
                          HttpTestResponse response)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Routes[path] = Entry{std::move(response), user, password, std::string()};
    }

    // `response` to a request that answers the digest challenge for these credentials, else 401 with
    // a body and the challenge (realm "vemro", nonce `nonce`).
    void RequireDigestAuth(const std::string& path, const std::string& user, const std::string& password,
                           HttpTestResponse response, const std::string& nonce = "b7f3c1d2a9e84f60")
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Routes[path] = Entry{std::move(response), user, password, nonce};
    }

    static std::string Md5Hex(const std::string& text)
    {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        if (EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr) != 1)
            return std::string();
        static const char kHex[] = "0123456789abcdef";
        std::string hex;
        for (unsigned int i = 0; i < length; ++i)
            hex += {kHex[digest[i] >> 4], kHex[digest[i] & 15]};
        return hex;
    }

    // The parameters of a digest answer ("Digest name=value, name=\"value\", ..."); empty when the
    // header is no digest answer.
    static std::map<std::string, std::string> DigestParameters(const std::string& authorization)
    {
        std::map<std::string, std::string> parameters;
        if (authorization.compare(0, 7, "Digest ") != 0)
            return parameters;
        size_t at = 7;
        while (at < authorization.size())
        {
            while (at < authorization.size() && (authorization[at] == ' ' || authorization[at] == ','))
                ++at;
            const size_t equals = authorization.find('=', at);
            if (equals == std::string::npos)
                break;
            const std::string name = authorization.substr(at, equals - at);
            std::string value;
            at = equals + 1;
            if (at < authorization.size() && authorization[at] == '"')
            {
                const size_t close = authorization.find('"', at + 1);
                if (close == std::string::npos)
                    break;
                value = authorization.substr(at + 1, close - at - 1);
                at = close + 1;
            }
            else
            {
                const size_t comma = authorization.find(',', at);
                value = authorization.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
                at = comma == std::string::npos ? authorization.size() : comma;
            }
            parameters[name] = value;
        }
        return parameters;
    }

    std::vector<HttpTestRequest> Requests() const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Log;
    }

    size_t CountRequests(const std::string& path) const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        size_t count = 0;
        for (const HttpTestRequest& request : m_Log)
            count += PathOf(request.target) == path ? 1 : 0;
        return count;
    }

    // Whether `count` requests have been read within the bound.
    bool WaitForRequests(size_t count, double boundSeconds) const
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        return m_Logged.wait_for(lock, std::chrono::duration<double>(boundSeconds),
                                 [&] { return m_Log.size() >= count; });
    }

    static std::string Base64(const std::string& text)
    {
        static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        std::string out;
        size_t i = 0;
        for (; i + 2 < text.size(); i += 3)
        {
            const uint32_t v =
                uint32_t(uint8_t(text[i])) << 16 | uint32_t(uint8_t(text[i + 1])) << 8 | uint8_t(text[i + 2]);
            out += {kDigits[v >> 18], kDigits[(v >> 12) & 63], kDigits[(v >> 6) & 63], kDigits[v & 63]};
        }
        if (i + 1 == text.size())
        {
            const uint32_t v = uint32_t(uint8_t(text[i])) << 16;
            out += {kDigits[v >> 18], kDigits[(v >> 12) & 63], '=', '='};
        }
        else if (i + 2 == text.size())
        {
            const uint32_t v = uint32_t(uint8_t(text[i])) << 16 | uint32_t(uint8_t(text[i + 1])) << 8;
            out += {kDigits[v >> 18], kDigits[(v >> 12) & 63], kDigits[(v >> 6) & 63], '='};
        }
        return out;
    }

private:
    struct Entry
    {
        HttpTestResponse response;
        std::string user; // non-empty: the route asks for basic authentication
        std::string password;
        std::string nonce; // non-empty: digest authentication instead, with this nonce
    };

    // Whether the request answers the route's digest challenge: its own user, realm, nonce and
    // target, and the response computed from them and the password.
    static bool AnswersDigest(const HttpTestRequest& request, const Entry& entry)
    {
        const std::string* authorization = request.Header("Authorization");
        if (authorization == nullptr)
            return false;
        std::map<std::string, std::string> p = DigestParameters(*authorization);
        if (p["username"] != entry.user || p["realm"] != "vemro" || p["nonce"] != entry.nonce ||
            p["uri"] != request.target)
            return false;
        const std::string ha1 = Md5Hex(entry.user + ":vemro:" + entry.password);
        const std::string ha2 = Md5Hex(request.method + ":" + request.target);
        const std::string expected =
            p["qop"] == "auth"
                ? Md5Hex(ha1 + ":" + entry.nonce + ":" + p["nc"] + ":" + p["cnonce"] + ":auth:" + ha2)
                : Md5Hex(ha1 + ":" + entry.nonce + ":" + ha2);
        return !expected.empty() && p["response"] == expected;
    }

    static std::string PathOf(const std::string& target) { return target.substr(0, target.find('?')); }

    // Waits for the socket to be ready or the server to stop; false on stop or after the bound.
    bool WaitFor(int fd, short events, int milliseconds) const
    {
        pollfd fds[2] = {{fd, events, 0}, {m_StopPipe[0], POLLIN, 0}};
        if (poll(fds, 2, milliseconds) <= 0)
            return false;
        return (fds[1].revents & POLLIN) == 0 && fds[0].revents != 0;
    }

    void AcceptLoop()
    {
        int accepted = 0;
        while (accepted < m_MaxConnections)
        {
            if (!WaitFor(m_Listener, POLLIN, -1))
                return;
            const int client = accept4(m_Listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            ++accepted;
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Threads.emplace_back([this, client] { Serve(client); });
        }
    }

    bool SendAll(int fd, const char* data, size_t size) const
    {
        while (size > 0)
        {
            if (!WaitFor(fd, POLLOUT, 10000))
                return false;
            const ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            data += n;
            size -= size_t(n);
        }
        return true;
    }

    bool ReadRequest(int fd, HttpTestRequest& request) const
    {
        std::string data;
        char buffer[4096];
        size_t headerEnd = std::string::npos;
        while ((headerEnd = data.find("\r\n\r\n")) == std::string::npos)
        {
            if (data.size() > 64 * 1024 || !WaitFor(fd, POLLIN, 10000))
                return false;
            const ssize_t n = recv(fd, buffer, sizeof(buffer), 0);
            if (n <= 0)
                return false;
            data.append(buffer, size_t(n));
        }
        const std::string head = data.substr(0, headerEnd);
        size_t lineEnd = head.find("\r\n");
        const std::string requestLine = head.substr(0, lineEnd);
        const size_t firstSpace = requestLine.find(' ');
        const size_t secondSpace = requestLine.find(' ', firstSpace + 1);
        if (firstSpace == std::string::npos || secondSpace == std::string::npos)
            return false;
        request.method = requestLine.substr(0, firstSpace);
        request.target = requestLine.substr(firstSpace + 1, secondSpace - firstSpace - 1);
        while (lineEnd != std::string::npos && lineEnd < head.size())
        {
            const size_t next = head.find("\r\n", lineEnd + 2);
            const std::string line =
                head.substr(lineEnd + 2, next == std::string::npos ? std::string::npos : next - lineEnd - 2);
            const size_t colon = line.find(':');
            if (colon != std::string::npos)
            {
                size_t valueStart = colon + 1;
                while (valueStart < line.size() && line[valueStart] == ' ')
                    ++valueStart;
                request.headers.emplace_back(line.substr(0, colon), line.substr(valueStart));
            }
            lineEnd = next;
        }
        size_t bodyLength = 0;
        if (const std::string* length = request.Header("Content-Length"))
            bodyLength = std::strtoul(length->c_str(), nullptr, 10);
        if (bodyLength > 4 * 1024 * 1024)
            return false;
        request.body = data.substr(headerEnd + 4);
        while (request.body.size() < bodyLength)
        {
            if (!WaitFor(fd, POLLIN, 10000))
                return false;
            const ssize_t n = recv(fd, buffer, sizeof(buffer), 0);
            if (n <= 0)
                return false;
            request.body.append(buffer, size_t(n));
        }
        return true;
    }

    void Serve(int fd)
    {
        HttpTestRequest request;
        if (!ReadRequest(fd, request))
        {
            close(fd);
            return;
        }
        Entry entry;
        bool found = false;
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Log.push_back(request);
            const auto route = m_Routes.find(PathOf(request.target));
            if (route != m_Routes.end())
            {
                entry = route->second;
                found = true;
            }
        }
        m_Logged.notify_all();
        HttpTestResponse response = entry.response;
        if (!found)
        {
            response = HttpTestResponse();
            response.status = 404;
            response.reason = "Not Found";
            response.body = "no route";
        }
        else if (!entry.nonce.empty())
        {
            if (!AnswersDigest(request, entry))
            {
                response = HttpTestResponse();
                response.status = 401;
                response.reason = "Unauthorized";
                response.headers.emplace_back("WWW-Authenticate",
                                              "Digest realm=\"vemro\", qop=\"auth\", nonce=\"" + entry.nonce +
                                                  "\", algorithm=MD5");
                response.body = "who are you";
            }
        }
        else if (!entry.user.empty())
        {
            const std::string* authorization = request.Header("Authorization");
            const std::string expected = "Basic " + Base64(entry.user + ":" + entry.password);
            if (authorization == nullptr || *authorization != expected)
            {
                response = HttpTestResponse();
                response.status = 401;
                response.reason = "Unauthorized";
                response.headers.emplace_back("WWW-Authenticate", "Basic realm=\"vemro\"");
                response.body = "who are you";
            }
        }
        if (response.neverAnswer)
        {
            WaitFor(fd, 0, 30000);
            close(fd);
            return;
        }
        std::string head = "HTTP/1.1 " + std::to_string(response.status) + " " + response.reason + "\r\n";
        for (const auto& [name, value] : response.headers)
            head += name + ": " + value + "\r\n";
        if (response.chunked)
            head += "Transfer-Encoding: chunked\r\n";
        else if (!response.omitContentLength)
            head += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
        head += "Connection: close\r\n\r\n";
        bool ok = SendAll(fd, head.data(), head.size());
        const size_t piece =
            response.pieceSize == 0 ? std::max<size_t>(response.body.size(), 1) : response.pieceSize;
        size_t sent = 0;
        while (ok && sent < response.body.size())
        {
            if (sent > 0 && response.pieceDelayMilliseconds > 0 && !Pause(response.pieceDelayMilliseconds))
                ok = false;
            size_t count = std::min(piece, response.body.size() - sent);
            if (sent + count > response.dropAfterBytes)
                count = response.dropAfterBytes - sent;
            if (ok && count > 0)
            {
                if (response.chunked)
                {
                    char size[32];
                    std::snprintf(size, sizeof(size), "%zx\r\n", count);
                    ok = SendAll(fd, size, std::strlen(size)) &&
                         SendAll(fd, response.body.data() + sent, count) && SendAll(fd, "\r\n", 2);
                }
                else
                    ok = SendAll(fd, response.body.data() + sent, count);
            }
            sent += count;
            if (sent >= response.dropAfterBytes)
                ok = false;
        }
        if (ok && response.chunked)
            SendAll(fd, "0\r\n\r\n", 5);
        if (!ok && sent >= response.dropAfterBytes)
        {
            // A reset rather than an orderly close, so the client cannot take the body as whole.
            linger reset = {1, 0};
            setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof(reset));
        }
        close(fd);
    }

    // False when the server stops during the pause.
    bool Pause(int milliseconds) const
    {
        pollfd stop = {m_StopPipe[0], POLLIN, 0};
        return poll(&stop, 1, milliseconds) == 0;
    }

    const int m_MaxConnections;
    int m_StopPipe[2] = {-1, -1};
    int m_Listener = -1;
    uint16_t m_Port = 0;
    std::thread m_AcceptThread;
    mutable std::mutex m_Mutex;
    mutable std::condition_variable m_Logged;
    std::map<std::string, Entry> m_Routes;
    std::vector<HttpTestRequest> m_Log;
    std::vector<std::thread> m_Threads;
};

} // namespace vemro_test
