// Forms, their bodies and headers, the escaping beneath them, and what a download asks of native
// code and makes of its answer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Platform/morlat/Exception.h"
#include "Platform/morlat/MorlatApi.h"
#include "Platform/morlat/String.h"
#include "ScriptApi/EngineServices.h"
#include "ScriptApi/WWW.h"
#include "ScriptApi/WWWForm.h"
#include "ScriptApi/WWWTranscoder.h"
#include "ScriptApi/tests/www/DownloadStandIns.h"

namespace
{
using VemroEngine::WWW;
using VemroEngine::WWWForm;
using VemroEngine::WWWTranscoder;
using Bytes = morlat::Array<uint8_t>;

morlat::Ref<Bytes> BytesOf(const std::string& raw)
{
    auto bytes = Bytes::New(int64_t(raw.size()));
    if (!raw.empty())
        std::memcpy(bytes->Elements(), raw.data(), raw.size());
    return bytes;
}

std::string Raw(const morlat::Ref<Bytes>& bytes)
{
    return std::string(reinterpret_cast<const char*>(bytes->Elements()), size_t(bytes->get_Length()));
}

using DownloadStandIn::RaisedBy;
using DownloadStandIn::Text;

class Downloads : public testing::Test
{
protected:
    void SetUp() override { DownloadStandIn::Reset(); }
    DownloadStandIn::State& Recorded() { return DownloadStandIn::Recorded(); }
};

// The draws stand in at 48, the digit zero, once the test's list is used up.
const std::string kZeros(40, '0');

TEST_F(Downloads, AFormWithAKoreanFieldNameGivesTheGoldenBodiesAndHeaders)
{
    auto form = morlat::New<WWWForm>();
    form->AddField(Text("name"), Text("Kim Ha-neul"));
    form->AddField(Text("이름"), Text("홍길동"));
    form->AddField(Text("memo"), Text("a&b=c/d"));
    EXPECT_EQ(Raw(form->get_data()),
              "name=Kim+Ha-neul&%ec%9d%b4%eb%a6%84=%ed%99%8d%ea%b8%b8%eb%8f%99&memo=a%26b%3dc%2fd");
    morlat::Ref<System::String> type;
    ASSERT_TRUE(form->get_headers()->TryGetValue(Text("Content-Type"), type));
    EXPECT_EQ(type->ToUtf8(), "application/x-www-form-urlencoded");

    auto multipart = morlat::New<WWWForm>();
    multipart->AddField(Text("name"), Text("Kim"));
    multipart->AddField(Text("이름"), Text("홍"));
    multipart->AddBinaryData(Text("photo"), BytesOf("PNG"), nullptr, nullptr);
    multipart->AddBinaryData(Text("card"), BytesOf("x"), Text("front =?.txt"), Text("text/plain"));
    const std::string expected = "\r\n--" + kZeros +
                                 "\r\nContent-Type: text/plain; charset=\"utf-8\""
                                 "\r\nContent-Disposition: form-data; name=\"name\"\r\n\r\nKim"
                                 "\r\n--" +
                                 kZeros +
                                 "\r\nContent-Type: text/plain; charset=\"utf-8\""
                                 "\r\nContent-Disposition: form-data; name=\"=?utf-8?Q?=EC=9D=B4=EB=A6=84?=\""
                                 "\r\n\r\n\xED\x99\x8D"
                                 "\r\n--" +
                                 kZeros +
                                 "\r\nContent-Type: application/octet-stream"
                                 "\r\nContent-Disposition: form-data; name=\"photo\"; filename=\"photo.dat\""
                                 "\r\n\r\nPNG"
                                 "\r\n--" +
                                 kZeros +
                                 "\r\nContent-Type: text/plain"
                                 "\r\nContent-Disposition: form-data; name=\"card\"; "
                                 "filename=\"=?utf-8?Q?front_=3D=3F.txt?=\""
                                 "\r\n\r\nx"
                                 "\r\n--" +
                                 kZeros + "--\r\n";
    EXPECT_EQ(Raw(multipart->get_data()), expected);
    ASSERT_TRUE(multipart->get_headers()->TryGetValue(Text("Content-Type"), type));
    EXPECT_EQ(type->ToUtf8(), "multipart/form-data; boundary=\"" + kZeros + "\"");

    // The download sends the body with the headers flattened into name, value pairs.
    morlat::New<WWW>(Text("http://scores.example/post"), multipart);
    ASSERT_EQ(Recorded().calls.size(), 1u);
    EXPECT_EQ(Recorded().calls[0], "InitWWW(http://scores.example/post," + expected +
                                       ",Content-Type|multipart/form-data; boundary=\"" + kZeros + "\")");
}

TEST_F(Downloads, FieldsAreSeparatedOnlyBetweenEachOther)
{
    struct Case
    {
        int fields;
        const char* body;
    };
    const Case cases[] = {{0, ""}, {1, "a=1"}, {2, "a=1&b=2"}, {3, "a=1&b=2&c=3"}};
    const char* names[] = {"a", "b", "c"};
    const char* values[] = {"1", "2", "3"};
    for (const Case& c : cases)
    {
        auto form = morlat::New<WWWForm>();
        for (int i = 0; i < c.fields; ++i)
            form->AddField(Text(names[i]), Text(values[i]));
        EXPECT_EQ(Raw(form->get_data()), c.body) << c.fields;
    }
}

TEST_F(Downloads, TheBoundaryMapsEachDrawToADigitOrLetter)
{
    Recorded().draws = {48, 57, 58, 83, 84, 109};
    auto form = morlat::New<WWWForm>();
    EXPECT_EQ(Raw(form->boundary), "09AZaz" + std::string(34, '0'));
}

TEST_F(Downloads, BinaryDataIsNamedAndTypedByItsPngSignature)
{
    const std::string signature("\x89PNG\r\n\x1a\n", 8);
    struct Case
    {
        const char* rule;
        std::string contents;
        const char* fileName;
        const char* mimeType;
        const char* storedName;
        const char* storedType;
    };
    const Case cases[] = {
        {"a signature and more is an image", signature + "x", nullptr, nullptr, "shot.png", "image/png"},
        {"the signature alone is not", signature, nullptr, nullptr, "shot.dat", "application/octet-stream"},
        {"another start is not", "\x89PNx\r\n\x1a\nxx", nullptr, nullptr, "shot.dat",
         "application/octet-stream"},
        {"given names stay", signature + "x", "a.bin", "x/y", "a.bin", "x/y"},
    };
    for (const Case& c : cases)
    {
        auto form = morlat::New<WWWForm>();
        form->AddBinaryData(Text("shot"), BytesOf(c.contents), c.fileName ? Text(c.fileName) : nullptr,
                            c.mimeType ? Text(c.mimeType) : nullptr);
        EXPECT_TRUE(form->containsFiles);
        EXPECT_EQ(form->fileNames->get_Item(0)->ToUtf8(), c.storedName) << c.rule;
        EXPECT_EQ(form->types->get_Item(0)->ToUtf8(), c.storedType) << c.rule;
    }
}

TEST_F(Downloads, AFailingAddLeavesTheFormsListsInStep)
{
    auto form = morlat::New<WWWForm>();
    form->AddField(Text("kept"), Text("1"));
    EXPECT_EQ(RaisedBy([&] { form->AddField(Text("x"), Text("2"), nullptr); }), "NullReferenceException");
    EXPECT_EQ(RaisedBy([&] { form->AddField(Text("x"), nullptr); }), "ArgumentNullException")
        << "a null value must not leave a name without its data";
    EXPECT_FALSE(form->containsFiles);
    EXPECT_EQ(RaisedBy([&] { form->AddBinaryData(Text("x"), nullptr, nullptr, nullptr); }),
              "NullReferenceException");
    EXPECT_TRUE(form->containsFiles) << "the form turned multipart before the contents were read";
    for (const auto count : {form->fieldNames->get_Count(), form->fileNames->get_Count(),
                             form->formData->get_Count(), form->types->get_Count()})
        EXPECT_EQ(count, 1);
}

TEST_F(Downloads, EscapingWritesSpacesAndForbiddenBytesInEachEncodingsForm)
{
    struct Case
    {
        std::string input;
        std::string url;
        std::string quoted;
        bool clean;
    };
    const Case cases[] = {
        {"a b", "a+b", "a_b", true},
        {"\xE9", "%e9", "=E9", false},
        {"x=y?z_%", "x%3dy%3fz_%25", "x=3Dy=3Fz=5F=25", true},
        {"tab\there", "tab%09here", "tab=09here", false},
        {"~", "~", "~", true},
        {"\x7f", "%7f", "=7F", false},
        {"", "", "", true},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Raw(WWWTranscoder::URLEncode(BytesOf(c.input))), c.url) << c.input;
        EXPECT_EQ(Raw(WWWTranscoder::Encode(BytesOf(c.input), WWWTranscoder::qpEscapeChar,
                                            WWWTranscoder::qpSpace, WWWTranscoder::qpForbidden, true)),
                  c.quoted)
            << c.input;
        EXPECT_EQ(WWWTranscoder::SevenBitClean(BytesOf(c.input)), c.clean) << c.input;
    }
    EXPECT_EQ(WWWTranscoder::QPEncode(Text("é a"), System::Text::Encoding::get_UTF8())->ToUtf8(), "=C3=A9_a");
    EXPECT_FALSE(WWWTranscoder::SevenBitClean(Text("é"), System::Text::Encoding::get_UTF8()));
    EXPECT_TRUE(WWWTranscoder::SevenBitClean(Text("e"), System::Text::Encoding::get_UTF8()));
}

