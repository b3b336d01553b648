#include <gtest/gtest.h>

#include "Runtime/objects/NamedObject.h"

namespace
{
class NamedAsset : public NamedObject
{
public:
    NamedAsset() noexcept : NamedObject(kMemBaseObject) {}
};
} // namespace

TEST(NamedObject, NewObjectHasTheSharedEmptyName)
{
    NamedAsset asset;
    EXPECT_STREQ(asset.GetName(), "");
    EXPECT_TRUE(asset.GetNameString().IsCommonString());
}

TEST(NamedObject, SettingAnEqualNameKeepsTheStringAndADifferentOneReplacesIt)
{
    NamedAsset asset;
    asset.SetName("Player Card Back");
    const char* storage = asset.GetName();
    EXPECT_STREQ(storage, "Player Card Back");
    asset.SetName("Player Card Back");
    EXPECT_EQ(asset.GetName(), storage);
    asset.SetName("Scoreboard");
    EXPECT_STREQ(asset.GetName(), "Scoreboard");
    asset.SetName(nullptr);
    EXPECT_STREQ(asset.GetName(), "");
}
