// What a script's web request asks of native code: verbs, headers, the standard requests and
// which handlers go with a disposed request.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Platform/morlat/Exception.h"
#include "Platform/morlat/MorlatApi.h"
#include "Platform/morlat/String.h"
#include "ScriptApi/WWWForm.h"
#include "ScriptApi/WebRequest.h"
#include "ScriptApi/tests/www/DownloadStandIns.h"

namespace RequestScripts
{
// A handler kind that keeps its body on the managed side, to reach the base text decoding.
class HeldBody final : public VemroEngine::Networking::DownloadHandler
{
    MORLAT_CLASS(HeldBody, VemroEngine::Networking::DownloadHandler, "Assembly-CSharp.dll", "RequestTests",
                 "HeldBody")
    MORLAT_MEMBERS(HeldBody);
    HeldBody() = default;
    morlat::Ref<morlat::Array<uint8_t>> GetData() override { return m_Body; }
    morlat::Ref<morlat::Array<uint8_t>> m_Body;
};
} // namespace RequestScripts

MORLAT_DESCRIBE(RequestScripts::HeldBody, r)
{
    r.field("m_Body", &HeldBody::m_Body);
}

namespace
{
using namespace VemroEngine::Networking;
using Calls = std::vector<std::string>;

using DownloadStandIn::RaisedBy;
using DownloadStandIn::Text;

class WebRequests : public testing::Test
{
protected:
    void SetUp() override { DownloadStandIn::Reset(); }
    Calls& Recorded() { return DownloadStandIn::Recorded().calls; }
    // The calls since the last look.
    Calls Taken()
    {
        Calls taken = Recorded();
        Recorded().clear();
        return taken;
    }
};

TEST_F(WebRequests, AVerbInAnyCaseSelectsItsNumberAndAnyOtherIsSentUpperCased)
{
    auto request = morlat::New<VemroWebRequest>();
    struct Case
    {
        const char* method;
        const char* call; // "" when it raises
    };
    const Case cases[] = {
        {"post", "SetMethod(1)"},
        {"GET", "SetMethod(0)"},
        {"Put", "SetMethod(2)"},
        {"hEaD", "SetMethod(3)"},
        {"Patch", "SetCustomMethod(PATCH)"},
        {"GETX", "SetCustomMethod(GETX)"},
        {"", ""},
        {nullptr, ""},
    };
    for (const Case& c : cases)
    {
        Taken();
        const std::string raised = RaisedBy([&] { request->set_method(Text(c.method)); });
        if (*c.call == '\0')
        {
            EXPECT_EQ(raised, "ArgumentException") << (c.method ? c.method : "null");
            EXPECT_TRUE(Taken().empty());
        }
        else
            EXPECT_EQ(Taken(), Calls{c.call}) << c.method;
    }
}

TEST_F(WebRequests, AHeaderNeedsANameAndAValueThatMayBeEmpty)
{
    auto request = morlat::New<VemroWebRequest>();
    Taken();
    struct Case
    {
        const char* name;
        const char* value;
        const char* raised;
    };
    const Case cases[] = {
        {"X-Team", "Lions", ""},
        {"X-Team", "", ""},
        {"X-Team", nullptr, "ArgumentException"},
        {"", "v", "ArgumentException"},
        {nullptr, "v", "ArgumentException"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RaisedBy([&] { request->SetRequestHeader(Text(c.name), Text(c.value)); }), c.raised)
            << (c.name ? c.name : "null") << "/" << (c.value ? c.value : "null");
    EXPECT_EQ(Taken(), (Calls{"SetHeader(X-Team,Lions)", "SetHeader(X-Team,)"}));
}

TEST_F(WebRequests, TheStandardRequestsAskForTheirVerbHandlersAndCompletedAddress)
{
    VemroWebRequest::Get(Text("scores.example/today"));
    EXPECT_EQ(Taken(), (Calls{"CreateBuffer", "Create", "SetUrl(http://scores.example/today)", "SetMethod(0)",
                              "SetDownload(DownloadHandlerBuffer)", "SetUpload(null)"}));
    VemroWebRequest::GetAssetBundle(Text("/bundles/park"));
    EXPECT_EQ(Taken(),
              (Calls{"CreateBundle(/bundles/park,0)", "Create", "SetUrl(http://localhost/bundles/park)",
                     "SetMethod(0)", "SetDownload(DownloadHandlerAssetBundle)", "SetUpload(null)"}));
    VemroWebRequest::GetAssetBundle(Text("http://cdn.example/park"), 77u);
    EXPECT_EQ(Taken()[0], "CreateBundle(http://cdn.example/park,77)");

    const Calls postStart = {"Create", "SetUrl(http://scores.example/post)", "SetMethod(1)"};
    auto post = [&](morlat::Ref<VemroEngine::WWWForm> form)
    {
        VemroWebRequest::Post(Text("http://scores.example/post"), form);
        Calls calls = Taken();
        EXPECT_EQ(Calls(calls.begin(), calls.begin() + 3), postStart);
        return Calls(calls.begin() + 3, calls.end());
    };
    EXPECT_EQ(post(nullptr), (Calls{"CreateRaw(null)", "SetUpload(UploadHandlerRaw)", "CreateBuffer",
                                    "SetDownload(DownloadHandlerBuffer)"}))
        << "no form: a handler made from null and no headers";
    EXPECT_EQ(post(morlat::New<VemroEngine::WWWForm>()),
              (Calls{"CreateRaw(null)", "SetUpload(UploadHandlerRaw)", "CreateBuffer",
                     "SetDownload(DownloadHandlerBuffer)",
                     "SetHeader(Content-Type,application/x-www-form-urlencoded)"}))
        << "an empty body goes as null, which native code accepts";
    auto form = morlat::New<VemroEngine::WWWForm>();
    form->AddField(Text("runs"), Text("3"));
    EXPECT_EQ(post(form), (Calls{"CreateRaw(runs=3)", "SetUpload(UploadHandlerRaw)", "CreateBuffer",
                                 "SetDownload(DownloadHandlerBuffer)",
                                 "SetHeader(Content-Type,application/x-www-form-urlencoded)"}));
}

TEST_F(WebRequests, DisposingDestroysTheHandlersTheFlagsNameAndThenTheRequest)
{
    auto download = morlat::New<DownloadHandlerBuffer>();
    auto upload = morlat::New<UploadHandlerRaw>(morlat::Ref<morlat::Array<uint8_t>>());
    DownloadStandIn::Recorded().downloadHandler = download.Get();
    DownloadStandIn::Recorded().uploadHandler = upload.Get();
    struct Case
    {
        bool disposeDownload;
        bool disposeUpload;
        Calls calls;
    };
    const Case cases[] = {
        {true,
         true,
         {"GetDownloadHandler", "DestroyDownloadHandler", "GetUploadHandler", "DestroyUploadHandler",
          "Destroy"}},
        {false, true, {"GetUploadHandler", "DestroyUploadHandler", "Destroy"}},
        {true, false, {"GetDownloadHandler", "DestroyDownloadHandler", "Destroy"}},
        {false, false, {"Destroy"}},
    };
    for (const Case& c : cases)
    {
        auto request = morlat::New<VemroWebRequest>();
        EXPECT_TRUE(request->get_disposeDownloadHandlerOnDispose());
        EXPECT_TRUE(request->get_disposeUploadHandlerOnDispose());
        request->set_disposeDownloadHandlerOnDispose(c.disposeDownload);
        request->set_disposeUploadHandlerOnDispose(c.disposeUpload);
        Taken();
        request->Dispose();
        EXPECT_EQ(Taken(), c.calls) << c.disposeDownload << c.disposeUpload;
    }
    // No handler attached: nothing to destroy but the request.
    DownloadStandIn::Recorded().downloadHandler = nullptr;
    DownloadStandIn::Recorded().uploadHandler = nullptr;
    auto bare = morlat::New<VemroWebRequest>();
    Taken();
    bare->Finalize();
    EXPECT_EQ(Taken(), (Calls{"GetDownloadHandler", "GetUploadHandler", "Destroy"}));
}

TEST_F(WebRequests, EachHandlerKindOffersOnlyTheBodyFormsItKeeps)
{
    auto held = morlat::New<RequestScripts::HeldBody>();
    struct Case
    {
        std::string body;
        bool none;
        const char* text;
    };
    const Case cases[] = {{"", true, ""}, {"", false, ""}, {"\xed\x99\x8d run", false, "홍 run"}};
    for (const Case& c : cases)
    {
        held->m_Body = nullptr;
        if (!c.none)
        {
            held->m_Body = morlat::Array<uint8_t>::New(int64_t(c.body.size()));
            if (!c.body.empty())
                std::memcpy(held->m_Body->Elements(), c.body.data(), c.body.size());
        }
        morlat::Ref<System::String> text = held->get_text();
        ASSERT_FALSE(text.IsNull()) << "an empty body reads as the empty text, not null";
        EXPECT_EQ(text->ToUtf8(), c.text);
    }

    auto bundle = morlat::New<DownloadHandlerAssetBundle>(Text("u"), 0u);
    auto clip = morlat::New<DownloadHandlerAudioClip>(Text("u"), VemroEngine::AudioType(13));
    std::string messages[3];
    const std::function<void()> refusals[] = {[&] { bundle->get_data(); }, [&] { bundle->get_text(); },
                                              [&] { clip->get_text(); }};
    for (int i = 0; i < 3; ++i)
    {
        try
        {
            refusals[i]();
        }
        catch (const morlat::Thrown<System::NotSupportedException>& thrown)
        {
            messages[i] = thrown.Get()->get_Message()->ToUtf8();
        }
        EXPECT_FALSE(messages[i].empty()) << i;
    }
    EXPECT_NE(messages[0], messages[1]);
    Taken();
    EXPECT_TRUE(clip->get_data().IsNull());
    EXPECT_EQ(Taken(), Calls{"AudioData"});
    EXPECT_EQ(Recorded().size(), 0u);
}

} // namespace