TEST_F(Downloads, ResponseHeadersAreKeyedInAnyCaseWithRepeatedKeysJoined)
{
    Recorded().headers = "HTTP/1.1 200 OK\r\nSet-Cookie: a=1\r\nContent-type: text/plain\r\n"
                         "no separator\r\nset-cookie: b=2\nX-Empty: \r\n";
    auto download = morlat::New<WWW>(Text("http://scores.example/"));
    morlat::Ref<WWW::Headers> headers = download->get_responseHeaders();
    EXPECT_EQ(headers->get_Count(), 4);
    struct Case
    {
        const char* key;
        const char* value;
    };
    const Case cases[] = {
        {"STATUS", "HTTP/1.1 200 OK"},
        {"set-cookie", "a=1, b=2"},
        {"SET-COOKIE", "a=1, b=2"},
        {"content-TYPE", "text/plain"},
        {"x-empty", ""},
    };
    for (const Case& c : cases)
    {
        morlat::Ref<System::String> value;
        ASSERT_TRUE(headers->TryGetValue(Text(c.key), value)) << c.key;
        EXPECT_EQ(value->ToUtf8(), c.value) << c.key;
    }
    auto keys = headers->GetEnumerator();
    std::string stored;
    while (keys->MoveNext())
        stored += keys->get_Current().key->ToUtf8() + ";";
    EXPECT_EQ(stored, "STATUS;SET-COOKIE;CONTENT-TYPE;X-EMPTY;") << "keys are stored in upper case";

    // A first line that is no status line is read as a header.
    Recorded().headers = "Server: test";
    EXPECT_EQ(download->get_responseHeaders()->get_Count(), 1);
    Recorded().nullHeaders = true;
    EXPECT_EQ(RaisedBy([&] { download->get_responseHeaders(); }), "ArgumentNullException");
}

