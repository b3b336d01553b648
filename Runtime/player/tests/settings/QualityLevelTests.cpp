#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "Platform/morlat/InternalCall.h"
#include "Runtime/core/callbacks/GlobalCallbacks.h"
#include "Runtime/graphics/LODGroupManager.h"
#include "Runtime/graphics/Texture.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/Object.h"
#include "Runtime/platform/PlayerPrefs.h"
#include "Runtime/platform/ScreenManager.h"
#include "Runtime/player/QualitySettings.h"
#include "Runtime/serialize/BinaryStreamReader.h"
#include "Runtime/serialize/BinaryStreamWriter.h"
#include "Runtime/serialize/MemoryCacheReader.h"
#include "Runtime/serialize/MemoryCacheWriter.h"
#include "Runtime/serialize/TypeCheckedReader.h"
#include "Runtime/serialize/TypeTreeGenerator.h"
#include "TestSupport/TempFolder.h"

namespace
{
const core::string kQualityKey("VemroGraphicsQuality");

class QualityLevels : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { setenv("HOME", vemro_test::TestTempDir().c_str(), 1); }
    void SetUp() override
    {
        PlayerPrefs::DeleteKey(kQualityKey);
        m_Quality = static_cast<QualitySettings*>(
            Object::Produce(QualitySettings::GetTypeStatic(), 0, kMemManager, kCreateOnMainThread));
        ASSERT_NE(m_Quality, nullptr);
    }
    void TearDown() override
    {
        DeleteObjectInternal(m_Quality);
        PlayerPrefs::DeleteKey(kQualityKey);
    }
    QualitySettings* m_Quality = nullptr;
};

TEST_F(QualityLevels, SetQualityLevelClampsStoresThePreferenceAndAppliesTheTextureValues)
{
    struct Case
    {
        int32_t requested;
        int32_t selected;
    };
    const Case cases[] = {{-5, 0}, {100, 5}, {2, 2}};
    m_Quality->Reset();
    for (const Case& c : cases)
    {
        m_Quality->SetQualityLevel(c.requested, false);
        EXPECT_EQ(m_Quality->GetCurrentIndex(), c.selected) << c.requested;
        EXPECT_EQ(PlayerPrefs::GetInt(kQualityKey, -1), c.selected) << c.requested;
        EXPECT_EQ(Texture::GetMasterTextureLimit(), m_Quality->GetCurrent().textureQuality) << c.requested;
        EXPECT_EQ(Texture::GetAnisotropicFilteringMode(), m_Quality->GetCurrent().anisotropicTextures)
            << c.requested;
    }
}

TEST_F(QualityLevels, TheStoredPreferenceOverridesTheLoadedLevelWithinTheList)
{
    struct Case
    {
        bool stored;
        int32_t value;
        int32_t expected;
    };
    // Four levels, level 1 read from the file.
    const Case cases[] = {{true, 9, 3}, {true, -2, 0}, {true, 2, 2}, {false, 0, 1}};
    for (const Case& c : cases)
    {
        m_Quality->Reset();
        m_Quality->GetLevelsForEdit().resize_initialized(4);
        m_Quality->SetCurrentIndexUnchecked(1);
        if (c.stored)
            PlayerPrefs::SetInt(kQualityKey, c.value);
        else
            PlayerPrefs::DeleteKey(kQualityKey);
        m_Quality->AfterLoad(0);
        EXPECT_EQ(m_Quality->GetCurrentIndex(), c.expected) << c.value;
    }
}

// A list nothing filled (a fresh object, or a read that left it empty) gets its default level before
// any level is read through the index.
TEST_F(QualityLevels, AnEmptyListIsRepairedBeforeALevelIsRead)
{
    m_Quality->SetCurrentIndexUnchecked(4);
    m_Quality->SetShadowDistance(-1.0f);
    ASSERT_EQ(m_Quality->GetLevels().size(), 1u);
    EXPECT_EQ(m_Quality->GetLevels()[0].name, core::string("Good"));
    EXPECT_EQ(m_Quality->GetCurrentIndex(), 0);
    EXPECT_EQ(m_Quality->GetShadowDistance(), 0.0f);
    m_Quality->SetShadowDistance(33.0f);
    EXPECT_EQ(m_Quality->GetLevels()[0].shadowDistance, 33.0f);

    QualitySettings* fresh = static_cast<QualitySettings*>(
        Object::Produce(QualitySettings::GetTypeStatic(), 0, kMemManager, kCreateOnMainThread));
    fresh->SetQualityLevel(3, true);
    EXPECT_EQ(fresh->GetLevels().size(), 1u);
    EXPECT_EQ(fresh->GetCurrentIndex(), 0);
    DeleteObjectInternal(fresh);
}

