// Scripts' web requests and legacy downloads against an HTTP server the test starts on 127.0.0.1.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "Classes/Vemro/WWWConnection.h"
#include "Platform/ios/URLConnection.h"
#include "Platform/morlat/Enumerator.h"
#include "Platform/morlat/InternalCall.h"
#include "Platform/morlat/MorlatApi.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingTwins.h"
#include "Runtime/bindings/ScriptingBindingsRegistration.h"
#include "Runtime/content/WWW.h"
#include "Runtime/content/WebRequest.h"
#include "Runtime/core/jobs/BackgroundJobQueue.h"
#include "Runtime/core/jobs/Jobs.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "ScriptApi/Coroutine.h"
#include "ScriptApi/WWW.h"
#include "ScriptApi/WebRequest.h"
#include "TestSupport/HttpTestServer.h"
#include "TestSupport/ScriptedWorld.h"

using morlat::Ref;
namespace Net = VemroEngine::Networking;

namespace WebScripts
{
std::string gUrl;
std::string gBody;
std::string gError = "unset";

// Fetches gUrl from its Start and keeps what came back.
class Fetcher final : public VemroEngine::MonoBehaviour
{
    MORLAT_CLASS(Fetcher, VemroEngine::MonoBehaviour, "Assembly-CSharp.dll", "Net", "Fetcher")
    MORLAT_MEMBERS(Fetcher);
    Fetcher() = default;

    Ref<System::Collections::IEnumerator> Start()
    {
        Ref<Net::VemroWebRequest> request =
            morlat::New<Net::VemroWebRequest>(System::String::FromUtf8(gUrl.c_str()));
        request->set_downloadHandler(morlat::New<Net::DownloadHandlerBuffer>());
        co_yield request->Send();
        Ref<System::String> error = request->get_error();
        gError = error.IsNull() ? "null" : error->ToUtf8();
        Ref<Net::DownloadHandler> handler = request->get_downloadHandler();
        gBody = static_cast<Net::DownloadHandlerBuffer*>(handler.Get())->get_text()->ToUtf8();
        request->Dispose();
    }
};
} // namespace WebScripts

MORLAT_DESCRIBE(WebScripts::Fetcher, r)
{
    r.method("Start", &WebScripts::Fetcher::Start);
}

void ScriptedWorld::TouchScriptClasses()
{
    WebScripts::Fetcher::StaticClass();
}

namespace
{
using ScriptedWorld::RaisedBy;
using vemro_test::HttpTestResponse;

Ref<System::String> Text(const char* utf8)
{
    return System::String::FromUtf8(utf8);
}

// A clock the idle time-outs of connections read; the test moves it.
class SteppedClock final : public host::Clock
{
public:
    double Now() const noexcept override { return m_Now.load(); }
    bool IsVirtual() const noexcept override { return true; }
    void Advance(double seconds) { m_Now.store(m_Now.load() + seconds); }

private:
    std::atomic<double> m_Now{1000.0};
};

class WebBindings : public ScriptedWorld::ScriptedWorldTest
{
protected:
    void SetUp() override
    {
        ScriptedWorldTest::SetUp();
        ASSERT_TRUE(m_Server.IsRunning());
        RegisterAllInternalCalls();
        RegisterWWWConnectionClasses();
        CreateJobQueues();
        InitializeWebRequestSystem();
    }
    void TearDown() override
    {
        for (int i = 0; i < 20; ++i)
            PumpOnce();
        ShutdownWebRequestSystem();
        DestroyJobQueues();
        host::URLConnection::SetClock(nullptr);
        ScriptedWorldTest::TearDown();
    }

    // What the frame does with the work other threads hand to the main thread.
    void PumpOnce()
    {
        GetBackgroundJobQueue()->ExecuteMainThreadJobs();
        morlat_run_main_thread_posts();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The bound only ends a broken run.
    bool PumpUntil(const std::function<bool()>& done)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done())
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            PumpOnce();
            Frame();
        }
        return true;
    }

    vemro_test::HttpTestServer m_Server{64};
};