TEST_F(Downloads, TextAndHeadersRaiseUntilDoneWithTheirOwnMessages)
{
    Recorded().done = false;
    auto download = morlat::New<WWW>(Text("http://scores.example/"));
    std::string messages[2];
    int i = 0;
    for (auto read : {+[](WWW* d) { d->get_text(); }, +[](WWW* d) { d->get_responseHeaders(); }})
    {
        try
        {
            read(download.Get());
        }
        catch (const morlat::Thrown<VemroEngine::VemroException>& thrown)
        {
            messages[i] = thrown.Get()->get_Message()->ToUtf8();
        }
        EXPECT_FALSE(messages[i].empty()) << i;
        ++i;
    }
    EXPECT_NE(messages[0], messages[1]);
}

TEST_F(Downloads, TheTextIsDecodedWithTheCharsetTheResponseNames)
{
    const std::string utf16("\x4d\xd6\x38\xae\xd9\xb3", 6); // 홍길동, little-endian
    const std::string utf8 = "\xed\x99\x8d\xea\xb8\xb8\xeb\x8f\x99";
    const std::string eucKr = "\xc8\xab\xb1\xe6\xb5\xbf";
    struct Case
    {
        const char* contentType; // null: no such header
        std::string body;
        const char* text;
        bool logged;
    };
    const Case cases[] = {
        {"text/plain; charset='utf-16'; x", utf16, "홍길동", false},
        {"text/plain; CHARSET = \" utf-16 \"", utf16, "홍길동", false},
        {"text/plain; charset=us-ascii", "abc", "abc", false},
        {"text/html; charset=EUC-KR", eucKr, "홍길동", false},
        {"text/html; charset=\"euc-kr//IGNORE\"", utf8, "홍길동", true},
        {"text/plain", utf8, "홍길동", false},
        {nullptr, utf8, "홍길동", false},
        {"text/plain; charset", utf8, "홍길동", false},
        {"text/plain; charset=x-klingon", utf8, "홍길동", true},
    };
    for (const Case& c : cases)
    {
        DownloadStandIn::Reset();
        Recorded().headers =
            "HTTP/1.1 200 OK\r\n" + (c.contentType ? "Content-Type: " + std::string(c.contentType) : "");
        Recorded().body = c.body;
        auto download = morlat::New<WWW>(Text("http://scores.example/"));
        EXPECT_EQ(download->get_text()->ToUtf8(), c.text) << (c.contentType ? c.contentType : "none");
        if (c.logged)
        {
            ASSERT_EQ(Recorded().logged.size(), 1u) << c.contentType;
            const std::string name = std::string(c.contentType).find("klingon") != std::string::npos
                                         ? "x-klingon"
                                         : "euc-kr//IGNORE";
            EXPECT_EQ(Recorded().logged[0], "Unsupported encoding: '" + name + "'");
        }
        else
            EXPECT_TRUE(Recorded().logged.empty()) << c.contentType;
    }
}

