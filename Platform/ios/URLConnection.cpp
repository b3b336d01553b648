#include "Platform/ios/URLConnection.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <curl/curl.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Platform/ios/ConcurrentOperationQueue.h"

namespace host
{

const char* const kURLAuthenticationMethodServerTrust = "NSURLAuthenticationMethodServerTrust";
const char* const kURLAuthenticationMethodHTTPBasic = "NSURLAuthenticationMethodHTTPBasic";
const char* const kURLAuthenticationMethodHTTPDigest = "NSURLAuthenticationMethodHTTPDigest";
const char* const kURLAuthenticationMethodDefault = "NSURLAuthenticationMethodDefault";

namespace
{
std::atomic<const Clock*> s_URLLoadingClock{nullptr};

const Clock& URLLoadingClock()
{
    static const RealClock machineClock;
    const Clock* clock = s_URLLoadingClock.load(std::memory_order_acquire);
    return clock != nullptr ? *clock : machineClock;
}

// A 401 body is held while the delegate decides whether to answer the challenge; past this it is
// not kept (the delegate then sees the response without it).
constexpr size_t kMaxHeldBodySize = size_t(1) << 20;
constexpr size_t kFileChunkSize = 64 * 1024;
// How often a running transfer looks at its clock and at a cancellation.
constexpr int kTransferPollMilliseconds = 20;

std::string TrimmedHeaderText(const char* begin, const char* end)
{
    while (begin < end && (*begin == ' ' || *begin == '\t'))
        ++begin;
    while (end > begin && (end[-1] == ' ' || end[-1] == '\t' || end[-1] == '\r' || end[-1] == '\n'))
        --end;
    return std::string(begin, end);
}

const std::string* FindHeaderField(const HeaderFields& fields, const std::string& name)
{
    for (const auto& [key, value] : fields)
    {
        if (strcasecmp(key.c_str(), name.c_str()) == 0)
            return &value;
    }
    return nullptr;
}

bool IsRedirectStatus(long status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

URLError ErrorForCurl(CURLcode code)
{
    switch (code)
    {
    case CURLE_OPERATION_TIMEDOUT:
        return {kURLErrorTimedOut, "The request timed out."};
    case CURLE_COULDNT_RESOLVE_HOST:
        return {kURLErrorCannotFindHost, "A server with the specified hostname could not be found."};
    case CURLE_COULDNT_CONNECT:
        return {kURLErrorCannotConnectToHost, "Could not connect to the server."};
    case CURLE_URL_MALFORMAT:
        return {kURLErrorBadURL, "bad URL"};
    case CURLE_UNSUPPORTED_PROTOCOL:
        return {kURLErrorUnsupportedURL, "unsupported URL"};
    case CURLE_PEER_FAILED_VERIFICATION:
        return {kURLErrorServerCertificateUntrusted, "The certificate for this server is invalid."};
    case CURLE_SSL_CONNECT_ERROR:
        return {kURLErrorSecureConnectionFailed,
                "An SSL error has occurred and a secure connection to the server cannot be made."};
    case CURLE_WEIRD_SERVER_REPLY:
        return {kURLErrorBadServerResponse, "The server returned a bad response."};
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE:
        return {kURLErrorNetworkConnectionLost, "The network connection was lost."};
    default:
        return {kURLErrorUnknown, "An unknown error occurred."};
    }
}

bool IsAuthBlank(char c)
{
    return c == ' ' || c == '\t';
}

const AuthenticationScheme* FindScheme(const std::vector<AuthenticationScheme>& schemes, const char* name)
{
    for (const AuthenticationScheme& scheme : schemes)
    {
        if (strcasecmp(scheme.name.c_str(), name) == 0)
            return &scheme;
    }
    return nullptr;
}
} // namespace

std::vector<AuthenticationScheme> ParseAuthenticationSchemes(const std::string& field)
{
    // Elements are separated by commas; a scheme's name is a token that no "=" follows, and the
    // parameters after it (the first one after a blank, the others after commas) belong to it.
    std::vector<AuthenticationScheme> schemes;
    const size_t size = field.size();
    size_t at = 0;
    while (at < size)
    {
        while (at < size && (IsAuthBlank(field[at]) || field[at] == ','))
            ++at;
        const size_t tokenStart = at;
        while (at < size && !IsAuthBlank(field[at]) && field[at] != ',' && field[at] != '=')
            ++at;
        const std::string token = field.substr(tokenStart, at - tokenStart);
        size_t after = at;
        while (after < size && IsAuthBlank(field[after]))
            ++after;
        if (after >= size || field[after] != '=')
        {
            if (!token.empty())
                schemes.push_back(AuthenticationScheme{token, std::string()});
            continue;
        }
        at = after + 1;
        while (at < size && IsAuthBlank(field[at]))
            ++at;
        std::string value;
        if (at < size && field[at] == '"')
        {
            for (++at; at < size && field[at] != '"'; ++at)
            {
                if (field[at] == '\\' && at + 1 < size)
                    ++at;
                value += field[at];
            }
            if (at < size)
                ++at;
        }
        else
        {
            while (at < size && field[at] != ',' && !IsAuthBlank(field[at]))
                value += field[at++];
        }
        if (!schemes.empty() && schemes.back().realm.empty() && strcasecmp(token.c_str(), "realm") == 0)
            schemes.back().realm = value;
    }
    return schemes;
}

bool HTTPResponseHead::AddLine(const char* data, size_t length)
{
    if (complete)
        return false;
    if (length >= 5 && std::strncmp(data, "HTTP/", 5) == 0)
    {
        const char* space = static_cast<const char*>(std::memchr(data, ' ', length));
        status = 0;
        if (space != nullptr)
        {
            // Three digits and nothing else: a longer number is no status.
            const char* digits = space + 1;
            const char* end = data + length;
            for (int i = 0; i < 3 && digits + i < end && digits[i] >= '0' && digits[i] <= '9'; ++i)
                status = status * 10 + (digits[i] - '0');
            if (digits + 3 > end ||
                (digits + 3 < end && digits[3] != ' ' && digits[3] != '\r' && digits[3] != '\n'))
                status = 0;
        }
        fields.clear();
        return false;
    }
    const std::string line = TrimmedHeaderText(data, data + length);
    if (line.empty())
    {
        if (status >= 100 && status < 200)
            return false;
        complete = true;
        return true;
    }
    const size_t colon = line.find(':');
    if (colon == std::string::npos || colon == 0)
        return false;
    const std::string name = TrimmedHeaderText(line.data(), line.data() + colon);
    const std::string value = TrimmedHeaderText(line.data() + colon + 1, line.data() + line.size());
    for (auto& [key, existing] : fields)
    {
        if (strcasecmp(key.c_str(), name.c_str()) == 0)
        {
            existing += ", " + value;
            return false;
        }
    }
    fields.emplace_back(name, value);
    return false;
}

int64_t HTTPResponseHead::ExpectedContentLength() const
{
    const std::string* length = FindHeaderField(fields, "Content-Length");
    const std::string* encoding = FindHeaderField(fields, "Transfer-Encoding");
    if (length == nullptr || (encoding != nullptr && strcasecmp(encoding->c_str(), "identity") != 0))
        return -1;
    if (length->empty() || length->size() > 18 ||
        length->find_first_not_of("0123456789") != std::string::npos)
        return -1;
    return std::strtoll(length->c_str(), nullptr, 10);
}

void URLRequest::SetValueForHTTPHeaderField(const std::string& value, const std::string& field)
{
    for (auto& [key, existing] : headerFields)
    {
        if (strcasecmp(key.c_str(), field.c_str()) == 0)
        {
            existing = value;
            return;
        }
    }
    headerFields.emplace_back(field, value);
}

const std::string* URLRequest::ValueForHTTPHeaderField(const std::string& field) const
{
    return FindHeaderField(headerFields, field);
}

const std::string* URLResponse::HeaderField(const std::string& name) const
{
    return FindHeaderField(allHeaderFields, name);
}

std::string URLResponse::LocalizedStringForStatusCode(int64_t statusCode)
{
    static const std::pair<int, const char*> kTexts[] = {
        {100, "continue"},
        {101, "switching protocols"},
        {200, "no error"},
        {201, "created"},
        {202, "accepted"},
        {203, "non-authoritative information"},
        {204, "no content"},
        {205, "reset content"},
        {206, "partial content"},
        {300, "multiple choices"},
        {301, "moved permanently"},
        {302, "found"},
        {303, "see other"},
        {304, "not modified"},
        {305, "needs proxy"},
        {307, "temporarily redirected"},
        {308, "permanent redirect"},
        {400, "bad request"},
        {401, "unauthorized"},
        {402, "payment required"},
        {403, "forbidden"},
        {404, "not found"},
        {405, "method not allowed"},
        {406, "unacceptable"},
        {407, "proxy authentication required"},
        {408, "request timed out"},
        {409, "conflict"},
        {410, "no longer exists"},
        {411, "length required"},
        {412, "precondition failed"},
        {413, "request too large"},
        {414, "requested URL too long"},
        {415, "unsupported media type"},
        {416, "requested range not satisfiable"},
        {417, "expectation failed"},
        {500, "internal server error"},
        {501, "unimplemented"},
        {502, "bad gateway"},
        {503, "service unavailable"},
        {504, "gateway timed out"},
        {505, "unsupported version"},
    };
    for (const auto& [code, text] : kTexts)
    {
        if (code == statusCode)
            return text;
    }
    if (statusCode >= 100 && statusCode < 200)
        return "informational";
    if (statusCode >= 200 && statusCode < 300)
        return "success";
    if (statusCode >= 300 && statusCode < 400)
        return "redirected";
    if (statusCode >= 400 && statusCode < 500)
        return "client error";
    return "server error";
}

void URLConnection::SetClock(const Clock* clock) noexcept
{
    s_URLLoadingClock.store(clock, std::memory_order_release);
}

std::shared_ptr<URLConnection> URLConnection::Create(const URLRequest& request,
                                                     std::shared_ptr<URLConnectionDelegate> delegate)
{
    return std::shared_ptr<URLConnection>(new URLConnection(request, std::move(delegate)));
}

URLConnection::URLConnection(const URLRequest& request, std::shared_ptr<URLConnectionDelegate> delegate)
    : m_Request(request), m_Delegate(std::move(delegate))
{
}

void URLConnection::Start()
{
    if (m_Cancelled.load(std::memory_order_acquire) || m_Started.exchange(true))
        return;
    std::shared_ptr<URLConnection> self = shared_from_this();
    if (m_Queue != nullptr)
        m_Queue->AddOperation([self] { self->Run(); });
    else
    {
        // Without a queue the connection runs on a thread of its own, as the platform's run loop
        // would deliver its events apart from the caller.
        static ConcurrentOperationQueue s_DefaultQueue("URLConnection", 4);
        s_DefaultQueue.AddOperation([self] { self->Run(); });
    }
}

void URLConnection::Cancel() noexcept
{
    m_Cancelled.store(true, std::memory_order_release);
}

void URLConnection::Fail(int64_t code, const char* description)
{
    if (!IsCancelled())
        m_Delegate->DidFailWithError(*this, URLError{code, description});
}

// One HTTP exchange through libcurl, and what came back.
struct URLConnection::Transfer
{
    enum class Mode
    {
        Deliver,  // the response went to the delegate; the body follows it
        Redirect, // the body of a redirect is dropped
        Challenge // the body of a 401 is held until the challenge is answered
    };