TEST_F(WebBindings, AScriptYieldsTheSentRequestAndReadsTheBody)
{
    HttpTestResponse slow;
    slow.body = "strike three";
    slow.pieceSize = 4;
    slow.pieceDelayMilliseconds = 5;
    m_Server.Route("/pitch", slow);
    WebScripts::gUrl = m_Server.Url("/pitch");
    WebScripts::gBody.clear();
    WebScripts::gError = "unset";
    GameObject& holder = Make("fetcher", nullptr, false);
    Attach(holder, WebScripts::Fetcher::StaticClass());
    holder.Activate();
    ASSERT_TRUE(PumpUntil([] { return WebScripts::gError != "unset"; })) << m_Log.Take();
    EXPECT_EQ(WebScripts::gError, "null");
    EXPECT_EQ(WebScripts::gBody, "strike three");
    const std::vector<vemro_test::HttpTestRequest> log = m_Server.Requests();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].method, "GET");
}

TEST_F(WebBindings, ASentRequestRefusesEveryChangeWithTheCallsOwnText)
{
    HttpTestResponse ball;
    ball.body = "ball";
    m_Server.Route("/sent", ball);
    Ref<Net::VemroWebRequest> request =
        morlat::New<Net::VemroWebRequest>(Text(m_Server.Url("/sent").c_str()));
    Ref<Net::DownloadHandlerBuffer> buffer = morlat::New<Net::DownloadHandlerBuffer>();
    request->set_downloadHandler(buffer);
    Ref<VemroEngine::AsyncOperation> operation = request->Send();
    ASSERT_FALSE(operation.IsNull());
    const std::string sent = "InvalidOperationException: VemroWebRequest has already been sent";
    struct Case
    {
        std::function<void()> change;
        std::string raised;
    };
    const Case cases[] = {
        {[&] { request->Send(); }, sent + "; cannot begin sending the request again"},
        {[&] { request->set_url(Text("http://127.0.0.1:1/other")); },
         sent + " and its URL cannot be altered"},
        {[&] { request->set_method(Text("post")); },
         sent + " and its request method can no longer be altered"},
        {[&] { request->set_method(Text("patch")); },
         sent + " and its request method can no longer be altered"},
        {[&] { request->SetRequestHeader(Text("X-Team"), Text("Lions")); },
         sent + " and its request headers cannot be altered"},
        {[&] { request->set_uploadHandler(nullptr); }, sent + "; cannot modify the upload handler"},
        {[&] { request->set_downloadHandler(nullptr); }, sent + "; cannot modify the download handler"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RaisedBy(c.change), c.raised);
    EXPECT_EQ(request->get_url()->ToUtf8(), m_Server.Url("/sent"));
    ASSERT_TRUE(PumpUntil([&] { return operation->get_isDone(); }));
    EXPECT_TRUE(request->get_isDone());
    EXPECT_FALSE(request->get_isError());
    EXPECT_TRUE(request->get_error().IsNull());
    EXPECT_EQ(request->get_downloadProgress(), 1.0f);
    EXPECT_EQ(request->get_downloadHandler().Get(), buffer.Get());
    request->Dispose();
    buffer->Dispose();
}

TEST_F(WebBindings, ABufferGivesItsBodyOnlyOnceTheBodyIsComplete)
{
    HttpTestResponse slow;
    slow.body = "double play";
    slow.pieceSize = 2;
    slow.pieceDelayMilliseconds = 40;
    m_Server.Route("/slow", slow);
    Ref<Net::VemroWebRequest> request =
        morlat::New<Net::VemroWebRequest>(Text(m_Server.Url("/slow").c_str()));
    Ref<Net::DownloadHandlerBuffer> buffer = morlat::New<Net::DownloadHandlerBuffer>();
    request->set_downloadHandler(buffer);
    request->Send();
    ASSERT_TRUE(PumpUntil([&] { return request->get_downloadedBytes() > 0; }));
    // The connection's thread may still grow and move the body: nothing of it is handed out yet.
    if (!request->get_isDone())
    {
        EXPECT_EQ(buffer->get_data()->get_Length(), 0);
        EXPECT_EQ(buffer->get_text()->ToUtf8(), "");
    }
    ASSERT_TRUE(PumpUntil([&] { return request->get_isDone(); }));
    EXPECT_EQ(request->get_downloadedBytes(), 11u);
    EXPECT_EQ(buffer->get_data()->get_Length(), 11);
    EXPECT_EQ(buffer->get_text()->ToUtf8(), "double play");
    request->Dispose();
    buffer->Dispose();
}

TEST_F(WebBindings, AnUnsentRequestTakesItsSettingsAndHandlers)
{
    Ref<Net::VemroWebRequest> request = morlat::New<Net::VemroWebRequest>(Text("http://127.0.0.1:1/a"));
    EXPECT_EQ(request->get_downloadProgress(), -1.0f);
    EXPECT_TRUE(request->get_error().IsNull());
    EXPECT_FALSE(request->get_isDone());
    EXPECT_TRUE(request->get_uploadHandler().IsNull());
    EXPECT_TRUE(request->get_downloadHandler().IsNull());
    EXPECT_EQ(RaisedBy([&] { request->SetRequestHeader(Text("Content-Length"), Text("5")); }),
              "InvalidOperationException: Cannot override system-specified headers");
    EXPECT_EQ(RaisedBy([&] { request->SetRequestHeader(Text("X-Bad"), Text("a\r\nInjected: yes")); }),
              "InvalidOperationException: Header value contains invalid characters");
    request->SetRequestHeader(Text("X-Team"), Text("Lions"));
    request->set_url(Text("http://127.0.0.1:1/b"));
    EXPECT_EQ(request->get_url()->ToUtf8(), "http://127.0.0.1:1/b");

    // An empty payload is refused; none at all makes a handler without data.
    EXPECT_EQ(RaisedBy([] { morlat::New<Net::UploadHandlerRaw>(morlat::Array<uint8_t>::New(0)); }),
              "ArgumentException: Cannot create a data handler without payload data");
    Ref<Net::UploadHandlerRaw> none = morlat::New<Net::UploadHandlerRaw>(nullptr);
    EXPECT_NE(none->m_Ptr, 0);
    Ref<Net::DownloadHandlerBuffer> buffer = morlat::New<Net::DownloadHandlerBuffer>();
    EXPECT_EQ(buffer->get_text()->ToUtf8(), "");
    EXPECT_EQ(buffer->get_data()->get_Length(), 0);

    request->set_uploadHandler(none);
    request->set_downloadHandler(buffer);
    EXPECT_EQ(request->get_uploadHandler().Get(), none.Get());
    EXPECT_EQ(request->get_downloadHandler().Get(), buffer.Get());
    // The request keeps its handlers after their own objects are gone, but cannot hand them out.
    buffer->Dispose();
    none->Dispose();
    EXPECT_EQ(RaisedBy([&] { request->get_downloadHandler(); }),
              "NullReferenceException: DownloadHandler has already been destroyed");
    EXPECT_EQ(RaisedBy([&] { request->get_uploadHandler(); }),
              "NullReferenceException: UploadHandler has already been destroyed");
    EXPECT_EQ(RaisedBy([&] { buffer->get_text(); }),
              "NullReferenceException: DownloadHandlerBuffer has already been destroyed");
    request->set_downloadHandler(nullptr);
    EXPECT_TRUE(request->get_downloadHandler().IsNull());
    // Disposing the request disposes its handlers, and asks for a destroyed one in vain.
    EXPECT_EQ(RaisedBy([&] { request->Dispose(); }),
              "NullReferenceException: UploadHandler has already been destroyed");
    request->set_disposeUploadHandlerOnDispose(false);
    request->Dispose();
}

TEST_F(WebBindings, EveryCallOnADisposedRequestRaisesAndDisposingAgainOnlyLooksForItsHandlers)
{
    Ref<Net::VemroWebRequest> request = morlat::New<Net::VemroWebRequest>(Text("http://127.0.0.1:1/gone"));
    request->Dispose();
    EXPECT_EQ(request->m_Ptr, 0);
    EXPECT_EQ(RaisedBy([&] { request->Dispose(); }),
              "NullReferenceException: VemroWebRequest has already been destroyed");
    request->set_disposeDownloadHandlerOnDispose(false);
    request->set_disposeUploadHandlerOnDispose(false);
    request->Dispose();
    const std::function<void()> calls[] = {
        [&] { request->Send(); },
        [&] { request->Abort(); },
        [&] { request->get_url(); },
        [&] { request->set_url(Text("x")); },
        [&] { request->get_error(); },
        [&] { request->get_isDone(); },
        [&] { request->get_downloadProgress(); },
        [&] { request->get_downloadedBytes(); },
        [&] { request->get_downloadHandler(); },
        [&] { request->set_method(Text("post")); },
    };
    for (const auto& call : calls)
        EXPECT_EQ(RaisedBy(call), "NullReferenceException: VemroWebRequest has already been destroyed");
}

TEST_F(WebBindings, AQuietServerEndsTheRequestWithRequestTimeout)
{
    HttpTestResponse silent;
    silent.neverAnswer = true;
    m_Server.Route("/silent", silent);
    SteppedClock clock;
    host::URLConnection::SetClock(&clock);
    Ref<Net::VemroWebRequest> request =
        morlat::New<Net::VemroWebRequest>(Text(m_Server.Url("/silent").c_str()));
    request->set_downloadHandler(morlat::New<Net::DownloadHandlerBuffer>());
    Ref<VemroEngine::AsyncOperation> operation = request->Send();
    ASSERT_TRUE(m_Server.WaitForRequests(1, 20.0));
    EXPECT_FALSE(operation->get_isDone());
    EXPECT_TRUE(request->get_error().IsNull()) << "no text while the request is in progress";
    clock.Advance(WebRequestTransport::kConnectionIdleTimeoutSeconds + 1.0);
    ASSERT_TRUE(PumpUntil([&] { return request->get_isDone(); }));
    EXPECT_TRUE(request->get_isError());
    EXPECT_EQ(request->get_error()->ToUtf8(), "Request timeout");
    Ref<Net::DownloadHandler> handler = request->get_downloadHandler();
    request->Dispose();
    handler->Dispose();
}

TEST_F(WebBindings, ReleasesFromAnotherThreadWaitForTheMainThread)
{
    Ref<Net::VemroWebRequest> request = morlat::New<Net::VemroWebRequest>(Text("http://127.0.0.1:1/keep"));
    Ref<Net::DownloadHandlerBuffer> buffer = morlat::New<Net::DownloadHandlerBuffer>();
    request->set_downloadHandler(buffer);
    morlat_run_main_thread_posts();
    std::thread finalizer([&] { buffer->Finalize(); });
    finalizer.join();
    EXPECT_EQ(buffer->m_Ptr, 0) << "the script object lets go at once";
    EXPECT_EQ(request->get_downloadHandler().Get(), buffer.Get()) << "the handler is still linked";
    EXPECT_EQ(morlat_run_main_thread_posts(), 1);
    EXPECT_EQ(RaisedBy([&] { request->get_downloadHandler(); }),
              "NullReferenceException: DownloadHandler has already been destroyed");

    // The request's own handler lookup finds the destroyed handler and raises; the request is
    // released all the same.
    std::string raised;
    std::thread requestFinalizer([&] { raised = RaisedBy([&] { request->Finalize(); }); });
    requestFinalizer.join();
    EXPECT_EQ(raised, "NullReferenceException: DownloadHandler has already been destroyed");
    EXPECT_EQ(request->m_Ptr, 0);
    EXPECT_EQ(morlat_run_main_thread_posts(), 1);
}

// ---- WWW ------------------------------------------------------------------------------------

Ref<morlat::Array<Ref<System::String>>> Headers(std::initializer_list<const char*> texts)
{
    auto array = morlat::Array<Ref<System::String>>::New(int64_t(texts.size()));
    int64_t i = 0;
    for (const char* text : texts)
        (*array)[i++] = Text(text);
    return array;
}

TEST_F(WebBindings, DownloadHeadersAreNameValuePairsWhereTheLastValueWins)
{
    m_Server.Route("/headers", HttpTestResponse{});
    Ref<VemroEngine::WWW> download = morlat::New<VemroEngine::WWW>(
        Text(m_Server.Url("/headers").c_str()), nullptr, Headers({"A", "1", "A", "2", "B"}));
    ASSERT_TRUE(PumpUntil([&] { return download->get_isDone(); }));
    const std::vector<vemro_test::HttpTestRequest> log = m_Server.Requests();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].method, "GET");
    ASSERT_NE(log[0].Header("A"), nullptr);
    EXPECT_EQ(*log[0].Header("A"), "2");
    EXPECT_EQ(log[0].Header("B"), nullptr);
    size_t named = 0;
    for (const auto& header : log[0].headers)
        named += header.first == "A" ? 1 : 0;
    EXPECT_EQ(named, 1u);
    download->Dispose();
}

