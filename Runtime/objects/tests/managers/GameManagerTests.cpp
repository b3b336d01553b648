#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/objects/GameManager.h"
#include "TestSupport/LogCapture.h"

namespace
{
// A concrete class under `Base`, registered under a name of the manager table.
template <int ClassID, class Base>
class FakeClass : public Base
{
public:
    explicit FakeClass(MemLabelIdentifier label) noexcept : Base(label) {}
    const TypeRTTI* GetType() const noexcept override { return &ms_Type; }

    static Object* Factory(MemLabelIdentifier label, ObjectCreationMode) noexcept
    {
        return VEMRO_NEW(FakeClass, label)(label);
    }
    static void Register(const char* name)
    {
        GetTypeManager().RegisterType(
            TypeRegistrationDesc{{Base::GetTypeStorage(), &Factory, name, "", ClassID,
                                  int32_t(sizeof(FakeClass)), kRuntimeTypeIndexUnassigned, 0, false, false},
                                 ClassTypeStorage<FakeClass>(&ms_Type),
                                 {}});
    }
    static const TypeRTTI* Type() { return &ms_Type; }

private:
    static TypeRTTI ms_Type;
};
template <int ClassID, class Base>
TypeRTTI FakeClass<ClassID, Base>::ms_Type = TYPE_RTTI_UNREGISTERED;

typedef FakeClass<129, GlobalGameManager> FakePlayerSettings;
typedef FakeClass<13, GlobalGameManager> FakeInputManager;
typedef FakeClass<78, GlobalGameManager> FakeTagManager;
typedef FakeClass<30, GlobalGameManager> FakeGraphicsSettings;
typedef FakeClass<5, GlobalGameManager> FakeTimeManager;
typedef FakeClass<141, GlobalGameManager> FakeBuildSettings;
typedef FakeClass<47, GlobalGameManager> FakeQualitySettings;
typedef FakeClass<300, GlobalGameManager> FakeRuntimeInitializeOnLoadManager;
typedef FakeClass<104, LevelGameManager> FakeRenderSettings;
typedef FakeClass<150, EditorExtension> FakePreloadData;

class ManagerEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        ObjectModelRuntimeInitialize();
        RegisterAllClasses();
        FakePlayerSettings::Register("PlayerSettings");
        FakeInputManager::Register("InputManager");
        FakeTagManager::Register("TagManager");
        FakeGraphicsSettings::Register("GraphicsSettings");
        FakeTimeManager::Register("TimeManager");
        FakeBuildSettings::Register("BuildSettings");
        FakeQualitySettings::Register("QualitySettings");
        FakeRuntimeInitializeOnLoadManager::Register("RuntimeInitializeOnLoadManager");
        FakeRenderSettings::Register("RenderSettings");
        FakePreloadData::Register("PreloadData");
        GetTypeManager().BuildRuntimeTypeIndices();
        InitializeManagerTypeTable();
    }
    void TearDown() override { ObjectModelRuntimeCleanup(); }
};
const testing::Environment* const gEnvironment = testing::AddGlobalTestEnvironment(new ManagerEnvironment);

// Two files of objects by local file identifier, as the persistent manager would serve them.
struct FakeFiles
{
    static std::map<std::pair<std::string, int64_t>, int32_t>& Objects()
    {
        static std::map<std::pair<std::string, int64_t>, int32_t> objects;
        return objects;
    }
    static std::vector<std::pair<std::string, int64_t>>& Lookups()
    {
        static std::vector<std::pair<std::string, int64_t>> lookups;
        return lookups;
    }
    static std::vector<int32_t>& PreloadAssets()
    {
        static std::vector<int32_t> assets;
        return assets;
    }
    static std::vector<int32_t>& LoadedThreaded()
    {
        static std::vector<int32_t> loaded;
        return loaded;
    }
    static bool& LoadFileSucceeds()
    {
        static bool succeeds = true;
        return succeeds;
    }

    static int32_t GetInstanceID(const char* path, int64_t fileID)
    {
        Lookups().emplace_back(path, fileID);
        auto found = Objects().find({path, fileID});
        return found != Objects().end() ? found->second : 0;
    }
    static void GetPreloadAssets(Object*, dynamic_array<int32_t>& ids)
    {
        for (int32_t id : PreloadAssets())
            ids.push_back(id);
    }
    static void LoadThreaded(const int32_t* ids, size_t count) { LoadedThreaded().assign(ids, ids + count); }
    static bool LoadFile(const char*) { return LoadFileSucceeds(); }
};

