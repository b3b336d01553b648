#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/Object.h"
#include "Runtime/player/BuildSettings.h"
#include "Runtime/camera/GraphicsSettings.h"
#include "Runtime/player/PlayerSettings.h"
#include "Runtime/player/QualitySettings.h"
#include "Runtime/serialize/BinaryStreamReader.h"
#include "Runtime/serialize/BinaryStreamWriter.h"
#include "Runtime/serialize/MemoryCacheReader.h"
#include "Runtime/serialize/MemoryCacheWriter.h"
#include "Runtime/serialize/TypeCheckedReader.h"
#include "Runtime/serialize/TypeTreeGenerator.h"

namespace
{
class SettingsClasses : public testing::Environment
{
public:
    void SetUp() override
    {
        ObjectModelRuntimeInitialize();
        SetRegisterModuleClasses(
            []
            {
                RegisterPlayerSettingsClass();
                RegisterBuildSettingsClass();
                RegisterGraphicsSettingsClass();
                RegisterQualitySettingsClass();
            });
        RegisterAllClasses();
        GetTypeManager().BuildRuntimeTypeIndices();
        InitializeManagerTypeTable();
    }
};
const testing::Environment* const gClasses = testing::AddGlobalTestEnvironment(new SettingsClasses);

template <class T>
T* Make()
{
    Object* object = Object::Produce(T::GetTypeStatic(), 0, kMemManager, kCreateOnMainThread);
    EXPECT_NE(object, nullptr);
    return static_cast<T*>(object);
}

// Each class replaces the class table's provisional record, is made by its factory and is reached
// through its table slot until it is destroyed.
TEST(SettingsManagerClasses, EachRegistersUnderItsClassIDAndIsReachedThroughItsSlot)
{
    struct Case
    {
        int32_t classID;
        const char* name;
        int slot;
        GameManager* (*get)();
    };
    const Case cases[] = {
        {129, "PlayerSettings", ManagerContext::kPlayerSettings,
         [] { return (GameManager*)GetPlayerSettingsPtr(); }},
        {141, "BuildSettings", ManagerContext::kBuildSettings,
         [] { return (GameManager*)GetBuildSettingsPtr(); }},
        {30, "GraphicsSettings", ManagerContext::kGraphicsSettings,
         [] { return (GameManager*)GetGraphicsSettingsPtr(); }},
        {47, "QualitySettings", ManagerContext::kQualitySettings,
         [] { return (GameManager*)GetQualitySettingsPtr(); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const TypeRTTI* type = ClassIDToRTTI(c.classID);
        ASSERT_NE(type, nullptr);
        EXPECT_STREQ(type->className, c.name);
        EXPECT_FALSE(GetTypeManager().IsProvisionalType(c.classID));
        EXPECT_TRUE(type->IsDerivedFrom(GlobalGameManager::GetTypeStatic()));
        EXPECT_EQ(GetManagerTable().types[c.slot], type);

        Object* object = Object::Produce(type, 0, kMemManager, kCreateOnMainThread);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->GetType(), type);
        SetManagerInTable(c.slot, static_cast<GameManager*>(object));
        EXPECT_EQ(c.get(), object);
        DeleteObjectInternal(object);
        EXPECT_EQ(c.get(), nullptr);
    }
}

class BuildSettingsScenes : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Settings = Make<BuildSettings>();
        m_Settings->GetScenesForEdit().push_back(core::string("Assets/A/Main.vemro"));
        m_Settings->GetScenesForEdit().push_back(core::string("Assets/B/Main.vemro"));
        m_Settings->AfterLoad(0);
    }
    void TearDown() override { DeleteObjectInternal(m_Settings); }
    BuildSettings* m_Settings = nullptr;
};

TEST_F(BuildSettingsScenes, SceneIndexMatchesNamesThenFullPathsThenPathsBelowAssetsIgnoringCase)
{
    const struct
    {
        const char* name;
        int32_t index;
    } cases[] = {
        {"main", 0},                // bare name: the first scene whose file name matches
        {"B/Main", 1},              // below the assets folder, without extension
        {"Assets/B/Main.vemro", 1}, // full path
        {"assets/b/main.VEMRO", 1}, // full path, case ignored
        {"Other", -1},              // unknown name
        {"Mai", -1},                // a prefix is not a match
        {"A/Main.vemro", -1},       // below assets but with the extension
    };
    for (const auto& c : cases)
        EXPECT_EQ(m_Settings->GetSceneIndex(core::string(c.name)), c.index) << c.name;
}

TEST_F(BuildSettingsScenes, LevelNamesFollowTheBuildIndexAndAreEmptyOutsideTheList)
{
    EXPECT_EQ(m_Settings->GetLevelName(0), core::string("level0"));
    EXPECT_EQ(m_Settings->GetLevelName(1), core::string("level1"));
    EXPECT_EQ(m_Settings->GetLevelName(-1), core::string(""));
    EXPECT_EQ(m_Settings->GetLevelName(2), core::string(""));
}