TEST_F(WebBindings, DownloadBytesAreEmptyWhileRunningAndTheBodyOnceDone)
{
    HttpTestResponse slow;
    slow.body = "home run";
    slow.pieceSize = 2;
    slow.pieceDelayMilliseconds = 30;
    m_Server.Route("/slow", slow);
    auto post = morlat::Array<uint8_t>::New(3);
    (*post)[0] = 'b';
    (*post)[1] = 'a';
    (*post)[2] = 't';
    Ref<VemroEngine::WWW> download = morlat::New<VemroEngine::WWW>(Text(m_Server.Url("/slow").c_str()), post);
    ASSERT_TRUE(m_Server.WaitForRequests(1, 20.0));
    if (!download->get_isDone())
    {
        Ref<morlat::Array<uint8_t>> running = download->get_bytes();
        ASSERT_FALSE(running.IsNull());
        EXPECT_EQ(running->get_Length(), 0);
    }
    EXPECT_EQ(download->get_url()->ToUtf8(), m_Server.Url("/slow"));
    ASSERT_TRUE(PumpUntil([&] { return download->get_isDone(); }));
    EXPECT_TRUE(download->get_error().IsNull());
    Ref<morlat::Array<uint8_t>> bytes = download->get_bytes();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes->Elements()), size_t(bytes->get_Length())),
              "home run");
    EXPECT_NE(download->get_responseHeadersString()->ToUtf8().find("Content-Length: 8"), std::string::npos);
    const std::vector<vemro_test::HttpTestRequest> log = m_Server.Requests();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].method, "POST");
    EXPECT_EQ(log[0].body, "bat");
    ASSERT_NE(log[0].Header("X-Vemro-Version"), nullptr);
    download->Dispose();
}