class GameManagerTable : public testing::Test
{
protected:
    void SetUp() override
    {
        SetGameManagerLoadServices(GameManagerLoadServices{&FakeFiles::GetInstanceID,
                                                           &FakeFiles::GetPreloadAssets,
                                                           &FakeFiles::LoadThreaded, &FakeFiles::LoadFile});
        FakeFiles::Objects().clear();
        FakeFiles::Lookups().clear();
        FakeFiles::PreloadAssets().clear();
        FakeFiles::LoadedThreaded().clear();
        FakeFiles::LoadFileSucceeds() = true;
    }
    void TearDown() override
    {
        for (Object* object : m_Created)
            DeleteObjectInternal(object);
        m_Created.clear();
        for (int i = 0; i < ManagerContext::kManagerCount; ++i)
            SetManagerInTable(i, nullptr);
        SetGameManagerLoadServices(GameManagerLoadServices{});
    }

    template <class T>
    T* Make()
    {
        Object* object = Object::Produce(T::Type(), 0, kMemBaseObject, kCreateOnMainThread);
        m_Created.push_back(object);
        return static_cast<T*>(object);
    }
    // Puts an object of class T into a file at a local file identifier.
    template <class T>
    T* Store(const char* path, int64_t fileID)
    {
        T* object = Make<T>();
        FakeFiles::Objects()[{path, fileID}] = object->GetInstanceID();
        return object;
    }
    // Every manager of the first step at its identifier (slot + 1) of "globalgamemanagers".
    void StoreFirstStepManagers()
    {
        Store<FakePlayerSettings>("globalgamemanagers", 1);
        Store<FakeInputManager>("globalgamemanagers", 2);
        Store<FakeGraphicsSettings>("globalgamemanagers", 7);
        Store<FakeBuildSettings>("globalgamemanagers", 11);
        Store<FakeQualitySettings>("globalgamemanagers", 12);
        Store<FakeRuntimeInitializeOnLoadManager>("globalgamemanagers", 20);
    }
    std::vector<int64_t> LookedUpIDs(const char* path)
    {
        std::vector<int64_t> ids;
        for (const auto& lookup : FakeFiles::Lookups())
            if (lookup.first == path)
                ids.push_back(lookup.second);
        return ids;
    }

    std::vector<Object*> m_Created;
};

TEST_F(GameManagerTable, TypeHalfNamesEachSlotsClassAndLeavesUnbuiltClassesEmpty)
{
    const ManagerContext& table = GetManagerTable();
    struct Row
    {
        int index;
        const TypeRTTI* type;
    };
    const Row rows[] = {
        {ManagerContext::kPlayerSettings, FakePlayerSettings::Type()},
        {ManagerContext::kInputManager, FakeInputManager::Type()},
        {ManagerContext::kTimeManager, FakeTimeManager::Type()},
        {ManagerContext::kRenderSettings, FakeRenderSettings::Type()},
        {ManagerContext::kClusterInputManager, nullptr},
    };
    for (const Row& row : rows)
        EXPECT_EQ(table.types[row.index], row.type) << GetManagerClassName(row.index);
    EXPECT_STREQ(GetManagerClassName(17), "VemroAdsManager");
    EXPECT_STREQ(GetManagerClassName(21), "VemroAnalyticsManager");
    EXPECT_STREQ(GetManagerClassName(22), "VemroConnectSettings");
}

TEST_F(GameManagerTable, BaseClassesAreAbstractWithTheirClassIDs)
{
    struct Row
    {
        const TypeRTTI* type;
        int32_t classID;
        const TypeRTTI* base;
    };
    const Row rows[] = {
        {GameManager::GetTypeStatic(), 9, Object::GetTypeStatic()},
        {GlobalGameManager::GetTypeStatic(), 6, GameManager::GetTypeStatic()},
        {LevelGameManager::GetTypeStatic(), 3, GameManager::GetTypeStatic()},
    };
    for (const Row& row : rows)
    {
        EXPECT_EQ(row.type->persistentTypeID, row.classID);
        EXPECT_EQ(row.type->base, row.base);
        EXPECT_TRUE(row.type->isAbstract);
        EXPECT_EQ(row.type->factory(kMemBaseObject, kCreateOnMainThread), nullptr);
    }
}

