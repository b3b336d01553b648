#include <gtest/gtest.h>

#include <string>

#include "Platform/morlat/Array.h"
#include "Platform/morlat/Exception.h"
#include "Platform/morlat/Metadata.h"
#include "Platform/morlat/MorlatApi.h"
#include "Platform/morlat/String.h"
#include "Platform/morlat/corlib/DateTime.h"
#include "Platform/morlat/corlib/Dictionary.h"
#include "Platform/morlat/corlib/List.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/ManagedAttributeManager.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingClassInspection.h"
#include "Runtime/Mono/ScriptingNativeTypeTables.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/core/callbacks/GlobalCallbacks.h"
#include "Runtime/core/strings/CommonStrings.h"
#include "Runtime/core/utilities/RuntimeInitializeAndCleanup.h"
#include "Runtime/objects/TypeManager.h"
#include "Runtime/serialize/BinaryStreamReader.h"
#include "Runtime/serialize/BinaryStreamWriter.h"
#include "Runtime/serialize/MemoryCacheReader.h"
#include "Runtime/serialize/MemoryCacheWriter.h"
#include "Runtime/serialize/TypeCheckedReader.h"
#include "Runtime/serialize/TypeTreeGenerator.h"
#include "TestSupport/LogCapture.h"

// A least engine assembly: the bases the manager's tables need, the unhandled-exception catcher
// and the attribute helper; a script image beside it.
namespace VemroEngine
{
class Object : public System::Object
{
    MORLAT_CLASS(Object, System::Object, "VemroEngine.dll", "VemroEngine", "Object")
    Object() = default;
    void* m_CachedPtr;
};
class Component : public Object
{
    MORLAT_CLASS(Component, Object, "VemroEngine.dll", "VemroEngine", "Component")
    Component() = default;
};
class Behaviour : public Component
{
    MORLAT_CLASS(Behaviour, Component, "VemroEngine.dll", "VemroEngine", "Behaviour")
    Behaviour() = default;
};
class MonoBehaviour : public Behaviour
{
    MORLAT_CLASS(MonoBehaviour, Behaviour, "VemroEngine.dll", "VemroEngine", "MonoBehaviour")
    MonoBehaviour() = default;
};
class ScriptableObject : public Object
{
    MORLAT_CLASS(ScriptableObject, Object, "VemroEngine.dll", "VemroEngine", "ScriptableObject")
    ScriptableObject() = default;
};
class UnhandledExceptionHandler : public System::Object
{
    MORLAT_CLASS(UnhandledExceptionHandler, System::Object, "VemroEngine.dll", "VemroEngine",
                 "UnhandledExceptionHandler")
    MORLAT_MEMBERS(UnhandledExceptionHandler);
    UnhandledExceptionHandler() = default;

    static void RegisterUECatcher() { ++registrations; }
    static inline int registrations = 0;
};
class AttributeHelperEngine : public System::Object
{
    MORLAT_CLASS(AttributeHelperEngine, System::Object, "VemroEngine.dll", "VemroEngine",
                 "AttributeHelperEngine")
    MORLAT_MEMBERS(AttributeHelperEngine);
    AttributeHelperEngine() = default;

    static int32_t GetDefaultExecutionOrderFor(morlat::Ref<System::Type> type);
    static morlat::Ref<System::Type>
    GetParentTypeDisallowingMultipleInclusion(morlat::Ref<System::Type> type);
    static morlat::Ref<System::Array> GetRequiredComponents(morlat::Ref<System::Type> type);
};
} // namespace VemroEngine

namespace Game
{
class Pitcher : public VemroEngine::MonoBehaviour
{
    MORLAT_CLASS(Pitcher, VemroEngine::MonoBehaviour, "Assembly-CSharp.dll", "", "Pitcher")
    MORLAT_MEMBERS(Pitcher);
    Pitcher() = default;
    int32_t pitches;
    morlat::Ref<System::Collections::Generic::List<int32_t>> speeds;
    System::DayOfWeek restDay;
    void Throw() {}
    void Rest() {}
};
// Asking about it throws inside the helper.
class Catcher : public VemroEngine::MonoBehaviour
{
    MORLAT_CLASS(Catcher, VemroEngine::MonoBehaviour, "Assembly-CSharp.dll", "", "Catcher")
    Catcher() = default;
};
} // namespace Game