TEST_F(WebBindings, ADisposedDownloadRaisesOnEveryQuery)
{
    HttpTestResponse silent;
    silent.neverAnswer = true;
    m_Server.Route("/never", silent);
    Ref<VemroEngine::WWW> download = morlat::New<VemroEngine::WWW>(Text(m_Server.Url("/never").c_str()));
    ASSERT_TRUE(m_Server.WaitForRequests(1, 20.0));
    EXPECT_EQ(download->get_bytes()->get_Length(), 0);
    download->Dispose();
    download->Dispose();
    const std::function<void()> queries[] = {
        [&] { download->get_url(); },         [&] { download->get_isDone(); },
        [&] { download->get_progress(); },    [&] { download->get_error(); },
        [&] { download->get_bytes(); },       [&] { download->get_responseHeadersString(); },
        [&] { download->get_assetBundle(); },
    };
    for (const auto& query : queries)
        EXPECT_EQ(RaisedBy(query), "NullReferenceException: WWW class has already been disposed.");
    // The cancelled download is released on a worker; the queue's end waits for it.
}

// A download whose state the test sets.
class StubDownload final : public WWW
{
public:
    StubDownload(WWWType type, const char* error, bool complete, const char* data) noexcept
        : WWW(false, Hash128(), 0), m_Type(type), m_Complete(complete), m_Data(data)
    {
        if (error != nullptr)
            SetError(error);
    }
    const uint8_t* GetData() override
    {
        return m_Data != nullptr ? reinterpret_cast<const uint8_t*>(m_Data) : nullptr;
    }
    size_t GetSize() override { return m_Data != nullptr ? std::strlen(m_Data) : 0; }
    double GetETA() override { return 0.0; }
    void Cancel() override {}
    float GetProgress() override { return 0.5f; }
    float GetUploadProgress() override { return 0.0f; }
    const core::string& GetUrl() const override { return m_Url; }
    bool IsDownloadDone() override { return m_Complete; }
    void BlockUntilDone() override {}
    WWWType GetType() const override { return m_Type; }
    bool Update() override { return m_Complete; }

protected:
    AssetBundle* GetAssetBundleAfterWait() override { return nullptr; }

private:
    WWWType m_Type;
    bool m_Complete;
    const char* m_Data;
    core::string m_Url{"http://127.0.0.1:1/stub"};
};

