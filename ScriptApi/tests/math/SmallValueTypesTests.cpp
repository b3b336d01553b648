#include <cstdio>
#include <cstring>

#include "ScriptApi/AnimationCurve.h"
#include "ScriptApi/Attributes.h"
#include "ScriptApi/Hash128.h"
#include "ScriptApi/Vector.h"
#include "ScriptApi/tests/math/MathTestSupport.h"

using VemroEngine::Hash128;
using VemroEngine::HumanBone;
using VemroEngine::HumanBoneMarshal;
using VemroEngine::Keyframe;
using VemroEngine::LayerMask;

namespace
{

System::String* HashStandInToString(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
    char text[33];
    std::snprintf(text, sizeof text, "%08x%08x%08x%08x", a, b, c, d);
    return System::String::FromUtf8(text).Get();
}

TEST(Hashes, CompareAllFourWordsAndHashToTheirXor)
{
    MathTests::StandIn("VemroEngine.Hash128::Internal_Hash128ToString", &HashStandInToString);
    const Hash128 h(1, 2, 3, 4);
    EXPECT_TRUE(h == Hash128(1, 2, 3, 4));
    EXPECT_FALSE(h == Hash128(1, 2, 3, 5));
    EXPECT_EQ(h.GetHashCode(), 4);
    EXPECT_TRUE(h.Equals(morlat::BoxValue(Hash128(1, 2, 3, 4))));
    EXPECT_FALSE(morlat::BoxValue(h)->Equals(morlat::BoxValue(VemroEngine::Vector4(1, 2, 3, 4))));
    EXPECT_EQ(morlat::BoxValue(h)->GetHashCode(), 4);
    EXPECT_EQ(MathTests::Text(h.ToString()), "00000001000000020000000300000004");
}

int32_t LayerStandInNameToLayer(System::String* name)
{
    return name != nullptr && name->ToUtf8() == "UI" ? 5 : -1;
}

TEST(Layers, MasksConvertToAndFromIntAndNamesResolveInTheEngine)
{
    MathTests::StandIn("VemroEngine.LayerMask::NameToLayer", &LayerStandInNameToLayer);
    LayerMask mask = 1 << 5;
    EXPECT_EQ(static_cast<int32_t>(mask), 32);
    mask.set_value(-1);
    EXPECT_EQ(mask.get_value(), -1);
    EXPECT_EQ(LayerMask::NameToLayer(System::String::FromUtf8("UI")), 5);
    EXPECT_EQ(LayerMask::NameToLayer(System::String::FromUtf8("Nope")), -1);
}

TEST(Keyframes, ShortConstructorZeroesTangentsAndTangentModeIsAlwaysZero)
{
    Keyframe key(0.5f, 2.0f);
    EXPECT_EQ(key.inTangent, 0.0f);
    EXPECT_EQ(key.outTangent, 0.0f);
    key.set_tangentMode(3);
    EXPECT_EQ(key.get_tangentMode(), 0);
    const Keyframe full(1, 2, 3, 4);
    EXPECT_EQ(full.outTangent, 4.0f);
}

TEST(HumanBones, StringsCrossAsUtf8CopiesAndNullStaysNull)
{
    HumanBone bone{};
    bone.set_humanName(System::String::FromUtf8("Hips"));
    for (uint32_t i = 0; i < 12; ++i)
        bone.limit.words[i] = i * 7;
    HumanBoneMarshal marshal(bone);
    EXPECT_EQ(marshal.Native().boneName, nullptr);
    ASSERT_NE(marshal.Native().humanName, nullptr);
    EXPECT_STREQ(marshal.Native().humanName, "Hips");
    EXPECT_EQ(std::memcmp(&marshal.Native().limit, &bone.limit, sizeof bone.limit), 0);

    // The engine writes back into its own record.
    marshal.Native().humanName = "Spine";
    const HumanBone back = VemroEngine::HumanBoneFromNative(marshal.Native());
    EXPECT_TRUE(back.get_boneName().IsNull());
    EXPECT_EQ(MathTests::Text(back.get_humanName()), "Spine");
    EXPECT_EQ(back.limit.words[11], 77u);
}

TEST(Attributes, DefaultValuesCompareByTheirValuesOwnEquals)
{
    using VemroEngine::DefaultValueAttribute;
    auto attribute = [](morlat::Ref<System::Object> value)
    { return morlat::New<DefaultValueAttribute>(value); };
    EXPECT_TRUE(attribute(nullptr)->Equals(attribute(nullptr)));
    EXPECT_FALSE(attribute(nullptr)->Equals(attribute(morlat::BoxValue<int32_t>(0))));
    EXPECT_FALSE(attribute(morlat::BoxValue<int32_t>(0))->Equals(attribute(nullptr)));
    EXPECT_TRUE(attribute(morlat::BoxValue<int32_t>(0))->Equals(attribute(morlat::BoxValue<int32_t>(0))));
    EXPECT_FALSE(attribute(morlat::BoxValue<int32_t>(0))->Equals(attribute(morlat::BoxValue<int64_t>(0))));
    EXPECT_TRUE(attribute(System::String::FromUtf8("a"))->Equals(attribute(System::String::FromUtf8("a"))));
    EXPECT_FALSE(attribute(nullptr)->Equals(morlat::New<VemroEngine::HideInInspector>()));
    EXPECT_EQ(attribute(morlat::BoxValue<int32_t>(42))->GetHashCode(), 42);
    EXPECT_EQ(morlat::New<VemroEngine::StructAlignmentAttribute>()->Align, 1);
}

} // namespace