MORLAT_DESCRIBE(VemroEngine::UnhandledExceptionHandler, r)
{
    r.method("RegisterUECatcher", &UnhandledExceptionHandler::RegisterUECatcher);
}
MORLAT_DESCRIBE(VemroEngine::AttributeHelperEngine, r)
{
    r.method("GetDefaultExecutionOrderFor", &AttributeHelperEngine::GetDefaultExecutionOrderFor);
    r.method("GetParentTypeDisallowingMultipleInclusion",
             &AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion);
    r.method("GetRequiredComponents", &AttributeHelperEngine::GetRequiredComponents);
}
MORLAT_DESCRIBE(Game::Pitcher, r)
{
    r.field("pitches", &Pitcher::pitches, morlat::kFieldPublic);
    r.field("speeds", &Pitcher::speeds, morlat::kFieldPublic);
    r.field("restDay", &Pitcher::restDay, morlat::kFieldPublic);
    r.method("Throw", &Pitcher::Throw);
    r.method("Rest", &Pitcher::Rest);
}

int32_t VemroEngine::AttributeHelperEngine::GetDefaultExecutionOrderFor(morlat::Ref<System::Type> type)
{
    MorlatClass* klass = morlat_class_from_system_type(type.Get());
    if (klass == Game::Catcher::StaticClass())
        morlat::RaiseNew<System::InvalidOperationException>(MORLAT_LITERAL(u"no order"));
    return klass == Game::Pitcher::StaticClass() ? -50 : 0;
}

morlat::Ref<System::Type>
VemroEngine::AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion(morlat::Ref<System::Type> type)
{
    if (morlat_class_from_system_type(type.Get()) != Game::Pitcher::StaticClass())
        return nullptr;
    return morlat::Ref<System::Type>(
        static_cast<System::Type*>(morlat_class_get_type_object(MonoBehaviour::StaticClass())));
}

morlat::Ref<System::Array>
VemroEngine::AttributeHelperEngine::GetRequiredComponents(morlat::Ref<System::Type>)
{
    morlat::Ref<System::Array> types(morlat_array_new(System::Type::StaticClass(), 1));
    *reinterpret_cast<System::Object**>(morlat_array_addr_with_size(types.Get(), sizeof(void*), 0)) =
        morlat_class_get_type_object(Component::StaticClass());
    return types;
}

namespace
{

int gDomainSetups = 0;
int gGlobalDomainEvents = 0;

void CountDomainSetup()
{
    ++gDomainSetups;
}
void CountGlobalDomainEvent()
{
    ++gGlobalDomainEvents;
}

class ScriptManagerEnvironment : public testing::Environment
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
        ExecuteRuntimeInitializers();
    }
    void TearDown() override { ExecuteRuntimeCleanups(); }
};
const testing::Environment* const gScriptManagerEnvironment =
    testing::AddGlobalTestEnvironment(new ScriptManagerEnvironment);

void SetAssemblies(MonoManager& manager, std::initializer_list<const char*> names)
{
    dynamic_array<core::string> assemblies(kMemTempAlloc);
    for (const char* name : names)
        assemblies.push_back(core::string(name));
    manager.SetAssemblyNames(assemblies);
}

TEST(MonoManager, StartOpensTheImagesFillsEveryTableAndInstallsTheStackHook)
{
    VemroEngine::UnhandledExceptionHandler::registrations = 0;
    RegisterScriptingDomainCallbacks(&CountDomainSetup, nullptr);
    GetGlobalCallbacks().managedDomainSetUp.Register(&CountGlobalDomainEvent);
    MonoManager owned(kMemBaseObject);
    MonoManager* manager = &owned;
    SetAssemblies(owned, {"VemroEngine.dll", "", "Missing.dll", "Assembly-CSharp"});
    SetManagerInTable(ManagerContext::kMonoManager, manager);
    ASSERT_EQ(GetMonoManagerPtr(), manager);

    LogCapture log;
    for (int start = 1; start <= 2; ++start)
    {
        SCOPED_TRACE(start);
        manager->AfterLoad(0);
        // Starting again (a new domain) runs the callbacks and rebuilds every table again.
        EXPECT_EQ(gDomainSetups, start);
        EXPECT_EQ(gGlobalDomainEvents, start);
        EXPECT_EQ(VemroEngine::UnhandledExceptionHandler::registrations, start);

        ScriptingImageList images = manager->GetAssemblyImages();
        ASSERT_EQ(images.size(), 4u);
        EXPECT_EQ(images[0], morlat_class_get_image(VemroEngine::Object::StaticClass()));
        EXPECT_EQ(images[1], nullptr);
        EXPECT_EQ(images[2], nullptr);
        EXPECT_EQ(images[3], morlat_class_get_image(Game::Pitcher::StaticClass()));
        EXPECT_EQ(manager->GetAssemblyIndexFromImage(images[3]), 3);
        EXPECT_EQ(manager->GetAssemblyIndexFromImage(morlat_get_corlib()), -1);
        EXPECT_EQ(manager->GetAssemblyImage(4), nullptr);
        EXPECT_EQ(manager->GetAssemblyImage(-1), nullptr);

        // The common table's engine image is the core cache's engine object's.
        ASSERT_NE(TryGetCoreScriptingClasses(), nullptr);
        EXPECT_EQ(GetCoreScriptingClasses().object, VemroEngine::Object::StaticClass());
        EXPECT_EQ(GetCommonScriptingClasses().engineImage, images[0]);
        EXPECT_EQ(NativeTypeToScriptingClass(GetScriptingNativeTypeTables(), Object::GetTypeStatic()),
                  VemroEngine::Object::StaticClass());
        // Scripts are found in the manager's images by assembly name.
        EXPECT_EQ(FindScriptingClass(GetScriptingImages(), "Assembly-CSharp.dll", "", "Pitcher"),
                  Game::Pitcher::StaticClass());
    }
    // The core cache logged what the little engine assembly lacks, and nothing about optional
    // entries.
    const std::string text = log.Take();
    EXPECT_NE(text.find("Unable to find type [VemroEngine.dll]VemroEngine.AnimationCurve"),
              std::string::npos);
    EXPECT_NE(text.find("Unable to find method InvokeMember in [VemroEngine.dll]VemroEngine.SetupCoroutine"),
              std::string::npos);
    EXPECT_EQ(text.find("Unable to find type [VemroEngine.dll]VemroEngine.Camera\n"), std::string::npos);
    EXPECT_EQ(text.find("AppendDiagnosticSwitchToList"), std::string::npos);

    SetManagerInTable(ManagerContext::kMonoManager, nullptr);
    GetGlobalCallbacks().managedDomainSetUp.Unregister(&CountGlobalDomainEvent);
}