TEST_F(GameManagerTable, ManagerNameIsItsClassNameAndDataIsThere)
{
    FakeTimeManager* time = Make<FakeTimeManager>();
    FakeRenderSettings* render = Make<FakeRenderSettings>();
    EXPECT_STREQ(time->GetName(), "TimeManager");
    EXPECT_STREQ(render->GetName(), "RenderSettings");
    EXPECT_TRUE(time->HasData());
}

TEST_F(GameManagerTable, SlotsAnswerWhatWasStoredAndNullOutsideTheTable)
{
    FakeTimeManager* time = Make<FakeTimeManager>();
    EXPECT_FALSE(IsGameManagerLoaded(ManagerContext::kTimeManager));
    SetManagerInTable(ManagerContext::kTimeManager, time);
    EXPECT_EQ(ManagerTableGet(ManagerContext::kTimeManager), time);
    EXPECT_EQ(GetGameManagerByIndex(ManagerContext::kTimeManager), time);
    EXPECT_TRUE(IsGameManagerLoaded(ManagerContext::kTimeManager));
    EXPECT_EQ(GetManagerTable().managers[7], time);

    EXPECT_EQ(ManagerTableGet(-1), nullptr);
    EXPECT_EQ(ManagerTableGet(ManagerContext::kManagerCount), nullptr);
    LogCapture log;
    SetManagerInTable(ManagerContext::kManagerCount, time);
    EXPECT_NE(log.Take().find("out of range"), std::string::npos);
}

TEST_F(GameManagerTable, DestroyedManagerLeavesEverySlotThatHeldIt)
{
    FakeRenderSettings* render = Make<FakeRenderSettings>();
    FakeRenderSettings* other = Make<FakeRenderSettings>();
    SetManagerInTable(ManagerContext::kRenderSettings, render);
    SetManagerInTable(ManagerContext::kLightmapSettings, render); // held twice
    SetManagerInTable(ManagerContext::kNavMeshSettings, other);

    m_Created.erase(m_Created.begin());
    DeleteObjectInternal(render);

    EXPECT_EQ(ManagerTableGet(ManagerContext::kRenderSettings), nullptr);
    EXPECT_EQ(ManagerTableGet(ManagerContext::kLightmapSettings), nullptr);
    EXPECT_EQ(ManagerTableGet(ManagerContext::kNavMeshSettings), other);
}

TEST_F(GameManagerTable, FirstStepLoadsSixManagersInItsOrder)
{
    StoreFirstStepManagers();
    EXPECT_EQ(std::string(LoadGlobalGameManagers("globalgamemanagers").c_str()), "");
    EXPECT_EQ(LookedUpIDs("globalgamemanagers"), (std::vector<int64_t>{1, 2, 11, 7, 12, 20}));
    for (int index : {0, 1, 10, 6, 11, 19})
        EXPECT_TRUE(IsGameManagerLoaded(index)) << index;
    EXPECT_FALSE(IsGameManagerLoaded(ManagerContext::kTimeManager));
}

