#pragma once
// The platform's URL loading layer on libcurl: a request, the responses it gets, and a connection
// that runs it on an operation queue and tells its delegate what happens, in order: the request it
// is about to send (and, for each redirect, the next one, which the delegate may refuse), a
// credential challenge for each "401" that asks for one and for each secure host, the response, the
// body in pieces, the upload progress, and then either the end or one failure.
//
// Redirects are never followed inside libcurl: each one reaches the delegate first. A credential
// answers the challenge's scheme: digest when the server offers it, else basic. A request goes
// quiet for longer than its time-out interval fails with the time-out error; the clock is
// replaceable so that tests need not wait it out. File URLs are read from disk in the same way,
// with a response that is not HTTP.
//
// Threads: a connection is made and started on any thread; every delegate call runs on one thread
// of the connection's delegate queue, one at a time. Cancel may come from any thread (the delegate's
// included); no delegate call starts after it.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Platform/ios/Clock.h"
#include "Platform/ios/URL.h"

namespace host
{

class ConcurrentOperationQueue;

using HeaderFields = std::vector<std::pair<std::string, std::string>>;

struct URLRequest
{
    std::optional<URL> url;
    std::string httpMethod = "GET";
    HeaderFields headerFields;
    std::optional<std::vector<uint8_t>> httpBody;
    // Seconds a request may go without sending or receiving anything.
    double timeoutInterval = 60.0;

    // Replaces a field of the same name (names compare without case) or adds it.
    void SetValueForHTTPHeaderField(const std::string& value, const std::string& field);
    const std::string* ValueForHTTPHeaderField(const std::string& field) const;
};

struct URLResponse
{
    std::optional<URL> url;
    bool isHTTP = false;
    int64_t statusCode = 0;
    // In the order received; a field sent more than once is one entry, its values joined by ", ".
    HeaderFields allHeaderFields;
    // -1 when the response does not say.
    int64_t expectedContentLength = -1;

    const std::string* HeaderField(const std::string& name) const;
    // The text the platform gives for a status ("not found"); "server error" or "client error" and
    // so on for a status it has no text for.
    static std::string LocalizedStringForStatusCode(int64_t statusCode);
};

// The head of one HTTP response as its lines arrive from the server, one line (with or without its
// line break) per call: the status line, the header lines, then the empty line that completes it.
// An interim "1xx" head is forgotten when the next status line comes.
struct HTTPResponseHead
{
    long status = 0;
    HeaderFields fields;
    bool complete = false;

    // Answers true when this line completed the head.
    bool AddLine(const char* data, size_t length);
    // The body length the head announces; -1 when it gives none, or one that is not a number, or
    // the body is sent in chunks.
    int64_t ExpectedContentLength() const;
};

struct URLError
{
    int64_t code = 0;
    std::string localizedDescription;
};

// The platform's error codes that this layer reports.
enum URLErrorCode : int64_t
{
    kURLErrorUnknown = -1,
    kURLErrorCancelled = -999,
    kURLErrorBadURL = -1000,
    kURLErrorTimedOut = -1001,
    kURLErrorUnsupportedURL = -1002,
    kURLErrorCannotFindHost = -1003,
    kURLErrorCannotConnectToHost = -1004,
    kURLErrorNetworkConnectionLost = -1005,
    kURLErrorHTTPTooManyRedirects = -1007,
    kURLErrorBadServerResponse = -1011,
    kURLErrorUserCancelledAuthentication = -1012,
    kURLErrorFileDoesNotExist = -1100,
    kURLErrorFileIsDirectory = -1101,
    kURLErrorNoPermissionsToReadFile = -1102,
    kURLErrorSecureConnectionFailed = -1200,
    kURLErrorServerCertificateUntrusted = -1202,
};

// The platform's names of authentication methods; a server trust challenge comes before the first
// request to a secure host.
extern const char* const kURLAuthenticationMethodServerTrust;
extern const char* const kURLAuthenticationMethodHTTPBasic;
extern const char* const kURLAuthenticationMethodHTTPDigest;
extern const char* const kURLAuthenticationMethodDefault;

// One scheme a "WWW-Authenticate" field offers, with its realm (empty when it names none).
struct AuthenticationScheme
{
    std::string name;
    std::string realm;
};
// The schemes of a "WWW-Authenticate" field, several fields joined by ", " included, in the order
// given; text that names no scheme gives none.
std::vector<AuthenticationScheme> ParseAuthenticationSchemes(const std::string& field);

struct URLCredential
{
    std::string user;
    std::string password;
    bool trustServer = false; // a credential for a server's trust: accept its certificate as it is