TEST(CoreScriptingClasses, LogsEachMissingRequiredEntryOnceAndIsRebuiltPerDomain)
{
    ReleaseCoreScriptingClasses();
    LogCapture log;
    CoreScriptingClasses& core = GetCoreScriptingClasses();
    const std::string text = log.Take();
    // 41 required classes and 51 methods are not optional; the test assembly has four of each.
    size_t messages = 0;
    for (size_t at = text.find("Unable to find "); at != std::string::npos;
         at = text.find("Unable to find ", at + 1))
        ++messages;
    EXPECT_EQ(messages, (41u - 4u) + (51u - 4u)) << text;
    EXPECT_EQ(core.component, VemroEngine::Component::StaticClass());
    EXPECT_EQ(core.monoBehaviour, VemroEngine::MonoBehaviour::StaticClass());
    EXPECT_EQ(core.scriptableObject, VemroEngine::ScriptableObject::StaticClass());
    EXPECT_EQ(core.behaviour, VemroEngine::Behaviour::StaticClass());
    EXPECT_FALSE(core.registerUECatcher.IsNull());
    EXPECT_FALSE(core.getRequiredComponents.IsNull());
    EXPECT_EQ(core.camera, nullptr);
    EXPECT_TRUE(core.extractStackTrace.IsNull());

    // A second use reads the same record; the domain's tear-down drops it and its set-up builds a
    // new one.
    EXPECT_EQ(&GetCoreScriptingClasses(), &core);
    GetScriptingDomainTeardownCallbacks().Invoke();
    EXPECT_EQ(TryGetCoreScriptingClasses(), nullptr);
    GetScriptingDomainSetupCallbacks().Invoke();
    ASSERT_NE(TryGetCoreScriptingClasses(), nullptr);
    EXPECT_EQ(TryGetCoreScriptingClasses()->object, VemroEngine::Object::StaticClass());
}

TEST(MonoManager, StoresItsScriptsAsASetOfScriptPointersAndItsAssemblyNames)
{
    MonoManager manager(kMemBaseObject);
    SetAssemblies(manager, {"VemroEngine.dll", "Assembly-CSharp.dll"});
    manager.RegisterScript(30);
    manager.RegisterScript(10);
    manager.RegisterScript(30);

    TypeTree tree;
    GenerateTypeTree(manager, tree, 0);
    const TypeTreeIterator scripts = tree.Root().FirstChild();
    EXPECT_STREQ(scripts.Name(), "m_Scripts");
    EXPECT_STREQ(scripts.Type(), "set");
    EXPECT_STREQ(scripts.FirstChild().Type(), "Array");
    EXPECT_STREQ(scripts.FirstChild().FirstChild().NextSibling().Name(), "data");
    EXPECT_STREQ(scripts.FirstChild().FirstChild().NextSibling().Type(), "PPtr<MonoScript>");
    EXPECT_STREQ(scripts.NextSibling().Name(), "m_AssemblyNames");
    EXPECT_EQ(tree.Root().Version(), 2);

    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    MemoryCacheWriter sink(bytes);
    BinaryStreamWriter writer(0, sink);
    static_cast<Object&>(manager).TransferVirtual(writer);
    ASSERT_TRUE(writer.CompleteWriting());

    MonoManager read(kMemBaseObject);
    MemoryCacheReader source(bytes);
    BinaryStreamReader reader(0, source, 0, bytes.size());
    static_cast<Object&>(read).TransferVirtual(reader);
    ASSERT_EQ(read.GetScriptInstanceIDs().size(), 2u);
    EXPECT_EQ(read.GetScriptInstanceIDs()[0], 10);
    EXPECT_EQ(read.GetScriptInstanceIDs()[1], 30);
    ASSERT_EQ(read.GetAssemblyNames().size(), 2u);
    EXPECT_STREQ(read.GetAssemblyNames()[1].c_str(), "Assembly-CSharp.dll");
    EXPECT_EQ(MonoManager::GetTypeStatic()->persistentTypeID, 116);
    EXPECT_FALSE(read.CanCompileScripts());
}