TEST_F(QualityLevels, OnlyAnExpensiveSwitchThatChangesAntiAliasingOrSyncReRequestsTheScreen)
{
    struct Case
    {
        const char* what;
        int32_t antiAliasing;
        int32_t vSyncCount;
        bool expensive;
        bool reRequested;
    };
    const Case cases[] = {
        {"anti-aliasing differs", 4, 0, true, true},
        {"sync differs", 0, 2, true, true},
        {"anti-aliasing differs, cheap switch", 4, 0, false, false},
        {"nothing the screen uses differs", 0, 0, true, false},
    };
    InitScreenManager();
    SetScreenSize(640, 480);
    for (const Case& c : cases)
    {
        m_Quality->GetLevelsForEdit().clear();
        m_Quality->GetLevelsForEdit().push_back(QualitySetting());
        QualitySetting other;
        other.antiAliasing = c.antiAliasing;
        other.vSyncCount = c.vSyncCount;
        other.shadowDistance = 99.0f;
        m_Quality->GetLevelsForEdit().push_back(other);
        m_Quality->SetCurrentIndexUnchecked(0);
        m_Quality->SetQualityLevel(1, c.expensive);
        EXPECT_EQ(GetScreenManager().ApplyRequestedResolution(), c.reRequested) << c.what;
        EXPECT_EQ(GetScreenManager().GetWidth(), 640) << c.what;
    }
    ReleaseScreenManager();
}

TEST_F(QualityLevels, ScriptsSwitchTheLevelOfTheLoadedManagerAndNothingBeforeItIsLoaded)
{
    RegisterQualitySettingsInternalCalls();
    using SetLevel = void (*)(int32_t, bool);
    const auto setLevel = reinterpret_cast<SetLevel>(
        const_cast<void*>(morlat::ResolveInternalCall("VemroEngine.QualitySettings::SetQualityLevel")));
    ASSERT_NE(setLevel, nullptr);
    setLevel(1, false);
    EXPECT_FALSE(PlayerPrefs::HasKey(kQualityKey));
    m_Quality->Reset();
    SetManagerInTable(ManagerContext::kQualitySettings, m_Quality);
    setLevel(1, false);
    EXPECT_EQ(m_Quality->GetCurrentIndex(), 1);
    EXPECT_EQ(PlayerPrefs::GetInt(kQualityKey, -1), 1);
    SetManagerInTable(ManagerContext::kQualitySettings, nullptr);
}

TEST_F(QualityLevels, EverySceneLoadAppliesTheCurrentLevelsTextureValues)
{
    m_Quality->Reset();
    m_Quality->SetQualityLevel(0, false);
    SetManagerInTable(ManagerContext::kQualitySettings, m_Quality);
    Texture::SetMasterTextureLimit(4, false);
    Texture::SetAnisotropicFilteringMode(2);
    GetGlobalCallbacks().afterLevelLoad.Invoke();
    EXPECT_EQ(Texture::GetMasterTextureLimit(), 1) << "the lowest level skips one mip level";
    EXPECT_EQ(Texture::GetAnisotropicFilteringMode(), 0);
    SetManagerInTable(ManagerContext::kQualitySettings, nullptr);
}

