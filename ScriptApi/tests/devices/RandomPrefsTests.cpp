#include <gtest/gtest.h>

#include <string>

#include "Platform/morlat/Box.h"
#include "ScriptApi/NetworkViewID.h"
#include "ScriptApi/PlayerPrefs.h"
#include "ScriptApi/Random.h"
#include "ScriptApi/tests/devices/DeviceStandIns.h"

namespace
{
using DeviceStandIns::Take;
using DeviceStandIns::Text;
using VemroEngine::NetworkPlayer;
using VemroEngine::NetworkViewID;

TEST(RandomDraws, EachFormReachesItsCallAndTheCircleStartsZeroed)
{
    Take();
    EXPECT_EQ(VemroEngine::Random::Range(3, 9), 3);
    EXPECT_EQ(VemroEngine::Random::Range(0.5f, 2.f), 2.f);
    const VemroEngine::Vector2 point = VemroEngine::Random::get_insideUnitCircle();
    EXPECT_EQ(Take(), "RandomRangeInt(3,9) Range(0.5,2) GetRandomUnitCircle(zeroed)");
    EXPECT_EQ(point.x, 0.6f);
    EXPECT_EQ(point.y, -0.8f);
}

TEST(RangeInts, TheEndIsStartPlusLengthWrappingAsManagedIntegersDo)
{
    const struct
    {
        int32_t start, length, end;
    } cases[] = {{5, -2, 3}, {0, 0, 0}, {2147483647, 1, -2147483647 - 1}};
    for (const auto& c : cases)
        EXPECT_EQ((VemroEngine::RangeInt{c.start, c.length}.get_end()), c.end) << c.start << "+" << c.length;
}

TEST(NetworkPlayers, EqualOnlyToABoxedPlayerOfTheSameIndex)
{
    const NetworkPlayer player{7};
    EXPECT_TRUE(player.Equals(morlat::BoxValue(NetworkPlayer{7})));
    EXPECT_FALSE(player.Equals(morlat::BoxValue(NetworkPlayer{8})));
    EXPECT_FALSE(player.Equals(morlat::BoxValue(int32_t(7))));
    EXPECT_FALSE(player.Equals(nullptr));
    EXPECT_EQ(player.GetHashCode(), 7);
    EXPECT_EQ(NetworkPlayer{-12}.ToString()->ToUtf8(), "-12");
}

TEST(NetworkViewIDs, CompareNativelyThisFirstAndOnlyWithABoxedIdentifier)
{
    const NetworkViewID id{1, 2, 4};
    Take();
    EXPECT_TRUE(id.Equals(morlat::BoxValue(NetworkViewID{1, 9, 9})));
    EXPECT_FALSE((NetworkViewID{5, 2, 4}.Equals(morlat::BoxValue(id))));
    EXPECT_FALSE(id.Equals(morlat::BoxValue(NetworkPlayer{1})));
    EXPECT_EQ(Take(), "Internal_Compare(1,1) Internal_Compare(5,1)");
    EXPECT_EQ(id.GetHashCode(), 1 ^ 2 ^ 4);
    EXPECT_EQ(id.ToString()->ToUtf8(), "AllocatedID: 2");
}

TEST(Preferences, ShortReadsPassZeroOrTheEmptyStringAndARefusedWriteRaises)
{
    using VemroEngine::PlayerPrefs;
    EXPECT_EQ(PlayerPrefs::GetInt(Text("missing")), 0);
    EXPECT_EQ(PlayerPrefs::GetFloat(Text("missing")), 0.f);
    morlat::Ref<System::String> text = PlayerPrefs::GetString(Text("missing"));
    ASSERT_FALSE(text.IsNull());
    EXPECT_EQ(text->ToUtf8(), "");
    EXPECT_EQ(PlayerPrefs::GetInt(Text("missing"), 42), 42);

    const struct
    {
        const char* what;
        void (*write)(const char* key);
    } writers[] = {
        {"int", [](const char* key) { PlayerPrefs::SetInt(Text(key), 1); }},
        {"float", [](const char* key) { PlayerPrefs::SetFloat(Text(key), 1.f); }},
        {"string", [](const char* key) { PlayerPrefs::SetString(Text(key), Text("v")); }},
    };
    for (const auto& w : writers)
    {
        SCOPED_TRACE(w.what);
        EXPECT_EQ(DeviceStandIns::Raised([&] { w.write("kept"); }), "");
        EXPECT_EQ(DeviceStandIns::Raised([&] { w.write("refused"); }), "PlayerPrefsException");
    }
}

} // namespace