TEST(ScriptingClassInspection, ListsOwnMembersAndKnowsTheCoreCollections)
{
    dynamic_array<MorlatMethod*> methods(kMemTempAlloc);
    GetScriptingClassMethods(Game::Pitcher::StaticClass(), methods);
    ASSERT_GE(methods.size(), 2u);
    EXPECT_STREQ(morlat_method_get_name(methods[0]), "Throw");
    EXPECT_STREQ(morlat_method_get_name(methods[1]), "Rest");
    dynamic_array<MorlatClassField*> fields(kMemTempAlloc);
    GetScriptingClassFields(Game::Pitcher::StaticClass(), fields);
    ASSERT_EQ(fields.size(), 3u);
    EXPECT_STREQ(morlat_field_get_name(fields[0]), "pitches");

    MorlatClass* list = System::Collections::Generic::List<int32_t>::StaticClass();
    MorlatClass* dictionary = System::Collections::Generic::Dictionary<int32_t, int32_t>::StaticClass();
    struct Case
    {
        MorlatClass* klass;
        bool isList;
        bool isDictionary;
    };
    const Case cases[] = {
        {list, true, false},
        {dictionary, false, true},
        {Game::Pitcher::StaticClass(), false, false},
        {nullptr, false, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(IsScriptingGenericList(c.klass), c.isList);
        EXPECT_EQ(IsScriptingGenericDictionary(c.klass), c.isDictionary);
    }
    MorlatClassField* items = GetScriptingGenericListItemsField(list);
    ASSERT_NE(items, nullptr);
    EXPECT_NE(morlat_class_get_element_class(morlat_type_get_class(morlat_field_get_type(items))), nullptr);
    EXPECT_EQ(GetScriptingGenericListItemsField(dictionary), nullptr);

    EXPECT_EQ(std::string(UnsupportedEnumTypeMessage(fields[2]).c_str()),
              "Unsupported enum type 'Int32' used for field 'restDay' in class 'Pitcher'");
}

TEST(ManagedAttributeManager, AsksTheAttributeHelperAndTakesZeroWhenItThrows)
{
    ManagedAttributeManager* attributes = GetManagedAttributeManager();
    ASSERT_NE(attributes, nullptr);
    EXPECT_EQ(attributes->GetDefaultExecutionOrderFor(Game::Pitcher::StaticClass()), -50);
    {
        LogCapture log;
        EXPECT_EQ(attributes->GetDefaultExecutionOrderFor(Game::Catcher::StaticClass()), 0);
    }
    EXPECT_EQ(attributes->GetParentTypeDisallowingMultipleInclusion(Game::Pitcher::StaticClass()),
              VemroEngine::MonoBehaviour::StaticClass());
    EXPECT_EQ(attributes->GetParentTypeDisallowingMultipleInclusion(Game::Catcher::StaticClass()), nullptr);
    MorlatArray* required = attributes->GetRequiredComponents(Game::Pitcher::StaticClass());
    ASSERT_NE(required, nullptr);
    ASSERT_EQ(morlat_array_length(required), 1u);
    EXPECT_EQ(morlat_class_from_system_type(*reinterpret_cast<System::Object**>(
                  morlat_array_addr_with_size(required, sizeof(void*), 0))),
              VemroEngine::Component::StaticClass());
    EXPECT_EQ(morlat_array_length(ScriptingClassGetRequiredComponents(Game::Pitcher::StaticClass())), 1u)
        << "the add-component rules ask without going through the manager";
    EXPECT_EQ(ScriptingClassGetRequiredComponents(nullptr), nullptr);
}

} // namespace

int main(int argc, char** argv)
{
    if (morlat_init("Morlat Root Domain") == nullptr)
        return 1;
    // Classes come into being on first use: the images hold those touched here.
    VemroEngine::UnhandledExceptionHandler::StaticClass();
    VemroEngine::AttributeHelperEngine::StaticClass();
    VemroEngine::ScriptableObject::StaticClass();
    Game::Pitcher::StaticClass();
    Game::Catcher::StaticClass();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
