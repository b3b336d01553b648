#include <gtest/gtest.h>

#include <string>

#include "Platform/morlat/Enumerator.h"
#include "Platform/morlat/Metadata.h"
#include "Platform/morlat/MorlatApi.h"
#include "Runtime/Mono/ScriptingTwins.h"
#include "Runtime/bindings/ScriptingBindingsRegistration.h"
#include "Runtime/content/WWW.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "TestSupport/ScriptedWorld.h"

// The managed WWW as coroutines see it: a twin whose native pointer is the download.
namespace VemroEngine
{
class WWW final : public System::Object
{
    MORLAT_CLASS(WWW, System::Object, "VemroEngine.dll", "VemroEngine", "WWW")
    WWW() = default;
    void* m_Ptr;
};
} // namespace VemroEngine

namespace DownloadScripts
{
using Enumerator = morlat::Ref<System::Collections::IEnumerator>;

class Fetcher final : public VemroEngine::MonoBehaviour
{
    MORLAT_CLASS(Fetcher, VemroEngine::MonoBehaviour, "Assembly-CSharp.dll", "Net", "Fetcher")
    Fetcher() = default;
};

Enumerator Fetch(morlat::Ref<VemroEngine::WWW> download)
{
    ScriptedWorld::ScriptCalls().push_back("asked");
    co_yield morlat::Ref<System::Object>(download.Get());
    ScriptedWorld::ScriptCalls().push_back("got");
}
} // namespace DownloadScripts

void TouchDownloadScriptClasses()
{
    VemroEngine::WWW::StaticClass();
    DownloadScripts::Fetcher::StaticClass();
}

namespace
{
// A download whose end the test decides.
class ScriptedDownload final : public WWW
{
public:
    ScriptedDownload() noexcept : WWW(false, Hash128(), 0) {}
    const uint8_t* GetData() override { return nullptr; }
    size_t GetSize() override { return 0; }
    double GetETA() override { return 0.0; }
    void Cancel() override { cancelled = true; }
    bool IsDone() override { return done || cancelled; }
    float GetProgress() override { return done ? 1.f : 0.f; }
    float GetUploadProgress() override { return 1.f; }
    const core::string& GetUrl() const override { return m_Url; }
    bool IsDownloadDone() override { return IsDone(); }
    void BlockUntilDone() override {}
    WWWType GetType() const override { return kWWWTypePlatform; }
    bool Update() override { return true; }

    bool done = false;
    bool cancelled = false;

private:
    AssetBundle* GetAssetBundleAfterWait() override { return nullptr; }
    core::string m_Url{"http://127.0.0.1/none"};
};

class CoroutineDownloadWait : public ScriptedWorld::ScriptedWorldTest
{
protected:
    void SetUp() override
    {
        ScriptedWorldTest::SetUp();
        // StartCoroutine reaches the engine through its internal calls.
        RegisterAllInternalCalls();
        m_Download = VEMRO_NEW(ScriptedDownload, kMemWebRequest)();
        m_Managed = morlat::New<VemroEngine::WWW>();
        m_Managed->m_Ptr = static_cast<::WWW*>(m_Download);
        m_Behaviour = &Attach(Make("fetcher"), DownloadScripts::Fetcher::StaticClass());
        Calls();
    }
    void TearDown() override
    {
        m_Download->Release();
        ScriptedWorldTest::TearDown();
    }

    DownloadScripts::Fetcher& Script()
    {
        return *static_cast<DownloadScripts::Fetcher*>(m_Behaviour->GetInstance());
    }

    ScriptedDownload* m_Download = nullptr;
    morlat::Ref<VemroEngine::WWW> m_Managed;
    ::MonoBehaviour* m_Behaviour = nullptr;
};

TEST_F(CoroutineDownloadWait, TheCoroutineGoesOnOnlyOnceTheDownloadIsDone)
{
    Script().StartCoroutine(DownloadScripts::Fetch(m_Managed));
    EXPECT_EQ(Calls(), "asked ");
    EXPECT_EQ(m_Download->GetRefCount(), 2) << "the wait holds the download";
    Frame();
    Frame();
    EXPECT_EQ(Calls(), "");
    m_Download->done = true;
    Frame();
    EXPECT_EQ(Calls(), "got ");
    EXPECT_EQ(m_Download->GetRefCount(), 1);
    Frame();
    EXPECT_EQ(Calls(), "");
    EXPECT_FALSE(m_Download->cancelled);
}

TEST_F(CoroutineDownloadWait, StoppingTheCoroutineGivesTheDownloadUp)
{
    Script().StartCoroutine(DownloadScripts::Fetch(m_Managed));
    Frame();
    Script().StopAllCoroutines();
    Frame();
    EXPECT_TRUE(m_Download->cancelled);
    EXPECT_EQ(m_Download->GetRefCount(), 1) << "the wait let the download go";
    Frame();
    EXPECT_EQ(Calls(), "asked ") << "a stopped coroutine never goes on";
}

TEST_F(CoroutineDownloadWait, ADisposedDownloadLetsTheCoroutineGoOnNextFrame)
{
    m_Managed->m_Ptr = nullptr;
    Script().StartCoroutine(DownloadScripts::Fetch(m_Managed));
    EXPECT_EQ(Calls(), "asked ");
    Frame();
    EXPECT_EQ(Calls(), "got ");
}
} // namespace
