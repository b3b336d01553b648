#include <gtest/gtest.h>

#include <string>

#include "Runtime/content/WebRequestHandlers.h"
#include "Runtime/content/WebRequestHeaders.h"

namespace
{
struct HeaderCase
{
    const char* name;
    std::string value;
    WebError expected;
};

TEST(WebRequestHeaders, ScriptHeadersAreCheckedInOrder)
{
    const HeaderCase cases[] = {
        {"X-Custom", "plain value", kWebErrorOK},
        {"X-Custom", "", kWebErrorOK},
        {"content-length", "5", kWebErrorOK}, // reserved names match with case
        {"Content-Length", "5", kWebErrorCannotOverrideSystemHeaders},
        {"X-Vemro-Version", "1", kWebErrorCannotOverrideSystemHeaders},
        {"SEC-Fetch", "a", kWebErrorCannotOverrideSystemHeaders},
        {"Proxy-Authorization", "a", kWebErrorCannotOverrideSystemHeaders},
        {"pRoXy-x", "a", kWebErrorCannotOverrideSystemHeaders},
        {"", "a", kWebErrorHeaderNameContainsInvalidCharacters},
        {"Bad Name", "a", kWebErrorHeaderNameContainsInvalidCharacters},
        {"Bad:Name", "a", kWebErrorHeaderNameContainsInvalidCharacters},
        {"Bad\xC3\xA9", "a", kWebErrorHeaderNameContainsInvalidCharacters},
        // The name is checked before the value, the value before the reserved names.
        {"Bad Name", "a\tb", kWebErrorHeaderNameContainsInvalidCharacters},
        {"Content-Length", "a\tb", kWebErrorHeaderValueContainsInvalidCharacters},
        {"X-Custom", "a\tb", kWebErrorHeaderValueContainsInvalidCharacters},
        {"X-Custom", "a\nInjected: yes", kWebErrorHeaderValueContainsInvalidCharacters},
        {"X-Custom", "a\r\nInjected: yes", kWebErrorHeaderValueContainsInvalidCharacters},
        {"X-Custom", "a\rb", kWebErrorHeaderValueContainsInvalidCharacters},
        {"X-Custom", "a\r\n continued", kWebErrorOK},
        {"X-Custom", "caf\xC3\xA9", kWebErrorHeaderValueContainsInvalidCharacters},
        {"X-Custom", "a\x7F", kWebErrorHeaderValueContainsInvalidCharacters},
        {"X-Custom", "\"in (quotes)\"", kWebErrorOK},
        {"X-Custom", "out (of quotes)", kWebErrorHeaderValueContainsInvalidCharacters},
        {"X-Custom", "\"unbalanced", kWebErrorHeaderValueContainsInvalidCharacters},
        {"X-Custom", "\"esc\\\"aped\"", kWebErrorOK},
        {"X-Custom", "no\\escape", kWebErrorHeaderValueContainsInvalidCharacters},
        // A quoted escape must not carry a line break onto the wire.
        {"X-Custom", "\"a\\\r\nInjected: yes\"", kWebErrorHeaderValueContainsInvalidCharacters},
        {"X-Custom", std::string("nul\0byte", 8), kWebErrorHeaderValueContainsInvalidCharacters},
        {"X-Custom", std::string("\"a\\\0b\"", 6), kWebErrorHeaderValueContainsInvalidCharacters},
        {"X-Custom", "\"a\\\tb\"", kWebErrorOK},
    };
    for (const HeaderCase& c : cases)
    {
        HeaderHelper headers;
        const core::string value(c.value.data(), c.value.size());
        EXPECT_EQ(c.expected, headers.SetHeader(c.name, value, true)) << c.name << " = " << c.value;
        EXPECT_EQ(c.expected == kWebErrorOK, headers.Has(c.name)) << c.name;
    }
}

TEST(WebRequestHeaders, NamesDifferingInCaseAreOneEntryKeepingTheFirstSpelling)
{
    HeaderHelper headers;
    ASSERT_EQ(kWebErrorOK, headers.SetHeader("X-Thing", "a", false));
    ASSERT_EQ(kWebErrorOK, headers.SetHeader("x-THING", "b", false));
    ASSERT_EQ(1u, headers.GetHeaders().size());
    EXPECT_STREQ("X-Thing", headers.GetHeaders().begin()->first.c_str());
    EXPECT_STREQ("a,b", headers.Get("X-THING")->c_str());

    ASSERT_EQ(kWebErrorOK, headers.SetHeader("x-thing", "c", true));
    EXPECT_STREQ("c", headers.Get("X-Thing")->c_str());
    EXPECT_STREQ("X-Thing: c\r\n", headers.ToText().c_str());
}

TEST(WebRequestHeaders, ErrorTextsCoverExactlyTheFailureCodes)
{
    EXPECT_EQ(nullptr, GetWebErrorString(0));
    EXPECT_EQ(nullptr, GetWebErrorString(1));
    EXPECT_EQ(nullptr, GetWebErrorString(39));
    EXPECT_EQ(nullptr, GetWebErrorString(-5));
    EXPECT_STREQ("Unknown Error", GetWebErrorString(2));
    EXPECT_STREQ("Request aborted", GetWebErrorString(17));
    EXPECT_STREQ("Redirect limit exceeded", GetWebErrorString(18));
    EXPECT_STREQ("Encountered invalid redirect (missing Location header?)", GetWebErrorString(30));
    EXPECT_STREQ("No Internet Connection", GetWebErrorString(38));
}

TEST(WebRequestHeaders, StatusKinds)
{
    struct
    {
        int64_t code;
        bool redirect, final, error;
    } const cases[] = {
        {0, false, true, false},   {100, false, false, false}, {101, false, false, false},
        {200, false, true, false}, {300, true, false, false},  {302, true, false, false},
        {304, false, true, false}, {306, false, true, false},  {307, true, false, false},
        {308, true, false, false}, {309, false, true, false},  {399, false, true, false},
        {400, false, true, true},  {404, false, true, true},
    };
    for (const auto& c : cases)
    {
        StatusHelper status;
        status.SetStatusCode(c.code);
        EXPECT_EQ(c.redirect, status.IsRedirect()) << c.code;
        EXPECT_EQ(c.final, status.IsFinal()) << c.code;
        EXPECT_EQ(c.error, status.IsError()) << c.code;
    }
}

TEST(WebRequestHeaders, ResponseHeadParsing)
{
    const std::string head = "\r\n  Status: HTTP/1.1 302 Found\n"
                             "Location:   http://127.0.0.1/next\r\n"
                             "no colon on this line\r\n"
                             "Set-Cookie: a=1\r\n"
                             "set-cookie: b=2\r\n"
                             "Empty:\r\n"
                             "Tail: end";
    ResponseRecord record;
    ParseResponseHeaders(record, head.data(), head.size());
    const HeaderHelper& h = record.headers;
    ASSERT_NE(nullptr, h.Get("status"));
    EXPECT_STREQ("HTTP/1.1 302 Found", h.Get("Status")->c_str());
    EXPECT_STREQ("http://127.0.0.1/next", h.Get("location")->c_str());
    EXPECT_STREQ("a=1,b=2", h.Get("Set-Cookie")->c_str());
    ASSERT_NE(nullptr, h.Get("Empty"));
    EXPECT_STREQ("", h.Get("Empty")->c_str());
    EXPECT_STREQ("end", h.Get("Tail")->c_str());
    EXPECT_EQ(nullptr, h.Get("no colon on this line"));
    EXPECT_EQ(5u, h.GetHeaders().size());
}

TEST(WebRequestHeaders, EmptyValueDoesNotSwallowTheNextLine)
{
    const std::string head = "A:\r\nB: 2\r\n";
    ResponseRecord record;
    ParseResponseHeaders(record, head.data(), head.size());
    EXPECT_STREQ("", record.headers.Get("A")->c_str());
    EXPECT_STREQ("2", record.headers.Get("B")->c_str());
}

TEST(WebRequestHandlers, BufferReservesAtMostTheCapForAnAnnouncedLength)
{
    auto* buffer = new DownloadHandlerBuffer();
    buffer->ReceiveContentLength(4ull * 1024 * 1024 * 1024);
    EXPECT_LE(buffer->GetCapacity(), DownloadHandlerBuffer::kMaxReserveBytes);
    EXPECT_EQ(0.0f, buffer->GetProgress());
    const std::string chunk(1024, 'x');
    EXPECT_EQ(chunk.size(), buffer->ReceiveData(chunk.data(), chunk.size()));
    // Progress is measured against the announced length, not the reservation.
    EXPECT_GT(buffer->GetProgress(), 0.0f);
    EXPECT_LT(buffer->GetProgress(), 0.001f);
    buffer->CompleteContent();
    EXPECT_EQ(1.0f, buffer->GetProgress());
    buffer->Release();
}

TEST(WebRequestHandlers, BufferKeepsEveryChunkInOrder)
{
    auto* buffer = new DownloadHandlerBuffer();
    EXPECT_EQ(0.0f, buffer->GetProgress());
    std::string expected;
    for (int i = 0; i < 1000; ++i)
    {
        const std::string chunk = std::to_string(i) + ",";
        expected += chunk;
        buffer->ReceiveData(chunk.data(), chunk.size());
    }
    ASSERT_EQ(expected.size(), buffer->GetDataLength());
    EXPECT_EQ(expected,
              std::string(reinterpret_cast<const char*>(buffer->GetData()), buffer->GetDataLength()));
    EXPECT_EQ(expected.size(), buffer->GetBytesReceived());
    buffer->Release();
}

TEST(WebRequestHandlers, RawUploadReadsInParts)
{
    const char payload[] = "0123456789";
    auto* upload = new UploadHandlerRaw(payload, 10);
    char out[16] = {};
    EXPECT_EQ(4u, upload->ReadData(out, 1, 4));
    EXPECT_FLOAT_EQ(0.4f, upload->GetProgress());
    EXPECT_EQ(6u, upload->GetRemainingBytes());
    EXPECT_EQ(6u, upload->ReadData(out + 4, 2, 8));
    EXPECT_EQ(0u, upload->ReadData(out, 1, 4));
    EXPECT_EQ(std::string(payload), std::string(out, 10));
    upload->Reset();
    EXPECT_EQ(10u, upload->GetRemainingBytes());
    upload->Release();

    auto* empty = new UploadHandlerRaw(nullptr, 0);
    EXPECT_EQ(UploadHandler::kNoData, empty->ReadData(out, 1, 4));
    EXPECT_EQ(1.0f, empty->GetProgress());
    empty->Release();
}
} // namespace
