#include <gtest/gtest.h>

#include <string>

#include "Platform/morlat/Exception.h"
#include "Platform/morlat/MorlatApi.h"
#include "Platform/morlat/String.h"
#include "ScriptApi/AnimationCurve.h"

namespace
{
using VemroEngine::AnimationCurve;
using VemroEngine::Keyframe;
using KeyArray = morlat::Array<Keyframe>;

template <class Action>
std::string RaisedBy(Action action)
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

morlat::Ref<KeyArray> Keys(std::initializer_list<Keyframe> keys)
{
    morlat::Ref<KeyArray> array = KeyArray::New(int64_t(keys.size()));
    int64_t i = 0;
    for (const Keyframe& key : keys)
        (*array)[i++] = key;
    return array;
}

TEST(ScriptCurve, KeysGivenOutOfOrderAreSortedAndReadAsFreshCopies)
{
    auto curve = morlat::New<AnimationCurve>(
        Keys({{2.f, 20.f, 0.f, 0.f}, {0.f, 0.f, 0.f, 0.f}, {1.f, 10.f, 0.f, 0.f}}));
    ASSERT_EQ(curve->get_length(), 3);
    morlat::Ref<KeyArray> first = curve->get_keys();
    morlat::Ref<KeyArray> second = curve->get_keys();
    EXPECT_NE(first.Get(), second.Get());
    for (int64_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ((*first)[i].time, float(i));
        EXPECT_EQ((*second)[i].value, 10.f * float(i));
    }
    (*first)[0].value = 99.f;
    Keyframe read = curve->get_Item(0);
    read.value = 77.f;
    EXPECT_EQ(read.time, 0.f);
    EXPECT_EQ(curve->get_Item(0).value, 0.f) << "copies never write back";
    EXPECT_FLOAT_EQ(curve->Evaluate(1.f), 10.f);
}

TEST(ScriptCurve, AnEmptyCurveHasNoKeysAndAddingAtATakenTimeIsRefused)
{
    auto curve = morlat::New<AnimationCurve>();
    EXPECT_EQ(curve->get_length(), 0);
    EXPECT_EQ(curve->get_keys()->get_Length(), 0);
    EXPECT_EQ(curve->AddKey(Keyframe{1.f, 5.f, 0.f, 0.f}), 0);
    EXPECT_EQ(curve->AddKey(Keyframe{0.5f, 2.f, 0.f, 0.f}), 0);
    EXPECT_EQ(curve->AddKey(Keyframe{1.f, 8.f, 0.f, 0.f}), -1);
    ASSERT_EQ(curve->get_length(), 2);
    EXPECT_EQ(curve->get_Item(1).value, 5.f);
}

TEST(ScriptCurve, WrapModesMapThroughTheCurvesOwnCodes)
{
    struct Case
    {
        int32_t set;
        int32_t readBack;
    };
    // Once and ClampForever both clamp, which reads back as the default 8.
    const Case cases[] = {{0, 0}, {1, 8}, {2, 2}, {3, 8}, {4, 4}, {8, 8}, {-1, 8}};
    auto curve = morlat::New<AnimationCurve>();
    EXPECT_EQ(curve->get_preWrapMode(), 8);
    for (const Case& c : cases)
    {
        curve->set_preWrapMode(c.set);
        curve->set_postWrapMode(c.set);
        EXPECT_EQ(curve->get_preWrapMode(), c.readBack) << c.set;
        EXPECT_EQ(curve->get_postWrapMode(), c.readBack) << c.set;
    }
}

TEST(ScriptCurve, BadIndicesAndReleasedCurvesRaise)
{
    auto curve = morlat::New<AnimationCurve>(Keys({{0.f, 1.f, 0.f, 0.f}}));
    struct Case
    {
        int32_t index;
        const char* raised;
    };
    const Case cases[] = {{-1, "IndexOutOfRangeException: GetKey"}, {1, "IndexOutOfRangeException: GetKey"}};
    for (const Case& c : cases)
        EXPECT_EQ(RaisedBy([&] { curve->get_Item(c.index); }), c.raised) << c.index;

    // Finalizing frees the curve once; a second finalization finds nothing to free.
    curve->Finalize();
    EXPECT_EQ(curve->m_Ptr, 0);
    curve->Finalize();
    EXPECT_EQ(RaisedBy([&] { curve->get_Item(-1); }), "IndexOutOfRangeException: GetKey")
        << "a negative index is refused first";
    EXPECT_EQ(RaisedBy([&] { curve->get_Item(0); }), "NullReferenceException: GetRef");
    EXPECT_EQ(RaisedBy([&] { curve->Evaluate(0.f); }), "NullReferenceException: GetRef");
    EXPECT_EQ(RaisedBy([&] { curve->AddKey(Keyframe{}); }), "NullReferenceException: GetRef");
}

} // namespace