TEST(BuildSettingsPaths, FullScenePathAddsTheAssetsFolderAndExtensionOnlyWhenMissing)
{
    const struct
    {
        const char* name;
        const char* path;
    } cases[] = {
        {"Scenes/Main", "Assets/Scenes/Main.vemro"},
        {"assets/Main.VEMRO", "assets/Main.VEMRO"},
        {"Main.vemro", "Assets/Main.vemro"},
        {"Assets/Main", "Assets/Main.vemro"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BuildSettings::GetFullScenePath(core::string(c.name)), core::string(c.path)) << c.name;
}

TEST(PlayerSettingsDefaults, ConstructionLeavesEverythingZeroAndResetGivesTheDefaults)
{
    PlayerSettings* settings = Make<PlayerSettings>();
    EXPECT_EQ(settings->GetDefaultScreenOrientation(), 0);
    EXPECT_EQ(settings->GetAccelerometerFrequency(), 0);
    settings->Reset();
    EXPECT_EQ(settings->GetDefaultScreenOrientation(), 4);
    EXPECT_EQ(settings->GetTargetDevice(), 2);
    EXPECT_EQ(settings->GetAccelerometerFrequency(), 60);
    EXPECT_EQ(settings->GetProductGUID(), VemroGUID());
    EXPECT_EQ(settings->GetProductName(), core::string(""));
    DeleteObjectInternal(settings);
}

TEST(QualitySettingsLevels, ResetBuildsTheSixDefaultLevelsWithFantasticCurrent)
{
    QualitySettings* quality = Make<QualitySettings>();
    quality->Reset();
    const dynamic_array<QualitySetting>& levels = quality->GetLevels();
    ASSERT_EQ(levels.size(), 6u);
    const char* names[] = {"Fastest", "Fast", "Simple", "Good", "Beautiful", "Fantastic"};
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(levels[i].name, core::string(names[i]));
    EXPECT_EQ(quality->GetCurrentIndex(), 5);
    // "Fastest" is the new record unchanged; the others skip no mip level.
    EXPECT_EQ(levels[0].textureQuality, 1);
    EXPECT_EQ(levels[0].blendWeights, 1);
    EXPECT_EQ(levels[1].textureQuality, 0);
    EXPECT_EQ(levels[3].shadowCascades, 2);
    EXPECT_FLOAT_EQ(levels[5].shadowDistance, 150.0f);
    EXPECT_EQ(levels[5].particleRaycastBudget, 4096);
    EXPECT_TRUE(levels[3].softVegetation);
    EXPECT_FALSE(levels[3].softParticles);
    DeleteObjectInternal(quality);
}

TEST(QualitySettingsLevels, ConsistencyCheckAddsGoodToAnEmptyListAndClampsTheIndex)
{
    QualitySettings* quality = Make<QualitySettings>();
    quality->SetCurrentIndexUnchecked(7);
    quality->CheckConsistency();
    ASSERT_EQ(quality->GetLevels().size(), 1u);
    EXPECT_EQ(quality->GetLevels()[0].name, core::string("Good"));
    EXPECT_EQ(quality->GetCurrentIndex(), 0);
    EXPECT_EQ(&quality->GetCurrent(), &quality->GetLevels()[0]);
    DeleteObjectInternal(quality);
}

TEST(QualitySettingsLevels, ConsistencyCheckForcesEveryKnobIntoItsRange)
{
    struct Case
    {
        const char* what;
        void (*damage)(QualitySetting&);
        bool (*holds)(const QualitySetting&);
    };
    const Case cases[] = {
        {"negative light count", [](QualitySetting& q) { q.pixelLightCount = -3; },
         [](const QualitySetting& q) { return q.pixelLightCount == 0; }},
        {"three cascades", [](QualitySetting& q) { q.shadowCascades = 3; },
         [](const QualitySetting& q) { return q.shadowCascades == 2; }},
        {"nine cascades", [](QualitySetting& q) { q.shadowCascades = 9; },
         [](const QualitySetting& q) { return q.shadowCascades == 4; }},
        {"anti-aliasing 1", [](QualitySetting& q) { q.antiAliasing = 1; },
         [](const QualitySetting& q) { return q.antiAliasing == 0; }},
        {"anti-aliasing 3", [](QualitySetting& q) { q.antiAliasing = 3; },
         [](const QualitySetting& q) { return q.antiAliasing == 2; }},
        {"anti-aliasing 7", [](QualitySetting& q) { q.antiAliasing = 7; },
         [](const QualitySetting& q) { return q.antiAliasing == 4; }},
        {"anti-aliasing 16", [](QualitySetting& q) { q.antiAliasing = 16; },
         [](const QualitySetting& q) { return q.antiAliasing == 8; }},
        {"anti-aliasing -2", [](QualitySetting& q) { q.antiAliasing = -2; },
         [](const QualitySetting& q) { return q.antiAliasing == 0; }},
        {"three blend weights", [](QualitySetting& q) { q.blendWeights = 3; },
         [](const QualitySetting& q) { return q.blendWeights == 2; }},
        {"NaN LOD bias", [](QualitySetting& q) { q.lodBias = std::numeric_limits<float>::quiet_NaN(); },
         [](const QualitySetting& q) { return q.lodBias == 0.01f; }},
        {"negative shadow distance", [](QualitySetting& q) { q.shadowDistance = -1.0f; },
         [](const QualitySetting& q) { return q.shadowDistance == 0.0f; }},
        {"texture quality 11", [](QualitySetting& q) { q.textureQuality = 11; },
         [](const QualitySetting& q) { return q.textureQuality == 10; }},
        {"LOD level 9", [](QualitySetting& q) { q.maximumLODLevel = 9; },
         [](const QualitySetting& q) { return q.maximumLODLevel == 7; }},
    };
    for (const Case& c : cases)
    {
        QualitySetting level;
        c.damage(level);
        level.Sanitize();
        EXPECT_TRUE(c.holds(level)) << c.what;
    }
}
} // namespace