    static URLCredential WithUserPassword(std::string user, std::string password)
    {
        return URLCredential{std::move(user), std::move(password), false};
    }
    static URLCredential ForTrust() { return URLCredential{std::string(), std::string(), true}; }
};

// A challenge and its answer: the delegate calls exactly one of the three answers. A challenge left
// unanswered is cancelled.
class URLAuthenticationChallenge
{
public:
    enum class Answer
    {
        None,
        UseCredential,
        PerformDefaultHandling,
        Cancel,
    };

    URLAuthenticationChallenge(std::string method, std::string host, int port, std::string realm,
                               int previousFailureCount)
        : m_Method(std::move(method)), m_Host(std::move(host)), m_Port(port), m_Realm(std::move(realm)),
          m_PreviousFailureCount(previousFailureCount)
    {
    }

    const std::string& AuthenticationMethod() const noexcept { return m_Method; }
    const std::string& Host() const noexcept { return m_Host; }
    int Port() const noexcept { return m_Port; }
    const std::string& Realm() const noexcept { return m_Realm; }
    int PreviousFailureCount() const noexcept { return m_PreviousFailureCount; }

    void UseCredential(const URLCredential& credential)
    {
        m_Answer = Answer::UseCredential;
        m_Credential = credential;
    }
    void PerformDefaultHandling() { m_Answer = Answer::PerformDefaultHandling; }
    void Cancel() { m_Answer = Answer::Cancel; }

    Answer GetAnswer() const noexcept { return m_Answer; }
    const URLCredential& Credential() const noexcept { return m_Credential; }

private:
    std::string m_Method;
    std::string m_Host;
    int m_Port;
    std::string m_Realm;
    int m_PreviousFailureCount;
    Answer m_Answer = Answer::None;
    URLCredential m_Credential;
};

class URLConnection;

class URLConnectionDelegate
{
public:
    virtual ~URLConnectionDelegate() = default;
    // The request about to go out: first with no redirect response, then for each redirect with the
    // response that asked for it. Null stops the connection there without a further call.
    virtual std::shared_ptr<URLRequest> WillSendRequest(URLConnection& connection, const URLRequest& proposed,
                                                        const URLResponse* redirectResponse) = 0;
    virtual void DidReceiveResponse(URLConnection& connection, const URLResponse& response) = 0;
    virtual void DidReceiveData(URLConnection& connection, const uint8_t* bytes, size_t length) = 0;
    virtual void DidSendBodyData(URLConnection& connection, int64_t bytesWritten, int64_t totalBytesWritten,
                                 int64_t totalBytesExpectedToWrite) = 0;
    virtual void WillSendRequestForAuthenticationChallenge(URLConnection& connection,
                                                           URLAuthenticationChallenge& challenge) = 0;
    virtual void DidFailWithError(URLConnection& connection, const URLError& error) = 0;
    virtual void DidFinishLoading(URLConnection& connection) = 0;
};

class URLConnection : public std::enable_shared_from_this<URLConnection>
{
public:
    // Not started; the connection keeps the delegate until its last call.
    static std::shared_ptr<URLConnection> Create(const URLRequest& request,
                                                 std::shared_ptr<URLConnectionDelegate> delegate);
    URLConnection(const URLConnection&) = delete;
    URLConnection& operator=(const URLConnection&) = delete;

    // Where the delegate calls run; set before Start.
    void SetDelegateQueue(ConcurrentOperationQueue* queue) noexcept { m_Queue = queue; }
    ConcurrentOperationQueue* DelegateQueue() const noexcept { return m_Queue; }
    // Once; later calls and a start after Cancel do nothing.
    void Start();
    void Cancel() noexcept;
    bool IsCancelled() const noexcept { return m_Cancelled.load(std::memory_order_acquire); }
    const URLRequest& OriginalRequest() const noexcept { return m_Request; }

    // The clock the time-outs are measured on (any thread may read it while a transfer runs); null
    // restores the machine's clock.
    static void SetClock(const Clock* clock) noexcept;

    // A redirect chain longer than this fails, as does a run of credential challenges.
    static constexpr int kMaxRedirects = 16;
    static constexpr int kMaxChallenges = 16;

private:
    struct Transfer;

    URLConnection(const URLRequest& request, std::shared_ptr<URLConnectionDelegate> delegate);
    void Run();
    void LoadFile(const URLRequest& request);
    void Fail(int64_t code, const char* description);

    URLRequest m_Request;
    std::shared_ptr<URLConnectionDelegate> m_Delegate;
    ConcurrentOperationQueue* m_Queue = nullptr;
    std::atomic<bool> m_Started{false};
    std::atomic<bool> m_Cancelled{false};
};

} // namespace host
