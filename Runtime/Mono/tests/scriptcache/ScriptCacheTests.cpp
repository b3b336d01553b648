#include <gtest/gtest.h>

#include <string>

#include "Platform/morlat/Enumerator.h"
#include "Platform/morlat/Metadata.h"
#include "Platform/morlat/MorlatApi.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/core/strings/CommonStrings.h"
#include "Runtime/objects/MessageHandler.h"
#include "Runtime/objects/TypeManager.h"
#include "Runtime/serialize/BinaryStreamWriter.h"
#include "Runtime/serialize/MemoryCacheReader.h"
#include "Runtime/serialize/MemoryCacheWriter.h"
#include "Runtime/serialize/TypeCheckedReader.h"
#include "Runtime/serialize/TypeTreeGenerator.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/ScriptBaseStandIns.h"

using Enumerator = morlat::Ref<System::Collections::IEnumerator>;

// The engine assembly's other script base, and scripts that show each rule of the message table.
namespace VemroEngine
{
class ScriptableObject : public Object
{
    MORLAT_CLASS(ScriptableObject, Object, "VemroEngine.dll", "VemroEngine", "ScriptableObject")
    ScriptableObject() = default;
};
} // namespace VemroEngine

namespace CacheScripts
{
#define CACHE_SCRIPT(Name, Base)                                                                             \
    MORLAT_CLASS(Name, Base, "Assembly-CSharp.dll", "Team", #Name)                                           \
    MORLAT_MEMBERS(Name);                                                                                    \
    Name() = default;

class Fielder : public VemroEngine::MonoBehaviour
{
    CACHE_SCRIPT(Fielder, VemroEngine::MonoBehaviour)
    void Awake() {}
    void Update() {}
    static void OnEnable() {} // static methods never fill a slot
};
class Catcher final : public Fielder
{
    CACHE_SCRIPT(Catcher, Fielder)
    void Awake() {}
};
class BadUpdate final : public VemroEngine::MonoBehaviour
{
    CACHE_SCRIPT(BadUpdate, VemroEngine::MonoBehaviour)
    void Update(int32_t) {}
};
class CoroutineStart final : public VemroEngine::MonoBehaviour
{
    CACHE_SCRIPT(CoroutineStart, VemroEngine::MonoBehaviour)
    Enumerator Start() { return nullptr; }
};
class PlainStart final : public VemroEngine::MonoBehaviour
{
    CACHE_SCRIPT(PlainStart, VemroEngine::MonoBehaviour)
    void Start() {}
};
class CoroutineEnable final : public VemroEngine::MonoBehaviour
{
    CACHE_SCRIPT(CoroutineEnable, VemroEngine::MonoBehaviour)
    Enumerator OnEnable() { return nullptr; }
};
class Messages final : public VemroEngine::MonoBehaviour
{
    CACHE_SCRIPT(Messages, VemroEngine::MonoBehaviour)
    void OnPitchThrown(int32_t, int32_t) {}
    void OnInningOver(int32_t) {}
    void OnLevelWasLoaded(int32_t) {}
    void OnBallCaught(morlat::Ref<System::Object>) {}
};
class Abstract : public VemroEngine::MonoBehaviour
{
    MORLAT_CLASS(Abstract, VemroEngine::MonoBehaviour, "Assembly-CSharp.dll", "Team", "Abstract")
    static constexpr uint32_t kMorlatClassFlags = morlat::kClassAbstract;
    Abstract() = default;
};
class Roster final : public VemroEngine::ScriptableObject
{
    CACHE_SCRIPT(Roster, VemroEngine::ScriptableObject)
};
class Loose final : public System::Object
{
    CACHE_SCRIPT(Loose, System::Object)
};
} // namespace CacheScripts

using namespace CacheScripts;
MORLAT_DESCRIBE(Fielder, r)
{
    r.method("Awake", &Fielder::Awake);
    r.method("Update", &Fielder::Update);
    r.method("OnEnable", &Fielder::OnEnable);
}
MORLAT_DESCRIBE(Catcher, r)
{
    r.method("Awake", &Catcher::Awake);
}
MORLAT_DESCRIBE(BadUpdate, r)
{
    r.method("Update", &BadUpdate::Update);
}
MORLAT_DESCRIBE(CoroutineStart, r)
{
    r.method("Start", &CoroutineStart::Start);
}
MORLAT_DESCRIBE(PlainStart, r)
{
    r.method("Start", &PlainStart::Start);
}
MORLAT_DESCRIBE(CoroutineEnable, r)
{
    r.method("OnEnable", &CoroutineEnable::OnEnable);
}
MORLAT_DESCRIBE(Messages, r)
{
    r.method("OnPitchThrown", &Messages::OnPitchThrown);
    r.method("OnInningOver", &Messages::OnInningOver);
    r.method("OnLevelWasLoaded", &Messages::OnLevelWasLoaded);
    r.method("OnBallCaught", &Messages::OnBallCaught);
}
MORLAT_DESCRIBE(Roster, r) {}
MORLAT_DESCRIBE(Loose, r) {}

namespace
{

// Messages sent to scripts: one that takes a number, one that takes nothing, one that takes any
// object.
MessageIdentifier kTestPitchThrown("OnPitchThrown", MessageIdentifier::kSendToScripts, &NonObjectType::Int);
MessageIdentifier kTestInningOver("OnInningOver", MessageIdentifier::kSendToScripts);
MessageIdentifier kTestLevelLoaded("OnLevelWasLoaded", MessageIdentifier::kSendToScripts,
                                   &NonObjectType::Int);
MessageIdentifier kTestBallCaught("OnBallCaught", MessageIdentifier::kSendToScripts,
                                  &NonObjectType::MonoObject);

size_t SlotOf(const MessageIdentifier& message)
{
    const dynamic_array<MessageIdentifier*>& messages = MessageIdentifier::GetMessageIdentifiers();
    for (size_t i = 0; i < messages.size(); ++i)
        if (messages[i] == &message)
            return kBuiltinScriptMessageCount + i;
    return 0;
}

// Builds the class's cache afresh and hands it back with what building it logged.
MonoScriptCache* Build(MorlatClass* klass, std::string& logged)
{
    LogCapture log;
    MonoScriptCache* cache = GetOrCreateScriptCache(klass, 0, 0);
    AcquireScriptCache(cache);
    logged = log.Take();
    return cache;
}

bool Has(const MonoScriptCache* cache, size_t slot)
{
    return slot < cache->methods.size() && !cache->methods[slot].method.IsNull();
}

TEST(ScriptCache, TheMessageTableFollowsEachSignatureRule)
{
    std::string logged;
    MonoScriptCache* catcher = Build(Catcher::StaticClass(), logged);
    EXPECT_EQ(catcher->scriptType, kScriptTypeMonoBehaviourDerived);
    ASSERT_TRUE(Has(catcher, kAwake));
    EXPECT_EQ(morlat_method_get_class(catcher->methods[kAwake].method.method), Catcher::StaticClass())
        << "the override wins";
    EXPECT_TRUE(Has(catcher, kUpdate));
    EXPECT_FALSE(Has(catcher, kOnEnable)) << "a static method";
    EXPECT_EQ(logged, "");

    MonoScriptCache* bad = Build(BadUpdate::StaticClass(), logged);
    EXPECT_FALSE(Has(bad, kUpdate));
    EXPECT_NE(logged.find("Script error (BadUpdate): Update() can not take parameters."), std::string::npos)
        << logged;

    MonoScriptCache* coroutine = Build(CoroutineStart::StaticClass(), logged);
    EXPECT_FALSE(Has(coroutine, kStart));
    EXPECT_TRUE(Has(coroutine, kCoroutineStart));
    EXPECT_EQ(logged, "");
    MonoScriptCache* plain = Build(PlainStart::StaticClass(), logged);
    EXPECT_TRUE(Has(plain, kStart));
    EXPECT_TRUE(Has(plain, kCoroutineStart));

    MonoScriptCache* enable = Build(CoroutineEnable::StaticClass(), logged);
    EXPECT_FALSE(Has(enable, kOnEnable));
    EXPECT_NE(logged.find("Script error (CoroutineEnable): OnEnable() can not be a coroutine."),
              std::string::npos)
        << logged;

    for (MonoScriptCache* cache : {catcher, bad, coroutine, plain, enable})
        ReleaseScriptCache(cache);
}

TEST(ScriptCache, EngineMessagesTakeAtMostOneFittingParameterAndTheDeprecatedOneWarnsEveryBuild)
{
    for (int build = 0; build < 2; ++build)
    {
        SCOPED_TRACE(build);
        std::string logged;
        MonoScriptCache* cache = Build(Messages::StaticClass(), logged);
        EXPECT_FALSE(Has(cache, SlotOf(kTestPitchThrown)));
        EXPECT_NE(logged.find("Script error: OnPitchThrown\nThe message must have 0 or 1 parameters.\nThe "
                              "message will be ignored."),
                  std::string::npos)
            << logged;
        EXPECT_FALSE(Has(cache, SlotOf(kTestInningOver)));
        EXPECT_NE(logged.find("Script error: OnInningOver\nThe message may not have any parameters.\n"),
                  std::string::npos);
        EXPECT_TRUE(Has(cache, SlotOf(kTestLevelLoaded)));
        EXPECT_NE(logged.find("OnLevelWasLoaded was found on Messages\nThis message has been deprecated"),
                  std::string::npos);
        EXPECT_TRUE(Has(cache, SlotOf(kTestBallCaught)));
        // The last reference gone, the registry lets go and the next build is a new one.
        ReleaseScriptCache(cache);
        EXPECT_EQ(FindScriptCache(Messages::StaticClass()), nullptr);
    }
}

TEST(ScriptCache, ClassesThatCannotBeScriptsGetANegativeTypeAndNoMethods)
{
    struct Case
    {
        const char* rule;
        MorlatClass* klass;
        int32_t type;
    };
    const Case cases[] = {
        {"a missing class", nullptr, kScriptTypeScriptMissing},
        {"an abstract class", Abstract::StaticClass(), kScriptTypeAbstract},
        {"a class that is no script", Loose::StaticClass(), kScriptTypeNotDerived},
        {"a scriptable object", Roster::StaticClass(), kScriptTypeScriptableObjectDerived},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.rule);
        MonoScriptCache* cache = GetOrCreateScriptCache(c.klass, 0, 0);
        EXPECT_EQ(cache->scriptType, c.type);
        EXPECT_EQ(cache->methods.empty(), c.type < 0);
        AcquireScriptCache(cache);
        ReleaseScriptCache(cache);
    }
    EXPECT_STREQ(GetScriptTypeMessageFormat(kScriptTypeAbstract),
                 "The class named '%s' is abstract. The script class can't be abstract!");
    EXPECT_STREQ(GetScriptTypeMessageFormat(5), "");
}

TEST(ScriptCache, AnExistingCacheTakesANonZeroExecutionOrder)
{
    MonoScriptCache* cache = GetOrCreateScriptCache(PlainStart::StaticClass(), 0, 0);
    AcquireScriptCache(cache);
    EXPECT_EQ(GetOrCreateScriptCache(PlainStart::StaticClass(), 0, 0), cache);
    EXPECT_EQ(cache->executionOrder, 0);
    EXPECT_EQ(GetOrCreateScriptCache(PlainStart::StaticClass(), 0, 25), cache);
    EXPECT_EQ(cache->executionOrder, 25);
    ReleaseScriptCache(cache);
    EXPECT_EQ(FindScriptCache(PlainStart::StaticClass()), nullptr);
}

TEST(ScriptCache, TheRegistryLetsGoWithTheLastOutsideReference)
{
    MonoScriptCache* cache = GetOrCreateScriptCache(Roster::StaticClass(), 0, 0);
    AcquireScriptCache(cache); // a script asset
    AcquireScriptCache(cache); // a behaviour
    ReleaseScriptCache(cache);
    EXPECT_EQ(FindScriptCache(Roster::StaticClass()), cache);
    EXPECT_EQ(cache->refCount.load(), 2);
    ReleaseScriptCache(cache); // the registry's own goes with the last outside one
    EXPECT_EQ(FindScriptCache(Roster::StaticClass()), nullptr);
}

TEST(MonoScript, BindsToItsClassAndAnOldAssemblyIdentifierGetsTheFileName)
{
    MonoScript* script = CreateMonoScriptForClass(Catcher::StaticClass());
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(script->GetClass(), Catcher::StaticClass());
    EXPECT_EQ(script->GetScriptType(), kScriptTypeMonoBehaviourDerived);
    EXPECT_EQ(std::string(script->GetFullClassName().c_str()), "Team.Catcher");
    EXPECT_EQ(FindScriptByClass(Catcher::StaticClass()), script);
    EXPECT_EQ(FindScriptByName("Team.Catcher"), script);
    EXPECT_EQ(FindScriptByName("Catcher"), script);
    EXPECT_EQ(FindScriptByName("Other.Catcher"), nullptr);
    DeleteObjectInternal(script);
    EXPECT_EQ(FindScriptCache(Catcher::StaticClass()), nullptr);

    struct Case
    {
        const char* identifier;
        const char* assembly;
        const char* namespaze;
    };
    const Case cases[] = {
        {"Vemro Editor Special", "VemroEditor.dll", "VemroEditor"},
        {"Vemro Engine Special", "VemroEngine.dll", "VemroEngine"},
        {"CSharp", "Assembly - CSharp.dll", "Team"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.identifier);
        MonoScript old(kMemBaseObject);
        old.Init(core::string(), core::string("Catcher"), core::string("Team"), core::string(c.identifier),
                 false);
        TypeTree tree;
        GenerateTypeTree(old, tree, 0);
        // A file of the first version stored the identifier in its own field.
        for (size_t i = 0; i < tree.GetNodeCount(); ++i)
            if (std::string(tree.GetString(tree.GetNode(i).m_NameOffset)) == "m_AssemblyName")
                tree.SetName(TypeTreeIterator(&tree, i), "m_AssemblyIdentifier");
        tree.GetNode(size_t(0)).m_Version = 1;
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        MemoryCacheWriter sink(bytes);
        BinaryStreamWriter writer(0, sink);
        static_cast<::Object&>(old).TransferVirtual(writer);
        ASSERT_TRUE(writer.CompleteWriting());

        MonoScript read(kMemBaseObject);
        MemoryCacheReader source(bytes);
        TypeCheckedReader reader(source);
        reader.SetStoredType(tree.Root(), 0, bytes.size(), 0, kMemBaseObject);
        static_cast<::Object&>(read).TransferVirtual(reader);
        EXPECT_EQ(std::string(read.GetAssemblyName().c_str()), c.assembly);
        EXPECT_EQ(std::string(read.GetNameSpace().c_str()), c.namespaze);
        EXPECT_EQ(std::string(read.GetScriptClassName().c_str()), "Catcher");
    }
}

class ScriptCacheEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        InitializeCommonStringTable();
        ObjectModelRuntimeInitialize();
        SetRegisterModuleClasses(
            []() noexcept
            {
                RegisterTextAssetClass();
                RegisterMonoScriptClass();
                RegisterMonoManagerClass();
            });
        RegisterAllClasses();
        GetTypeManager().BuildRuntimeTypeIndices();
        InitializeManagerTypeTable();
        dynamic_array<core::string> names(kMemTempAlloc);
        names.push_back(core::string("VemroEngine.dll"));
        names.push_back(core::string("Assembly-CSharp.dll"));
        manager.SetAssemblyNames(names);
        SetManagerInTable(ManagerContext::kMonoManager, &manager);
        LogCapture quiet; // the little engine assembly lacks most of what the core record names
        manager.AfterLoad(0);
    }
    void TearDown() override { SetManagerInTable(ManagerContext::kMonoManager, nullptr); }

    MonoManager manager{kMemBaseObject};
};

} // namespace

int main(int argc, char** argv)
{
    if (morlat_init("Morlat Root Domain") == nullptr)
        return 1;
    // Classes come into being on first use: the images hold those touched here.
    VemroEngine::ScriptableObject::StaticClass();
    for (MorlatClass* klass :
         {Catcher::StaticClass(), BadUpdate::StaticClass(), CoroutineStart::StaticClass(),
          PlainStart::StaticClass(), CoroutineEnable::StaticClass(), Messages::StaticClass(),
          Abstract::StaticClass(), Roster::StaticClass(), Loose::StaticClass()})
        (void)klass;
    testing::AddGlobalTestEnvironment(new ScriptCacheEnvironment);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