namespace
{
dynamic_array<uint8_t> WriteSettings(BuildSettings& settings)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    MemoryCacheWriter sink(bytes);
    BinaryStreamWriter writer(0, sink);
    static_cast<Object&>(settings).TransferVirtual(writer);
    EXPECT_TRUE(writer.CompleteWriting());
    return bytes;
}
} // namespace

TEST(BuildSettingsHashes, ClassAndScriptHashesAndTheApiListReadBackThroughBothReaders)
{
    BuildSettings* written = Make<BuildSettings>();
    written->SetVersion(core::string("5.0.0f1"));
    RuntimeClassHash buildHash;
    buildHash.type = BuildSettings::GetTypeStatic();
    buildHash.hash.value = Hash128(7, 8);
    RuntimeClassHash playerHash;
    playerHash.type = PlayerSettings::GetTypeStatic();
    playerHash.hash.value = Hash128(1, 2);
    RuntimeClassHash unknown;
    unknown.type = GetTypeManager().GetUnregisteredType(123456);
    unknown.hash.value = Hash128(3, 4);
    written->GetRuntimeClassHashesForEdit().push_back(buildHash);
    written->GetRuntimeClassHashesForEdit().push_back(playerHash);
    written->GetRuntimeClassHashesForEdit().push_back(unknown);
    TransferPair<Hash128Field, Hash128Field> script;
    script.first.value = Hash128(9, 9);
    script.second.value = Hash128(5, 6);
    written->GetScriptHashesForEdit().push_back(script);
    written->GetGraphicsAPIsForEdit().push_back(16);
    written->GetGraphicsAPIsForEdit().push_back(11);
    dynamic_array<uint8_t> bytes = WriteSettings(*written);
    TypeTree tree;
    GenerateTypeTree(*written, tree, 0);
    DeleteObjectInternal(written);

    BuildSettings* plain = Make<BuildSettings>();
    {
        MemoryCacheReader source(bytes);
        BinaryStreamReader reader(0, source, 0, bytes.size());
        static_cast<Object&>(*plain).TransferVirtual(reader);
        EXPECT_EQ(reader.EndReading(), bytes.size());
    }
    BuildSettings* checked = Make<BuildSettings>();
    {
        MemoryCacheReader source(bytes);
        TypeCheckedReader reader(source);
        reader.SetStoredType(tree.Root(), 0, bytes.size(), 0, kMemBaseObject);
        static_cast<Object&>(*checked).TransferVirtual(reader);
    }
    for (BuildSettings* read : {plain, checked})
    {
        EXPECT_EQ(read->GetRuntimeClassHash(BuildSettings::GetTypeStatic()), Hash128(7, 8));
        EXPECT_EQ(read->GetRuntimeClassHash(PlayerSettings::GetTypeStatic()), Hash128(1, 2));
        EXPECT_EQ(read->GetRuntimeClassHash(GetTypeManager().GetUnregisteredType(123456)), Hash128(3, 4));
        EXPECT_EQ(read->GetRuntimeClassHash(GraphicsSettings::GetTypeStatic()), Hash128());
        EXPECT_EQ(read->GetScriptHash(Hash128(9, 9)), Hash128(5, 6));
        EXPECT_EQ(read->GetScriptHash(Hash128(1, 1)), Hash128());
        ASSERT_EQ(read->GetGraphicsAPIs().size(), 2u);
        EXPECT_EQ(read->GetGraphicsAPIs()[0], 16);
        DeleteObjectInternal(read);
    }
}