TEST_F(WebBindings, DownloadBytesFollowTheErrorAndCompleteness)
{
    struct Case
    {
        WWWType type;
        const char* error;
        bool complete;
        const char* data;
        const char* bytes; // null: no array
        bool logged;
    };
    const Case cases[] = {
        {kWWWTypePlatform, nullptr, false, "par", "", false},     // still running
        {kWWWTypePlatform, nullptr, true, "full", "full", false}, // complete
        {kWWWTypePlatform, "reset", false, "par", "par", false},  // failed: what arrived
        {kWWWTypePlatform, "reset", true, nullptr, "", false},    // failed before any data
        {kWWWTypeCached, nullptr, true, "bundle", nullptr, true}, // bundles only
    };
    typedef System::Array* (*Bytes)(System::Object*);
    const Bytes bytes =
        reinterpret_cast<Bytes>(const_cast<void*>(morlat::ResolveInternalCall("VemroEngine.WWW::get_bytes")));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.data != nullptr ? c.data : "(none)") +
                     (c.error != nullptr ? " error" : ""));
        StubDownload* stub = VEMRO_NEW(StubDownload, kMemWebRequest)(c.type, c.error, c.complete, c.data);
        System::Object* download = ScriptingObjectNew(VemroEngine::WWW::StaticClass());
        ScriptingObjectSetCachedPtr(download, static_cast<WWW*>(stub));
        auto* array = static_cast<morlat::Array<uint8_t>*>(bytes(download));
        if (c.bytes == nullptr)
            EXPECT_EQ(array, nullptr);
        else
        {
            ASSERT_NE(array, nullptr);
            EXPECT_EQ(
                std::string(reinterpret_cast<const char*>(array->Elements()), size_t(array->get_Length())),
                c.bytes);
        }
        EXPECT_EQ(m_Log.Take().find("WWWCached data can only be accessed using the assetBundle property!") !=
                      std::string::npos,
                  c.logged);
        typedef void (*Destroy)(System::Object*, bool);
        reinterpret_cast<Destroy>(
            const_cast<void*>(morlat::ResolveInternalCall("VemroEngine.WWW::DestroyWWW")))(download, false);
        EXPECT_EQ(ScriptingObjectGetCachedPtr(download), nullptr);
    }
}
} // namespace