TEST_F(GameManagerTable, FirstStepStopsAtAMissingOrWronglyTypedManager)
{
    struct Case
    {
        const char* name;
        int64_t brokenFileID;
        bool wrongClass; // another class at the identifier instead of nothing
        const char* className;
        int index;
        std::vector<int64_t> tried;
        std::vector<int> loaded;
    };
    const Case cases[] = {
        {"missing build settings", 11, false, "BuildSettings", 10, {1, 2, 11}, {0, 1}},
        {"tag manager where graphics settings belong",
         7,
         true,
         "GraphicsSettings",
         6,
         {1, 2, 11, 7},
         {0, 1, 10}},
        {"missing player settings", 1, false, "PlayerSettings", 0, {1}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        StoreFirstStepManagers();
        if (c.wrongClass)
            Store<FakeTagManager>("globalgamemanagers", c.brokenFileID);
        else
            FakeFiles::Objects().erase({"globalgamemanagers", c.brokenFileID});

        const std::string message = LoadGlobalGameManagers("globalgamemanagers").c_str();
        EXPECT_EQ(message,
                  std::string("Failed to load ") + c.className + " (internal index #" +
                      std::to_string(c.index) +
                      ").\r\nMost likely data file is corrupted, or built with mismatching\r\neditor "
                      "and platform support versions.");
        EXPECT_EQ(LookedUpIDs("globalgamemanagers"), c.tried);
        for (int index = 0; index < ManagerContext::kManagerCount; ++index)
        {
            const bool expected = std::find(c.loaded.begin(), c.loaded.end(), index) != c.loaded.end();
            EXPECT_EQ(IsGameManagerLoaded(index), expected) << index;
        }
    }
}

TEST_F(GameManagerTable, SecondStepLoadsMaskedManagersAndThePreloadAssets)
{
    StoreFirstStepManagers();
    ASSERT_EQ(std::string(LoadGlobalGameManagers("globalgamemanagers").c_str()), "");
    FakeTimeManager* time = Store<FakeTimeManager>("globalgamemanagers", 8);
    Store<FakeTagManager>("globalgamemanagers", 3);
    Store<FakePreloadData>("globalgamemanagers.assets", 1);
    FakeFiles::PreloadAssets() = {41, 42};

    const uint32_t mask = (1u << ManagerContext::kTimeManager) | (1u << ManagerContext::kClusterInputManager);
    FakeFiles::Lookups().clear();
    EXPECT_EQ(
        std::string(
            LoadRemainingGlobalGameManagers("globalgamemanagers", "globalgamemanagers.assets", mask).c_str()),
        "");
    // Slot 18's class is not in the build: it is never looked up.
    EXPECT_EQ(LookedUpIDs("globalgamemanagers"), (std::vector<int64_t>{8}));
    EXPECT_EQ(ManagerTableGet(ManagerContext::kTimeManager), time);
    EXPECT_FALSE(IsGameManagerLoaded(ManagerContext::kTagManager)); // not in the mask
    EXPECT_EQ(FakeFiles::LoadedThreaded(), (std::vector<int32_t>{41, 42}));
}

TEST_F(GameManagerTable, SecondStepLeavesAMissingManagerEmptyWithoutAMessage)
{
    Store<FakePreloadData>("globalgamemanagers.assets", 1);
    FakeTagManager* stale = Make<FakeTagManager>();
    SetManagerInTable(ManagerContext::kTagManager, stale);
    EXPECT_EQ(std::string(LoadRemainingGlobalGameManagers("globalgamemanagers", "globalgamemanagers.assets",
                                                          0xffffffffu)
                              .c_str()),
              "");
    EXPECT_FALSE(IsGameManagerLoaded(ManagerContext::kTagManager));
}

TEST_F(GameManagerTable, SecondStepRefusesAnObjectOfAnotherClassInASlot)
{
    Store<FakePreloadData>("globalgamemanagers.assets", 1);
    Store<FakeTagManager>("globalgamemanagers", 8); // where the time manager belongs
    EXPECT_EQ(std::string(LoadRemainingGlobalGameManagers("globalgamemanagers", "globalgamemanagers.assets",
                                                          1u << ManagerContext::kTimeManager)
                              .c_str()),
              "");
    EXPECT_EQ(ManagerTableGet(ManagerContext::kTimeManager), nullptr);
}

TEST_F(GameManagerTable, SecondStepFailsWithoutPreloadDataOrWhenThePreloadFileFails)
{
    struct Case
    {
        const char* name;
        bool preloadPresent;
        bool preloadIsOtherClass;
        bool loadFileSucceeds;
        const char* message;
    };
    const Case cases[] = {
        {"no preload data", false, false, true, "PreloadData is missing. It should always be there."},
        {"another class at identifier 1", false, true, true,
         "PreloadData is missing. It should always be there."},
        {"preload file fails", true, false, false,
         "PlayerInitEngineGraphics: Loading game manager assets failed"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Store<FakeTimeManager>("globalgamemanagers", 8);
        if (c.preloadPresent)
            Store<FakePreloadData>("globalgamemanagers.assets", 1);
        if (c.preloadIsOtherClass)
            Store<FakeTagManager>("globalgamemanagers.assets", 1);
        FakeFiles::LoadFileSucceeds() = c.loadFileSucceeds;
        // Mask 0 loads no manager but still requires the preload data.
        EXPECT_EQ(
            std::string(LoadRemainingGlobalGameManagers("globalgamemanagers", "globalgamemanagers.assets", 0)
                            .c_str()),
            c.message);
        EXPECT_TRUE(LookedUpIDs("globalgamemanagers").empty());
        EXPECT_FALSE(IsGameManagerLoaded(ManagerContext::kTimeManager));
    }
}
} // namespace
