#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/morlat/Exception.h"
#include "Platform/morlat/MorlatApi.h"
#include "Platform/morlat/String.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptObjectServices.h"
#include "Runtime/Mono/ScriptingTwins.h"
#include "Runtime/Mono/TextAsset.h"
#include "Runtime/bindings/ScriptingBindingsRegistration.h"
#include "Runtime/content/AssetBundle.h"
#include "Runtime/content/AssetBundleLoadAssetOperation.h"
#include "Runtime/content/AssetBundleLoadOperations.h"
#include "Runtime/content/AssetBundleManager.h"
#include "Runtime/content/AssetBundleManifest.h"
#include "Runtime/content/AsyncReadManager.h"
#include "Runtime/content/FileSystem.h"
#include "Runtime/content/PreloadManager.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/threads/Thread.h"
#include "Runtime/core/utilities/RuntimeInitializeAndCleanup.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/serialize/PersistentManager.h"
#include "Runtime/serialize/PreloadData.h"
#include "ScriptApi/Coroutine.h"
#include "ScriptApi/EngineServices.h"
#include "ScriptApi/Object.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/ScriptingObjectModel.h"
#include "TestSupport/TempFolder.h"
#include "tools/bundle/BundleBuilder.h"

namespace
{
// Bundles loaded by scripts: the object model, the script manager on the engine's managed API,
// and the file services a bundle load reads through.
class ScriptedBundles : public testing::Environment
{
public:
    void SetUp() override
    {
        CreateFileSystem();
        CreateAsyncReadManager();
        StartScriptingObjectModel(
            []() noexcept
            {
                RegisterTextAssetClass();
                RegisterMonoScriptClass();
                RegisterMonoManagerClass();
                RegisterMonoBehaviourClass();
                RegisterPreloadDataClass();
                RegisterAssetBundleClass();
                RegisterAssetBundleManifestClass();
            });
        ExecuteRuntimeInitializers();
        InitPathNamePersistentManager();
        m_Manager = static_cast<MonoManager*>(
            Object::Produce(MonoManager::GetTypeStatic(), 0, kMemManager, kCreateOnMainThread));
        dynamic_array<core::string> assemblies(kMemTempAlloc);
        assemblies.push_back(core::string("VemroEngine.dll"));
        m_Manager->SetAssemblyNames(assemblies);
        SetManagerInTable(ManagerContext::kMonoManager, m_Manager);
        m_Manager->AfterLoad(0);
    }
    void TearDown() override
    {
        ReleasePreloadManager();
        SetManagerInTable(ManagerContext::kMonoManager, nullptr);
        DeleteObjectInternal(m_Manager);
        CleanupPersistentManager();
        ExecuteRuntimeCleanups();
        StopScriptingObjectModel();
        DestroyAsyncReadManager();
    }

private:
    MonoManager* m_Manager = nullptr;
};

MorlatObject* TypeOf(MorlatClass* klass)
{
    return morlat_class_get_type_object(klass);
}

std::string NameOf(Object* object)
{
    return object != nullptr ? object->GetName() : "<none>";
}

TEST(ScriptingTypeAssets, AssetsAreFoundByTheClassOfTheirManagedTwins)
{
    LogCapture log;
    vemro_test::TempFolder folder;
    bundlebuild::BundleSpec spec;
    spec.bundleName = "gear";
    spec.fileName = "CAB-gear";
    spec.assets = {
        {"assets/bat.asset", "bat"}, {"assets/bat.prefab", "bat too"}, {"assets/ball.asset", "ball"}};
    const std::string path = folder.Path("gear");
    ASSERT_TRUE(archbuild::WriteWholeFile(path, bundlebuild::BuildBundle(spec)));
    AssetBundle* bundle = LoadAssetBundleFromFile(core::string(path.c_str()), 0, 0);
    ASSERT_NE(bundle, nullptr);

    // The bundle's assets have no managed class of their own: their twins are engine objects.
    MorlatObject* engineObject = TypeOf(VemroEngine::Object::StaticClass());
    MorlatObject* gameObject = TypeOf(VemroEngine::GameObject::StaticClass());
    MorlatObject* text = TypeOf(System::String::StaticClass());

    Object* bat = bundle->LoadAssetOfScriptingType(core::string("bat"), engineObject);
    EXPECT_EQ(NameOf(bat), "bat");
    ASSERT_NE(ScriptingWrapperFor(bat), nullptr);
    EXPECT_TRUE(morlat_class_is_subclass_of(morlat_object_get_class(ScriptingWrapperFor(bat)),
                                            VemroEngine::Object::StaticClass(), true));
    struct Case
    {
        const char* name;
        MorlatObject* type;
        const char* found;
    };
    const Case cases[] = {
        {"ball", engineObject, "ball"},
        {"ball", gameObject, "<none>"}, // a more derived class than the twin's
        {"ball", text, "<none>"},       // no engine class at all
        {"ball", nullptr, "<none>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NameOf(bundle->LoadAssetOfScriptingType(core::string(c.name), c.type)), c.found) << c.name;

    std::vector<Object*> all;
    bundle->LoadAssetWithSubAssetsOfScriptingType(core::string(""), engineObject, all);
    std::string names;
    for (Object* object : all)
        names += NameOf(object) + " ";
    EXPECT_EQ(names, "ball bat bat too ") << "every asset, in container order";
    std::vector<Object*> none;
    bundle->LoadAssetWithSubAssetsOfScriptingType(core::string("bat"), gameObject, none);
    EXPECT_TRUE(none.empty());

    UnloadAssetBundle(bundle, true);
}

// A script's view of a request: the managed wrapper holding one reference, as the engine hands
// it out.
morlat::Ref<VemroEngine::AssetBundleRequest> WrapRequest(AssetBundleLoadAssetOperation* request)
{
    morlat::Ref<VemroEngine::AssetBundleRequest> wrapper = morlat::New<VemroEngine::AssetBundleRequest>();
    wrapper->m_Ptr = reinterpret_cast<intptr_t>(request);
    if (request != nullptr)
        request->AddRef();
    return wrapper;
}

std::string TwinName(MorlatObject* twin)
{
    return NameOf(twin != nullptr ? static_cast<Object*>(ScriptingObjectGetCachedPtr(twin)) : nullptr);
}

std::string NamesOf(const morlat::Ref<morlat::Array<morlat::Ref<VemroEngine::Object>>>& assets)
{
    std::string names;
    for (int32_t i = 0; i < assets->get_Length(); ++i)
        names += TwinName((*assets)[i].Get()) + " ";
    return names;
}

std::string RaisedBy(void (*action)())
{
    try
    {
        action();
    }
    catch (const morlat::ThrownBase& thrown)
    {
        return morlat_class_get_name(morlat_object_get_class(thrown.Exception().Get())) + std::string(": ") +
               thrown.Exception()->get_Message()->ToUtf8();
    }
    return "";
}

TEST(ScriptingTypeAssets, AsynchronousRequestsAnswerOnceThePreloadThreadHasReadTheAssets)
{
    RegisterAllInternalCalls();
    LogCapture log;
    vemro_test::TempFolder folder;
    bundlebuild::BundleSpec spec;
    spec.bundleName = "kit";
    spec.fileName = "CAB-kit";
    spec.assets = {
        {"assets/cap.asset", "cap"}, {"assets/cap.prefab", "cap too"}, {"assets/glove.asset", "glove"}};
    const std::string path = folder.Path("kit");
    ASSERT_TRUE(archbuild::WriteWholeFile(path, bundlebuild::BuildBundle(spec)));
    AssetBundle* bundle = LoadAssetBundleFromFile(core::string(path.c_str()), 0, 0);
    ASSERT_NE(bundle, nullptr);
    MorlatObject* engineObject = TypeOf(VemroEngine::Object::StaticClass());
    MorlatObject* gameObject = TypeOf(VemroEngine::GameObject::StaticClass());

    struct Case
    {
        const char* name;
        MorlatObject* type;
        bool withSubAssets;
        const char* asset;
        const char* allAssets;
    };
    const Case cases[] = {
        {"cap", engineObject, false, "cap", "cap "},
        {"cap", engineObject, true, "cap", "cap cap too "},
        {"", engineObject, true, "cap", "cap cap too glove "},
        {"glove", gameObject, true, "<none>", ""}, // the twin's class is less derived
        {"glove", nullptr, true, "<none>", ""},    // a type without a class
        {"mitt", engineObject, true, "<none>", ""},
    };
    for (const Case& c : cases)
    {
        AssetBundleLoadAssetOperation* request =
            bundle->LoadAssetAsync(core::string(c.name), c.type, c.withSubAssets);
        ASSERT_NE(request, nullptr);
        morlat::Ref<VemroEngine::AssetBundleRequest> wrapper = WrapRequest(request);
        // Nothing is read before the preload thread runs: the getter waits for it.
        EXPECT_FALSE(request->IsDone()) << c.name;
        EXPECT_EQ(TwinName(wrapper->get_asset().Get()), c.asset) << c.name;
        EXPECT_TRUE(request->IsDone()) << c.name;
        EXPECT_EQ(NamesOf(wrapper->get_allAssets()), c.allAssets) << c.name;
        request->Release();
    }

    // Scripts' own loads test the class of the twin too: a type that is no engine class finds nothing.
    auto script = morlat::Ref<VemroEngine::AssetBundle>(
        static_cast<VemroEngine::AssetBundle*>(ScriptingWrapperFor(bundle)));
    ASSERT_FALSE(script.IsNull());
    const morlat::Ref<System::String> cap = System::String::FromUtf8("cap");
    const auto typeRef = [](MorlatObject* type)
    { return morlat::Ref<System::Type>(static_cast<System::Type*>(type)); };
    EXPECT_EQ(TwinName(script->LoadAsset(cap, typeRef(engineObject)).Get()), "cap");
    EXPECT_EQ(TwinName(script->LoadAsset(cap, typeRef(TypeOf(System::String::StaticClass()))).Get()),
              "<none>");
    EXPECT_EQ(script->LoadAllAssets(typeRef(TypeOf(System::String::StaticClass())))->get_Length(), 0);
    EXPECT_EQ(NamesOf(script->LoadAllAssets(typeRef(engineObject))), "cap cap too glove ");

    // A request whose load finished first answers without waiting.
    AssetBundleLoadAssetOperation* request =
        bundle->LoadAssetAsync(core::string("glove"), engineObject, false);
    morlat::Ref<VemroEngine::AssetBundleRequest> wrapper = WrapRequest(request);
    GetPreloadManager().WaitForAll();
    EXPECT_EQ(TwinName(wrapper->get_asset().Get()), "glove");
    request->Release();

    UnloadAssetBundle(bundle, true);
}

// Notes whether the thread its work runs on may touch managed objects.
class AttachmentProbe final : public PreloadManagerOperation
{
public:
    AttachmentProbe() noexcept : PreloadManagerOperation(kMemDefault) {}
    void PerformOnThread() noexcept override
    {
        attached = morlat_thread_current() != nullptr;
        onMainThread = Thread::CurrentThreadIsMainThread();
    }
    bool attached = false;
    bool onMainThread = true;
};

TEST(ScriptingTypeAssets, ThePreloadThreadRunsAttachedToTheManagedRuntime)
{
    AttachmentProbe* probe = VEMRO_NEW(AttachmentProbe, kMemDefault)();
    GetPreloadManager().AddToQueue(probe);
    GetPreloadManager().WaitForAll();
    EXPECT_TRUE(probe->IsDone());
    EXPECT_FALSE(probe->onMainThread);
    EXPECT_TRUE(probe->attached);
    probe->Release();
}

TEST(ScriptingTypeAssets, AReleasedRequestRaisesGetRef)
{
    RegisterAllInternalCalls();
    EXPECT_EQ(RaisedBy([] { WrapRequest(nullptr)->get_asset(); }), "NullReferenceException: GetRef");
    EXPECT_EQ(RaisedBy([] { WrapRequest(nullptr)->get_allAssets(); }), "NullReferenceException: GetRef");
}
} // namespace

int main(int argc, char** argv)
{
    if (morlat_init("Morlat Root Domain") == nullptr)
        return 1;
    VemroEngine::RegisterScriptApiClasses();
    testing::AddGlobalTestEnvironment(new ScriptedBundles);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