// The LOD group manager takes each applied level's bias and maximum level; a build stripped of
// the finer levels (a stored stripped maximum) never lets a level ask for them while playing.
TEST_F(QualityLevels, AppliedLevelsHandTheirLODValuesToTheLODGroupManager)
{
    m_Quality->Reset();
    m_Quality->GetLevelsForEdit()[1].maximumLODLevel = 1;
    m_Quality->GetLevelsForEdit()[4].maximumLODLevel = 3;
    // The stripped maximum is the last stored field.
    {
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        MemoryCacheWriter sink(bytes);
        BinaryStreamWriter writer(0, sink);
        static_cast<Object&>(*m_Quality).TransferVirtual(writer);
        ASSERT_TRUE(writer.CompleteWriting());
        ASSERT_GE(bytes.size(), 4u);
        const int32_t stripped = 2;
        std::memcpy(bytes.data() + bytes.size() - 4, &stripped, 4);
        MemoryCacheReader source(bytes);
        BinaryStreamReader reader(0, source, 0, bytes.size());
        static_cast<Object&>(*m_Quality).TransferVirtual(reader);
        ASSERT_EQ(m_Quality->GetStrippedMaximumLODLevel(), 2);
    }
    ASSERT_TRUE(IsWorldPlaying());

    const bool created = GetLODGroupManagerPtr() == nullptr;
    if (created)
        InitializeLODGroupManager();
    LODGroupManager& lod = *GetLODGroupManagerPtr();
    struct Case
    {
        int32_t level;
        float bias;
        int32_t maximum;
    };
    const Case cases[] = {{0, 0.3f, 2}, {1, 0.4f, 2}, {4, 1.5f, 3}, {5, 2.0f, 2}};
    for (const Case& c : cases)
    {
        m_Quality->SetQualityLevel(c.level, false);
        EXPECT_FLOAT_EQ(lod.GetLODBias(), c.bias) << c.level;
        EXPECT_EQ(lod.GetMaximumLODLevel(), c.maximum) << c.level;
    }
    // A scene load applies the current level again, over whatever was set in between.
    lod.SetLODBias(9.0f);
    lod.SetMaximumLODLevel(7);
    SetManagerInTable(ManagerContext::kQualitySettings, m_Quality);
    GetGlobalCallbacks().afterLevelLoad.Invoke();
    SetManagerInTable(ManagerContext::kQualitySettings, nullptr);
    EXPECT_FLOAT_EQ(lod.GetLODBias(), 2.0f);
    EXPECT_EQ(lod.GetMaximumLODLevel(), 2);
    if (created)
        CleanupLODGroupManager();
}

// Levels as older files stored them. Version 1 had an on/off "syncToVBL" in place of a count.
struct LevelWithSyncFlag
{
    core::string name{"stored"};
    int32_t pixelLightCount = 0;
    bool syncToVBL = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept
    {
        transfer.SetVersion(1);
        transfer.Transfer(name, "name");
        transfer.Transfer(pixelLightCount, "pixelLightCount");
        transfer.Transfer(syncToVBL, "syncToVBL");
        transfer.Align();
    }
    static const char* GetTypeString() noexcept { return "QualitySetting"; }
};
struct LevelWithoutSync
{
    int32_t pixelLightCount = 0;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept
    {
        transfer.SetVersion(1);
        transfer.Transfer(pixelLightCount, "pixelLightCount");
    }
    static const char* GetTypeString() noexcept { return "QualitySetting"; }
};

// Versions 2 and 3 kept six named levels ("Good" missing here); version 4 a list.
struct OldQualitySettings
{
    int16_t version = 3;
    int32_t current = 0;
    bool storeMobileDefault = true;
    int32_t mobileDefault = 4;
    QualitySetting fastest, beautiful, fantastic;
    LevelWithSyncFlag fast;
    LevelWithoutSync simple;
    dynamic_array<LevelWithSyncFlag> list{kMemTempAlloc};

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept
    {
        transfer.SetVersion(version);
        transfer.Transfer(current, "m_CurrentQuality");
        if (version >= 4)
            transfer.Transfer(list, "m_QualitySettings");
        else
        {
            transfer.Transfer(fastest, "Fastest");
            transfer.Transfer(fast, "Fast");
            transfer.Transfer(simple, "Simple");
            transfer.Transfer(beautiful, "Beautiful");
            transfer.Transfer(fantastic, "Fantastic");
        }
        if (storeMobileDefault)
            transfer.Transfer(mobileDefault, "m_DefaultMobileQuality");
        transfer.Transfer(current, "m_EditorQuality");
    }
};