TEST_F(Downloads, EachConstructorAsksNativeCodeForItsOwnRequest)
{
    auto headers = morlat::New<WWW::Headers>();
    headers->set_Item(Text("B"), Text("2"));
    headers->set_Item(Text("A"), Text("1"));
    morlat::New<WWW>(Text("u1"));
    morlat::New<WWW>(Text("u2"), BytesOf("body"));
    morlat::New<WWW>(Text("u3"), BytesOf("body"), headers);
    morlat::New<WWW>(Text("u4"), BytesOf("body"), morlat::Ref<WWW::Headers>());
    WWW::LoadFromCacheOrDownload(Text("u5"), 5);
    WWW::LoadFromCacheOrDownload(Text("u6"), 7, 99u);
    WWW::LoadFromCacheOrDownload(Text("u7"), VemroEngine::Hash128(1, 2, 3, 4));
    WWW::LoadFromCacheOrDownload(Text("u8"), VemroEngine::Hash128(1, 2, 3, 4), 8u);
    EXPECT_EQ(RaisedBy([] { morlat::New<WWW>(Text("u9"), morlat::Ref<WWWForm>()); }),
              "NullReferenceException");
    const std::vector<std::string> expected = {
        "InitWWW(u1,null,null)",   "InitWWW(u2,body,null)",   "InitWWW(u3,body,B|2|A|1)",
        "InitWWW(u4,body,null)",   "CachedWWW(u5,0,0,0,5,0)", "CachedWWW(u6,0,0,0,7,99)",
        "CachedWWW(u7,1,2,3,4,0)", "CachedWWW(u8,1,2,3,4,8)",
    };
    EXPECT_EQ(Recorded().calls, expected) << "a null form starts nothing";
}

} // namespace