    URLConnection* connection = nullptr;
    const URLRequest* request = nullptr;
    HTTPResponseHead head;
    Mode mode = Mode::Deliver;
    URLResponse response;
    std::vector<uint8_t> heldBody;
    double lastActivity = 0.0;
    curl_off_t lastUploaded = 0;

    void Touch() { lastActivity = URLLoadingClock().Now(); }

    static size_t OnHeader(char* data, size_t size, size_t count, void* user)
    {
        Transfer& self = *static_cast<Transfer*>(user);
        const size_t length = size * count;
        self.Touch();
        if (self.connection->IsCancelled())
            return 0;
        // libcurl answers a digest challenge within the transfer: the response to its answer
        // follows the held challenge.
        if (self.head.complete && self.mode == Mode::Challenge && length >= 5 &&
            std::strncmp(data, "HTTP/", 5) == 0)
        {
            self.head = HTTPResponseHead();
            self.heldBody.clear();
            self.mode = Mode::Deliver;
        }
        if (self.head.AddLine(data, length))
        {
            self.ResponseComplete();
            return self.connection->IsCancelled() ? 0 : length;
        }
        return length;
    }

    void ResponseComplete()
    {
        response = URLResponse();
        response.url = request->url;
        response.isHTTP = true;
        response.statusCode = head.status;
        response.allHeaderFields = head.fields;
        response.expectedContentLength = head.ExpectedContentLength();
        if (IsRedirectStatus(head.status) && response.HeaderField("Location") != nullptr)
            mode = Mode::Redirect;
        else if (head.status == 401 && response.HeaderField("WWW-Authenticate") != nullptr)
            mode = Mode::Challenge;
        else
        {
            mode = Mode::Deliver;
            if (!connection->IsCancelled())
                connection->m_Delegate->DidReceiveResponse(*connection, response);
        }
    }

