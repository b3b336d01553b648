#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Platform/ios/URL.h"
#include "Platform/ios/URLConnection.h"

namespace
{
host::HTTPResponseHead ReadHead(const std::vector<std::string>& lines)
{
    host::HTTPResponseHead head;
    for (const std::string& line : lines)
        head.AddLine(line.data(), line.size());
    return head;
}
} // namespace

TEST(URL, ComponentsAreKeptAsWritten)
{
    struct Case
    {
        const char* text;
        bool valid;
        const char* scheme;
        const char* host;
        const char* port;
        const char* path;
        const char* query; // null: none
        const char* user;  // null: none
    };
    const Case cases[] = {
        {"https://a%40b:p%3Aw@example.com:8080/x%20y?q=1#f", true, "https", "example.com", "8080", "/x%20y",
         "q=1", "a@b"},
        {"http://127.0.0.1/", true, "http", "127.0.0.1", "", "/", nullptr, nullptr},
        {"file:///tmp/a%20b", true, "file", "", "", "/tmp/a%20b", nullptr, nullptr},
        {"not a url", false, "", "", "", "", nullptr, nullptr},
        {"relative/path", false, "", "", "", "", nullptr, nullptr},
        {"http://example.com/a\r\nX: y", false, "", "", "", "", nullptr, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        const std::optional<host::URL> url = host::URL::WithString(c.text);
        ASSERT_EQ(url.has_value(), c.valid);
        if (!url)
            continue;
        EXPECT_EQ(url->AbsoluteString(), c.text);
        EXPECT_EQ(url->Scheme(), c.scheme);
        EXPECT_EQ(url->Host(), c.host);
        EXPECT_EQ(url->Port(), c.port);
        EXPECT_EQ(url->Path(), c.path);
        EXPECT_EQ(url->Query().has_value(), c.query != nullptr);
        EXPECT_EQ(url->User().has_value(), c.user != nullptr);
        if (c.user != nullptr && url->User())
        {
            EXPECT_EQ(*url->User(), c.user);
        }
    }
    EXPECT_EQ(host::URL::WithString("file:///tmp/a%20b")->FilePath(), "/tmp/a b");
    EXPECT_EQ(host::PercentDecode("100%"), "100%");
    EXPECT_EQ(host::PercentDecode("%zz%41"), "%zzA");
}

TEST(HTTPResponseHead, LinesMakeOneHeadWithJoinedFields)
{
    const host::HTTPResponseHead head =
        ReadHead({"HTTP/1.1 100 Continue\r\n", "\r\n", "HTTP/1.1 404 Not Found\r\n", "Set-Cookie: a=1\r\n",
                  "content-length:  12 \r\n", "set-cookie: b=2\r\n", "no colon here\r\n", "\r\n"});
    EXPECT_TRUE(head.complete);
    EXPECT_EQ(head.status, 404);
    const host::HeaderFields expected = {{"Set-Cookie", "a=1, b=2"}, {"content-length", "12"}};
    EXPECT_EQ(head.fields, expected);
    EXPECT_EQ(head.ExpectedContentLength(), 12);
}

TEST(AuthenticationSchemes, EachSchemeIsReadWithItsOwnRealm)
{
    using Schemes = std::vector<std::pair<std::string, std::string>>;
    const std::pair<std::string, Schemes> cases[] = {
        {"Digest realm=\"vemro\", qop=\"auth\", nonce=\"abc\", algorithm=MD5", {{"Digest", "vemro"}}},
        {"Basic realm=\"a\", Digest nonce=\"n\", realm=\"b\"", {{"Basic", "a"}, {"Digest", "b"}}},
        // Commas, blanks and escaped quotes inside a quoted value belong to it.
        {"Newauth realm=\"apps\", title=\"Login to \\\"apps\\\", now\", Basic realm=simple",
         {{"Newauth", "apps"}, {"Basic", "simple"}}},
        {"Negotiate", {{"Negotiate", ""}}},
        {"Bearer abc==", {{"Bearer", ""}}},
        {"realm=\"nobody\"", {}},
        {"", {}},
        {"Digest realm=\"never closed", {{"Digest", "never closed"}}},
        {"=,=\"\",, ,Basic", {{"Basic", ""}}},
    };
    for (const auto& [field, expected] : cases)
    {
        Schemes schemes;
        for (const host::AuthenticationScheme& scheme : host::ParseAuthenticationSchemes(field))
            schemes.emplace_back(scheme.name, scheme.realm);
        EXPECT_EQ(schemes, expected) << field;
    }
}

TEST(HTTPResponseHead, ExpectedLengthOnlyFromAPlainNumber)
{
    const std::pair<std::vector<std::string>, int64_t> cases[] = {
        {{"Content-Length: 0"}, 0},
        {{}, -1},
        {{"Content-Length: -5"}, -1},
        {{"Content-Length: 12abc"}, -1},
        {{"Content-Length: 99999999999999999999999"}, -1},
        {{"Content-Length: 10", "Transfer-Encoding: chunked"}, -1},
    };
    for (const auto& [fields, expected] : cases)
    {
        std::vector<std::string> lines = {"HTTP/1.1 200 OK\r\n"};
        for (const std::string& field : fields)
            lines.push_back(field + "\r\n");
        lines.push_back("\r\n");
        EXPECT_EQ(ReadHead(lines).ExpectedContentLength(), expected) << (fields.empty() ? "" : fields[0]);
    }
    // A status of more than three digits is no status.
    EXPECT_EQ(ReadHead({"HTTP/1.1 2000 Odd\r\n", "\r\n"}).status, 0);
    EXPECT_EQ(host::URLResponse::LocalizedStringForStatusCode(404), "not found");
    EXPECT_EQ(host::URLResponse::LocalizedStringForStatusCode(418), "client error");
}