void ReadOld(OldQualitySettings& old, QualitySettings& quality)
{
    TypeTree tree;
    {
        TypeTreeGenerator generator(0, tree, &old, sizeof(old));
        generator.BeginTransfer("Base", "QualitySettings", nullptr, 0);
        old.Transfer(generator);
        generator.EndTransfer();
    }
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    MemoryCacheWriter sink(bytes);
    BinaryStreamWriter writer(0, sink);
    old.Transfer(writer);
    ASSERT_TRUE(writer.CompleteWriting());
    MemoryCacheReader source(bytes);
    TypeCheckedReader reader(source);
    reader.SetStoredType(tree.Root(), 0, bytes.size(), 0, kMemTempAlloc);
    static_cast<Object&>(quality).TransferVirtual(reader);
}

TEST_F(QualityLevels, NamedLevelsOfOldFilesFillTheSixDefaultsAndTheMobileDefaultBecomesCurrent)
{
    struct Case
    {
        int16_t version;
        bool storeMobileDefault;
        int32_t current;
        int32_t projection;
    };
    // Version 2 files predate the projection choice; without a stored mobile default it is 2.
    const Case cases[] = {{3, true, 4, 1}, {2, false, 2, 0}};
    for (const Case& c : cases)
    {
        OldQualitySettings old;
        old.version = c.version;
        old.current = 1;
        old.storeMobileDefault = c.storeMobileDefault;
        old.fastest.pixelLightCount = 20;
        old.fast.pixelLightCount = 21;
        old.fast.syncToVBL = true;
        old.simple.pixelLightCount = 22;
        old.beautiful.pixelLightCount = 24;
        old.fantastic.pixelLightCount = 25;
        m_Quality->GetLevelsForEdit().clear();
        ReadOld(old, *m_Quality);

        const dynamic_array<QualitySetting>& levels = m_Quality->GetLevels();
        ASSERT_EQ(levels.size(), 6u) << c.version;
        const int32_t lights[] = {20, 21, 22, 2, 24, 25};
        const char* names[] = {"Fastest", "Fast", "Simple", "Good", "Beautiful", "Fantastic"};
        for (size_t i = 0; i < 6; ++i)
        {
            EXPECT_EQ(levels[i].pixelLightCount, lights[i]) << c.version << " level " << i;
            EXPECT_EQ(levels[i].name, core::string(names[i])) << c.version << " level " << i;
            EXPECT_EQ(levels[i].shadowProjection, c.projection) << c.version << " level " << i;
        }
        // "Good" was not stored: all its defaults.
        EXPECT_FLOAT_EQ(levels[3].shadowDistance, 40.0f);
        // The flag turns into a count; a level that stored no flag keeps its count.
        EXPECT_EQ(levels[1].vSyncCount, 1) << c.version;
        EXPECT_EQ(levels[2].vSyncCount, 1) << c.version;
        EXPECT_EQ(m_Quality->GetCurrentIndex(), c.current) << c.version;
    }
}

TEST_F(QualityLevels, AVersionFourListOfSixTakesTheDefaultNamesAndItsSyncFlags)
{
    struct Case
    {
        size_t count;
        const char* firstName;
    };
    const Case cases[] = {{6, "Fastest"}, {2, "stored"}};
    for (const Case& c : cases)
    {
        OldQualitySettings old;
        old.version = 4;
        old.mobileDefault = 1;
        for (size_t i = 0; i < c.count; ++i)
        {
            LevelWithSyncFlag level;
            level.syncToVBL = i == 0;
            level.pixelLightCount = int32_t(i) + 1;
            old.list.push_back(level);
        }
        m_Quality->Reset();
        ReadOld(old, *m_Quality);
        const dynamic_array<QualitySetting>& levels = m_Quality->GetLevels();
        ASSERT_EQ(levels.size(), c.count);
        EXPECT_EQ(levels[0].name, core::string(c.firstName));
        EXPECT_EQ(levels[0].vSyncCount, 1);
        // The last level held 1 before the read in the list of six; both lists stored false there.
        EXPECT_EQ(levels[c.count - 1].vSyncCount, 0);
        EXPECT_EQ(levels[1].pixelLightCount, 2);
        EXPECT_EQ(m_Quality->GetCurrentIndex(), 1);
    }
}
} // namespace
