// The script bases that are no behaviours: data objects made in two steps, and handles to native
// data compared by address.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/morlat/InternalCall.h"
#include "Platform/morlat/MorlatApi.h"
#include "ScriptApi/Object.h"
#include "ScriptApi/SkeletonBone.h"
#include "ScriptApi/TrackedReference.h"

namespace BaseScripts
{
// Its initial value must be in place when the native object is made, which may call back.
class Lineup final : public VemroEngine::ScriptableObject
{
    MORLAT_CLASS(Lineup, VemroEngine::ScriptableObject, "Assembly-CSharp.dll", "BaseTests", "Lineup")
    MORLAT_MEMBERS(Lineup);
    explicit Lineup(int32_t size) : m_Size(size) {}
    int32_t m_Size;
};

class StateHandle final : public VemroEngine::TrackedReference
{
    MORLAT_CLASS(StateHandle, VemroEngine::TrackedReference, "Assembly-CSharp.dll", "BaseTests",
                 "StateHandle")
    MORLAT_MEMBERS(StateHandle);
    explicit StateHandle(intptr_t ptr) { m_Ptr = ptr; }
};
} // namespace BaseScripts

MORLAT_DESCRIBE(BaseScripts::Lineup, r)
{
    r.field("m_Size", &Lineup::m_Size);
}
MORLAT_DESCRIBE(BaseScripts::StateHandle, r)
{
    (void)r;
}

namespace
{
using BaseScripts::Lineup;
using BaseScripts::StateHandle;
using VemroEngine::TrackedReference;

std::vector<std::string> gCreated;

// Stands in for the native creation: records what the script's field held at that moment.
void CreateScriptableObject(System::Object* self)
{
    gCreated.push_back(std::to_string(static_cast<Lineup*>(self)->m_Size));
}

TEST(ScriptDataObjects, TheNativeObjectIsMadeAfterTheScriptsOwnConstructor)
{
    morlat::AddInternalCall("VemroEngine.ScriptableObject::Internal_CreateScriptableObject",
                            reinterpret_cast<const void*>(&CreateScriptableObject),
                            &typeid(void (*)(System::Object*)));
    gCreated.clear();
    morlat::Ref<Lineup> lineup = VemroEngine::ScriptableObject::Create<Lineup>(9);
    EXPECT_EQ(lineup->m_Size, 9);
    EXPECT_EQ(gCreated, std::vector<std::string>{"9"});
}

TEST(TrackedReferences, HandlesAreNullWithoutAnAddressAndEqualByAddress)
{
    auto none = morlat::New<StateHandle>(0);
    auto first = morlat::New<StateHandle>(0x1000);
    auto same = morlat::New<StateHandle>(0x1000);
    auto other = morlat::New<StateHandle>(0x2000);
    struct Case
    {
        const char* rule;
        morlat::Ref<TrackedReference> x;
        morlat::Ref<TrackedReference> y;
        bool equal;
    };
    const Case cases[] = {
        {"two nulls", nullptr, nullptr, true},
        {"null and a handle without an address", nullptr, none, true},
        {"a handle without an address and null", none, nullptr, true},
        {"null and a live handle", nullptr, first, false},
        {"two handles of one address", first, same, true},
        {"two addresses", first, other, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(TrackedReference::op_Equality(c.x, c.y), c.equal) << c.rule;
        EXPECT_EQ(TrackedReference::op_Inequality(c.x, c.y), !c.equal) << c.rule;
    }
    EXPECT_FALSE(TrackedReference::op_Implicit(none));
    EXPECT_FALSE(TrackedReference::op_Implicit(nullptr));
    EXPECT_TRUE(TrackedReference::op_Implicit(first));
    EXPECT_TRUE(first->Equals(same));
    EXPECT_FALSE(first->Equals(System::String::FromUtf8("0x1000"))) << "another kind is never equal";
    EXPECT_EQ(first->GetHashCode(), same->GetHashCode());

    // A 64-bit address hashes by its low bits instead of failing the conversion to 32 bits.
    auto high = morlat::New<StateHandle>(intptr_t(0x7f0012345678));
    auto highToo = morlat::New<StateHandle>(intptr_t(0x7f0012345678));
    EXPECT_EQ(high->GetHashCode(), highToo->GetHashCode());
    EXPECT_EQ(high->GetHashCode(), int32_t(0x12345678));
}

} // namespace


namespace
{
TEST(SkeletonBones, NamesCrossAsUtf8CopiesAndComeBackAsNewStrings)
{
    using VemroEngine::SkeletonBone;
    struct Case
    {
        const char* name; // null: no string
        const char* parent;
    };
    const Case cases[] = {{"Spine", "Hips"}, {"왼팔", nullptr}, {nullptr, ""}};
    for (const Case& c : cases)
    {
        SkeletonBone bone{};
        bone.name = c.name ? System::String::FromUtf8(c.name) : nullptr;
        bone.parentName = c.parent ? System::String::FromUtf8(c.parent) : nullptr;
        bone.position = VemroEngine::Vector3(1, 2, 3);
        bone.set_transformModified(7);
        EXPECT_EQ(bone.get_transformModified(), 0);
        VemroEngine::SkeletonBoneMarshal marshal(bone);
        const auto& native = marshal.Native();
        EXPECT_EQ(native.name == nullptr, c.name == nullptr);
        if (c.name != nullptr)
        {
            EXPECT_STREQ(native.name, c.name);
        }
        if (c.parent != nullptr)
        {
            EXPECT_STREQ(native.parentName, c.parent);
        }
        const SkeletonBone back = VemroEngine::SkeletonBoneFromNative(native);
        EXPECT_EQ(back.name.IsNull(), c.name == nullptr);
        if (c.name != nullptr)
        {
            EXPECT_EQ(back.name->ToUtf8(), c.name);
            EXPECT_NE(back.name.Get(), bone.name.Get()) << "a new string";
        }
        EXPECT_EQ(back.position.y, 2.0f);
    }
}
} // namespace