    static size_t OnData(char* data, size_t size, size_t count, void* user)
    {
        Transfer& self = *static_cast<Transfer*>(user);
        const size_t length = size * count;
        self.Touch();
        if (self.connection->IsCancelled())
            return 0;
        switch (self.mode)
        {
        case Mode::Deliver:
            if (length > 0)
                self.connection->m_Delegate->DidReceiveData(*self.connection,
                                                            reinterpret_cast<const uint8_t*>(data), length);
            break;
        case Mode::Redirect:
            break;
        case Mode::Challenge:
            if (self.heldBody.size() + length <= kMaxHeldBodySize)
                self.heldBody.insert(self.heldBody.end(), data, data + length);
            break;
        }
        return self.connection->IsCancelled() ? 0 : length;
    }

    static int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t uploadTotal, curl_off_t uploaded)
    {
        Transfer& self = *static_cast<Transfer*>(user);
        if (self.connection->IsCancelled())
            return 1;
        if (uploaded > self.lastUploaded)
        {
            self.Touch();
            const curl_off_t step = uploaded - self.lastUploaded;
            self.lastUploaded = uploaded;
            const int64_t expected =
                self.request->httpBody ? int64_t(self.request->httpBody->size()) : int64_t(uploadTotal);
            self.connection->m_Delegate->DidSendBodyData(*self.connection, step, uploaded, expected);
        }
        return self.connection->IsCancelled() ? 1 : 0;
    }
};

void URLConnection::LoadFile(const URLRequest& request)
{
    const std::string path = request.url->FilePath();
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info;
    if (fd < 0 || fstat(fd, &info) != 0)
    {
        const int error = errno;
        if (fd >= 0)
            close(fd);
        if (error == EACCES)
            Fail(kURLErrorNoPermissionsToReadFile,
                 "You do not have permission to access the requested resource.");
        else
            Fail(kURLErrorFileDoesNotExist, "The requested URL was not found on this server.");
        return;
    }
    if (S_ISDIR(info.st_mode))
    {
        close(fd);
        Fail(kURLErrorFileIsDirectory, "The requested URL is a directory.");
        return;
    }
    URLResponse response;
    response.url = request.url;
    response.isHTTP = false;
    response.expectedContentLength = S_ISREG(info.st_mode) ? int64_t(info.st_size) : -1;
    if (!IsCancelled())
        m_Delegate->DidReceiveResponse(*this, response);
    std::vector<uint8_t> chunk(kFileChunkSize);
    for (;;)
    {
        if (IsCancelled())
        {
            close(fd);
            return;
        }
        const ssize_t n = read(fd, chunk.data(), chunk.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
        {
            close(fd);
            Fail(kURLErrorNetworkConnectionLost, "The file could not be read.");
            return;
        }
        if (n == 0)
            break;
        m_Delegate->DidReceiveData(*this, chunk.data(), size_t(n));
    }
    close(fd);
    if (!IsCancelled())
        m_Delegate->DidFinishLoading(*this);
}

void URLConnection::Run()
{
    // The delegate is let go once its last call is made, as the platform does.
    struct ReleaseDelegate
    {
        std::shared_ptr<URLConnectionDelegate>& delegate;
        ~ReleaseDelegate() { delegate.reset(); }
    } releaseDelegate{m_Delegate};

    if (IsCancelled())
        return;
    std::shared_ptr<URLRequest> request = m_Delegate->WillSendRequest(*this, m_Request, nullptr);
    if (request == nullptr || IsCancelled())
        return;
    int redirects = 0;
    int challenges = 0;
    bool trustChecked = false;
    bool trustServer = false;
    std::optional<URLCredential> credential;
    bool digestCredential = false;

    for (;;)
    {
        if (IsCancelled())
            return;
        if (!request->url)
        {
            Fail(kURLErrorBadURL, "bad URL");
            return;
        }
        if (request->url->IsFileURL())
        {
            LoadFile(*request);
            return;
        }
        const std::string& scheme = request->url->Scheme();
        const bool secure = strcasecmp(scheme.c_str(), "https") == 0;
        if (!secure && strcasecmp(scheme.c_str(), "http") != 0)
        {
            Fail(kURLErrorUnsupportedURL, "unsupported URL");
            return;
        }
        if (secure && !trustChecked)
        {
            trustChecked = true;
            const int port = request->url->Port().empty() ? 443 : std::atoi(request->url->Port().c_str());
            URLAuthenticationChallenge trust(kURLAuthenticationMethodServerTrust, request->url->Host(), port,
                                             std::string(), 0);
            m_Delegate->WillSendRequestForAuthenticationChallenge(*this, trust);
            if (IsCancelled())
                return;
            if (trust.GetAnswer() == URLAuthenticationChallenge::Answer::UseCredential)
                trustServer = trust.Credential().trustServer;
            else if (trust.GetAnswer() != URLAuthenticationChallenge::Answer::PerformDefaultHandling)
            {
                Fail(kURLErrorCancelled, "cancelled");
                return;
            }
        }

        Transfer transfer;
        transfer.connection = this;
        transfer.request = request.get();
        transfer.Touch();

        CURL* easy = curl_easy_init();
        CURLM* multi = curl_multi_init();
        if (easy == nullptr || multi == nullptr)
        {
            curl_easy_cleanup(easy);
            curl_multi_cleanup(multi);
            Fail(kURLErrorUnknown, "An unknown error occurred.");
            return;
        }
        curl_slist* headerList = nullptr;
        for (const auto& [name, value] : request->headerFields)
        {
            // Line breaks in a field would let its value add fields of its own.
            if (name.find_first_of("\r\n:") != std::string::npos ||
                value.find_first_of("\r\n") != std::string::npos)
                continue;
            const std::string line = value.empty() ? name + ";" : name + ": " + value;
            headerList = curl_slist_append(headerList, line.c_str());
        }
        // The platform never waits for "100 Continue" before a body.
        headerList = curl_slist_append(headerList, "Expect:");
        curl_easy_setopt(easy, CURLOPT_URL, request->url->AbsoluteString().c_str());
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(easy, CURLOPT_PROXY, "");
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headerList);
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, &transfer);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::OnData);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
        curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Transfer::OnProgress);
        curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &transfer);
        if (trustServer)
        {
            curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 0L);
            curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 0L);
        }
        const std::string& method = request->httpMethod;
        if (request->httpBody)
        {
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request->httpBody->size()));
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request->httpBody->data());
        }
        if (strcasecmp(method.c_str(), "HEAD") == 0)
            curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
        else if (strcasecmp(method.c_str(), "GET") != 0 || request->httpBody)
            curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
        if (credential)
        {
            // A digest answer needs the server's nonce: libcurl asks without one, takes the
            // challenge and answers it within this transfer.
            curl_easy_setopt(easy, CURLOPT_HTTPAUTH,
                             long(digestCredential ? CURLAUTH_DIGEST : CURLAUTH_BASIC));
            curl_easy_setopt(easy, CURLOPT_USERNAME, credential->user.c_str());
            curl_easy_setopt(easy, CURLOPT_PASSWORD, credential->password.c_str());
        }
        curl_multi_add_handle(multi, easy);

        CURLcode result = CURLE_OK;
        bool timedOut = false;
        for (;;)
        {
            int running = 0;
            curl_multi_perform(multi, &running);
            if (running == 0)
            {
                int left = 0;
                CURLMsg* message = curl_multi_info_read(multi, &left);
                if (message != nullptr && message->msg == CURLMSG_DONE)
                    result = message->data.result;
                break;
            }
            if (IsCancelled())
                break;
            if (URLLoadingClock().Now() - transfer.lastActivity >= request->timeoutInterval)
            {
                timedOut = true;
                break;
            }
            curl_multi_poll(multi, nullptr, 0, kTransferPollMilliseconds, nullptr);
        }
        char* redirectTarget = nullptr;
        curl_easy_getinfo(easy, CURLINFO_REDIRECT_URL, &redirectTarget);
        const std::string location = redirectTarget != nullptr ? redirectTarget : "";
        curl_multi_remove_handle(multi, easy);
        curl_easy_cleanup(easy);
        curl_multi_cleanup(multi);
        curl_slist_free_all(headerList);

        if (IsCancelled())
            return;
        if (timedOut)
        {
            Fail(kURLErrorTimedOut, "The request timed out.");
            return;
        }
        if (result != CURLE_OK || !transfer.head.complete)
        {
            const URLError error = ErrorForCurl(result == CURLE_OK ? CURLE_GOT_NOTHING : result);
            Fail(error.code, error.localizedDescription.c_str());
            return;
        }

        if (transfer.mode == Transfer::Mode::Redirect)
        {
            if (++redirects > kMaxRedirects)
            {
                Fail(kURLErrorHTTPTooManyRedirects, "too many HTTP redirects");
                return;
            }
            URLRequest proposed = *request;
            proposed.url = URL::WithString(location);
            if (!proposed.url)
            {
                Fail(kURLErrorBadServerResponse, "The server returned a bad response.");
                return;
            }
            // A server may send the request on only to another web address, never to a local file.
            const std::string& nextScheme = proposed.url->Scheme();
            if (strcasecmp(nextScheme.c_str(), "http") != 0 && strcasecmp(nextScheme.c_str(), "https") != 0)
            {
                Fail(kURLErrorUnsupportedURL, "unsupported URL");
                return;
            }
            // Credentials and trust given to one server are not carried on to another.
            if (strcasecmp(nextScheme.c_str(), scheme.c_str()) != 0 ||
                strcasecmp(proposed.url->Host().c_str(), request->url->Host().c_str()) != 0 ||
                proposed.url->Port() != request->url->Port())
            {
                credential.reset();
                trustChecked = false;
                trustServer = false;
            }
            const bool becomesGet = transfer.head.status == 303 ||
                                    ((transfer.head.status == 301 || transfer.head.status == 302) &&
                                     strcasecmp(request->httpMethod.c_str(), "POST") == 0);
            if (becomesGet && strcasecmp(request->httpMethod.c_str(), "HEAD") != 0)
            {
                proposed.httpMethod = "GET";
                proposed.httpBody.reset();
                proposed.headerFields.erase(
                    std::remove_if(proposed.headerFields.begin(), proposed.headerFields.end(),
                                   [](const auto& field)
                                   {
                                       return strcasecmp(field.first.c_str(), "Content-Length") == 0 ||
                                              strcasecmp(field.first.c_str(), "Content-Type") == 0;
                                   }),
                    proposed.headerFields.end());
            }
            request = m_Delegate->WillSendRequest(*this, proposed, &transfer.response);
            if (request == nullptr || IsCancelled())
                return;
            continue;
        }

        if (transfer.mode == Transfer::Mode::Challenge)
        {
            if (challenges >= kMaxChallenges)
            {
                Fail(kURLErrorUserCancelledAuthentication, "cancelled");
                return;
            }
            // The strongest scheme the server offers is the one answered.
            const std::vector<AuthenticationScheme> schemes =
                ParseAuthenticationSchemes(*transfer.response.HeaderField("WWW-Authenticate"));
            const AuthenticationScheme* digest = FindScheme(schemes, "Digest");
            const AuthenticationScheme* basic = FindScheme(schemes, "Basic");
            const AuthenticationScheme* chosen = digest != nullptr  ? digest
                                                 : basic != nullptr ? basic
                                                 : schemes.empty()  ? nullptr
                                                                    : &schemes[0];
            const char* method = digest != nullptr  ? kURLAuthenticationMethodHTTPDigest
                                 : basic != nullptr ? kURLAuthenticationMethodHTTPBasic
                                                    : kURLAuthenticationMethodDefault;
            const std::string& portText = request->url->Port();
            const int port = portText.empty() ? (secure ? 443 : 80) : std::atoi(portText.c_str());
            URLAuthenticationChallenge challenge(method, request->url->Host(), port,
                                                 chosen != nullptr ? chosen->realm : std::string(),
                                                 challenges);
            ++challenges;
            m_Delegate->WillSendRequestForAuthenticationChallenge(*this, challenge);
            if (IsCancelled())
                return;
            switch (challenge.GetAnswer())
            {
            case URLAuthenticationChallenge::Answer::UseCredential:
                credential = challenge.Credential();
                digestCredential = digest != nullptr;
                continue;
            case URLAuthenticationChallenge::Answer::PerformDefaultHandling:
                // Without a credential to offer, the 401 itself is the answer.
                m_Delegate->DidReceiveResponse(*this, transfer.response);
                if (!transfer.heldBody.empty() && !IsCancelled())
                    m_Delegate->DidReceiveData(*this, transfer.heldBody.data(), transfer.heldBody.size());
                break;
            default:
                Fail(kURLErrorUserCancelledAuthentication, "cancelled");
                return;
            }
        }

        if (!IsCancelled())
            m_Delegate->DidFinishLoading(*this);
        return;
    }
}

} // namespace host
