#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Runtime/core/math/AnimationCurve.h"

namespace
{
const float kInf = std::numeric_limits<float>::infinity();

Keyframe Key(float time, float value, float inSlope = 0.0f, float outSlope = 0.0f)
{
    Keyframe key(time, value);
    key.inSlope = inSlope;
    key.outSlope = outSlope;
    return key;
}

AnimationCurve MakeCurve(std::initializer_list<Keyframe> keys)
{
    AnimationCurve curve;
    curve.Assign(keys.begin(), keys.end());
    return curve;
}

// (0, 0) to (1, 1) with slope 1 on both sides: the straight line y = t.
AnimationCurve LinearUnitCurve()
{
    return MakeCurve({Key(0, 0, 1, 1), Key(1, 1, 1, 1)});
}

TEST(AnimationCurve, HermiteSegmentsAndSteppedSlopes)
{
    AnimationCurve line = LinearUnitCurve();
    EXPECT_FLOAT_EQ(line.Evaluate(0.5f), 0.5f);
    EXPECT_FLOAT_EQ(line.EvaluateClamp(0.25f), 0.25f);
    EXPECT_FLOAT_EQ(line.EvaluateWithoutCache(0.75f), 0.75f);

    AnimationCurve stepped = MakeCurve({Key(0, 0, 1, kInf), Key(1, 1, 1, 1)});
    for (float t : {0.0f, 0.1f, 0.5f, 0.999f})
    {
        EXPECT_EQ(stepped.Evaluate(t), 0.0f) << t;
        EXPECT_EQ(stepped.EvaluateClamp(t), 0.0f) << t;
        EXPECT_EQ(stepped.EvaluateWithoutCache(t), 0.0f) << t;
    }
}

TEST(AnimationCurve, CachedAndUncachedEvaluationAgreeAcrossSegments)
{
    AnimationCurve curve =
        MakeCurve({Key(0, 0, 0, 2), Key(0.5f, 1, -1, 3), Key(1.5f, -2, 0.5f, 0.5f), Key(2, 4, 1, 0)});
    // Walk forward and backward so that the probes around the cached segment are used, and jump so
    // that the binary search is used as well.
    const float times[] = {0.1f, 0.3f, 0.6f, 1.0f, 1.6f, 1.9f, 1.2f, 0.4f, 0.05f, 1.95f, 0.7f};
    AnimationCurve::Cache ownCache;
    for (float t : times)
    {
        const float expected = curve.EvaluateWithoutCache(t);
        EXPECT_NEAR(curve.Evaluate(t), expected, 1e-5f) << t;
        EXPECT_NEAR(curve.Evaluate(t, &ownCache), expected, 1e-5f) << t;
        EXPECT_NEAR(curve.EvaluateClamp(t), expected, 1e-5f) << t;
    }
}

TEST(AnimationCurve, RepeatAtTheLastKeyStartsOverButClampKeepsTheLastValue)
{
    AnimationCurve curve = MakeCurve({Key(0, 3), Key(2, 7)});
    curve.SetPostInfinity(2); // public repeat
    EXPECT_EQ(curve.Evaluate(2.0f), 3.0f);
    EXPECT_EQ(curve.EvaluateClamp(2.0f), 7.0f);
    // One period later the same place again, and the repeated segment between.
    EXPECT_NEAR(curve.Evaluate(4.0f), 3.0f, 1e-5f);
    EXPECT_NEAR(curve.Evaluate(3.0f), curve.EvaluateWithoutCache(1.0f), 1e-5f);

    curve.SetPreInfinity(2);
    EXPECT_NEAR(curve.Evaluate(-1.0f), curve.EvaluateWithoutCache(1.0f), 1e-5f);
}

TEST(AnimationCurve, PreClampCachesAThousandSecondsBeforeTheCall)
{
    AnimationCurve curve = MakeCurve({Key(0, 5), Key(1, 6)});
    curve.SetPreInfinity(1); // public clamp
    AnimationCurve::Cache cache;
    EXPECT_EQ(curve.Evaluate(-5.0f, &cache), 5.0f);
    EXPECT_EQ(cache.time, -1005.0f);
    EXPECT_EQ(cache.timeEnd, 0.0f);
    EXPECT_EQ(curve.Evaluate(-2000.0f, &cache), 5.0f);
    EXPECT_EQ(cache.time, -3000.0f) << "the earlier segment does not reach -2000: the cache was refilled";
}

TEST(AnimationCurve, PingPongFoldsTimeBackIntoTheRange)
{
    AnimationCurve curve = MakeCurve({Key(0, 0), Key(2, 2)});
    curve.SetPreInfinity(4);
    curve.SetPostInfinity(4);
    struct Case
    {
        float time;
        float wrapped;
    };
    const Case cases[] = {{3, 1}, {5, 1}, {-1, 1}, {4, 0}, {2.5f, 1.5f}, {1, 1}};
    for (const Case& c : cases)
    {
        EXPECT_NEAR(curve.WrapTime(c.time), c.wrapped, 1e-6f) << c.time;
        EXPECT_NEAR(curve.Evaluate(c.time), curve.EvaluateWithoutCache(c.wrapped), 1e-5f) << c.time;
    }
}

TEST(AnimationCurve, PublicWrapModesMapOntoInternalOnesAndBack)
{
    struct Case
    {
        int set;
        int internal;
        int readBack;
    };
    const Case cases[] = {{0, 3, 0}, {1, 2, 8}, {2, 1, 2}, {3, 2, 8}, {4, 0, 4}, {7, 2, 8}, {-1, 2, 8}};
    for (const Case& c : cases)
    {
        AnimationCurve curve;
        curve.SetPreInfinity(c.set);
        curve.SetPostInfinity(c.set);
        EXPECT_EQ(curve.GetPreInfinityInternal(), c.internal) << c.set;
        EXPECT_EQ(curve.GetPreInfinity(), c.readBack) << c.set;
        EXPECT_EQ(curve.GetPostInfinity(), c.readBack) << c.set;
    }

    // Public 3 behaves as clamp.
    AnimationCurve curve = MakeCurve({Key(0, 1), Key(1, 2)});
    curve.SetPostInfinity(3);
    EXPECT_EQ(curve.Evaluate(10.0f), 2.0f);
}

TEST(AnimationCurve, CurvesThatCannotBeEvaluatedGiveZero)
{
    AnimationCurve empty;
    EXPECT_EQ(empty.Evaluate(0.5f), 0.0f);
    EXPECT_EQ(empty.EvaluateClamp(0.5f), 0.0f);
    EXPECT_EQ(empty.EvaluateWithoutCache(0.5f), 0.0f);
    float first, last;
    empty.GetRange(first, last);
    EXPECT_EQ(first, kInf);
    EXPECT_EQ(last, -kInf);

    AnimationCurve single = MakeCurve({Key(3, 9)});
    EXPECT_EQ(single.Evaluate(-100.0f), 9.0f);
    EXPECT_EQ(single.EvaluateClamp(100.0f), 9.0f);
}

TEST(AnimationCurve, KeysAtOneTimeRepeatWithoutDividingByZero)
{
    // Two keys at the same time make a range of zero length; wrapping into it must not produce NaN.
    AnimationCurve curve = MakeCurve({Key(1, 4), Key(1, 6)});
    curve.SetPreInfinity(2);
    curve.SetPostInfinity(2);
    EXPECT_FALSE(std::isnan(curve.Evaluate(5.0f)));
    EXPECT_FALSE(std::isnan(curve.Evaluate(-5.0f)));
    EXPECT_FALSE(std::isnan(curve.EvaluateWithoutCache(5.0f)));
}

TEST(AnimationCurve, AddKeyKeepsTimeOrderAndRefusesEqualTimes)
{
    AnimationCurve curve;
    EXPECT_EQ(curve.AddKey(Key(1, 1)), 0);
    EXPECT_EQ(curve.AddKey(Key(0, 0)), 0);
    EXPECT_EQ(curve.AddKey(Key(2, 2)), 2);
    EXPECT_EQ(curve.AddKey(Key(0.5f, 5)), 1);
    EXPECT_EQ(curve.AddKey(Key(1, 7)), -1);
    ASSERT_EQ(curve.GetKeyCount(), 4);
    const float times[] = {0, 0.5f, 1, 2};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(curve.GetKey(i).time, times[i]);

    // Editing invalidates the cache: an evaluation after an insertion sees the new key.
    AnimationCurve line = LinearUnitCurve();
    EXPECT_FLOAT_EQ(line.Evaluate(0.5f), 0.5f);
    line.AddKey(Key(0.5f, 10, 0, 0));
    EXPECT_FLOAT_EQ(line.Evaluate(0.5f), 10.0f);
}

TEST(AnimationCurve, EqualTimesPreferTheEarlierKey)
{
    AnimationCurve curve = MakeCurve({Key(0, 0), Key(1, 1), Key(1, 2), Key(3, 3)});
    EXPECT_EQ(curve.FindClosestKeyIndex(1.0f), 1);
    EXPECT_EQ(curve.AddKey(Key(1, 5)), -1);
    EXPECT_EQ(curve.GetKeyCount(), 4);

    struct Case
    {
        float time;
        int closest;
        int segment;
    };
    const Case cases[] = {{-1, 0, -1}, {0, 0, -1},   {0.4f, 0, 0}, {0.6f, 1, 0},
                          {2, 2, 2},   {2.5f, 3, 2}, {3, 3, -1},   {9, 3, -1}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(curve.FindClosestKeyIndex(c.time), c.closest) << c.time;
        EXPECT_EQ(curve.FindIndex(c.time), c.segment) << c.time;
    }
}

TEST(AnimationCurve, AssignStripsKeysThatAreNotFinite)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    AnimationCurve curve =
        MakeCurve({Key(0, 1), Key(nan, 2), Key(1, kInf), Key(2, 3, kInf, kInf), Key(kInf, 4), Key(3, 5)});
    ASSERT_EQ(curve.GetKeyCount(), 3);
    EXPECT_EQ(curve.GetKey(0).value, 1.0f);
    EXPECT_EQ(curve.GetKey(1).value, 3.0f) << "infinite slopes are allowed: they mark steps";
    EXPECT_EQ(curve.GetKey(2).value, 5.0f);

    AnimationCurveVec3 vectors;
    KeyframeTpl<Vector3f> keys[] = {KeyframeTpl<Vector3f>(0, Vector3f(1, 2, 3)),
                                    KeyframeTpl<Vector3f>(1, Vector3f(1, nan, 3))};
    vectors.Assign(keys, keys + 2);
    EXPECT_EQ(vectors.GetKeyCount(), 1);
}

TEST(AnimationCurve, SplineSlopesTreatTheEndsAsALoop)
{
    // Two keys: the previous key of key 0 is key 0 itself, so only the next segment counts, halved.
    AnimationCurve two = MakeCurve({Key(0, 0), Key(2, 4)});
    two.RecalculateSplineSlope(0, 0.0f);
    EXPECT_FLOAT_EQ(two.GetKey(0).inSlope, 1.0f);
    EXPECT_FLOAT_EQ(two.GetKey(0).outSlope, 1.0f);

    AnimationCurve three = MakeCurve({Key(0, 0), Key(1, 2), Key(3, 2)});
    three.RecalculateSplineSlope(1, 0.0f);
    EXPECT_FLOAT_EQ(three.GetKey(1).outSlope, 1.0f); // mean of 2 and 0
    three.RecalculateSplineSlope(1, 1.0f);
    EXPECT_FLOAT_EQ(three.GetKey(1).outSlope, 2.0f); // all weight on the previous segment
    three.RecalculateSplineSlope(1, -1.0f);
    EXPECT_FLOAT_EQ(three.GetKey(1).outSlope, 0.0f);
}

TEST(AnimationCurve, LinearSlopesAreFlatBetweenKeysAtOneTime)
{
    AnimationCurve curve = MakeCurve({Key(0, 0), Key(1, 2), Key(1, 5), Key(3, 1)});
    curve.SetLinearSlopes();
    EXPECT_FLOAT_EQ(curve.GetKey(0).outSlope, 2.0f);
    EXPECT_FLOAT_EQ(curve.GetKey(1).inSlope, 2.0f);
    EXPECT_EQ(curve.GetKey(1).outSlope, 0.0f);
    EXPECT_EQ(curve.GetKey(2).inSlope, 0.0f);
    EXPECT_FLOAT_EQ(curve.GetKey(2).outSlope, -2.0f);
    // Not stepped by accident: the value moves along the last segment.
    EXPECT_NEAR(curve.Evaluate(2.0f), 3.0f, 1e-5f);
}

TEST(AnimationCurve, ScaleTimeStretchesTheCurve)
{
    AnimationCurve curve = MakeCurve({Key(0, 0, 0, 2), Key(1, 1, 0.5f, 0)});
    const float before = curve.Evaluate(0.3f);
    curve.ScaleTime(2.0f);
    EXPECT_EQ(curve.GetKey(1).time, 2.0f);
    EXPECT_EQ(curve.GetKey(0).outSlope, 1.0f);
    EXPECT_NEAR(curve.Evaluate(0.6f), before, 1e-6f);
}

TEST(AnimationCurve, CloseLoopAddsTheFirstValueAtTheEnd)
{
    AnimationCurve curve = MakeCurve({Key(0, 1), Key(1, 3)});
    curve.CloseLoop(2.0f);
    ASSERT_EQ(curve.GetKeyCount(), 3);
    EXPECT_EQ(curve.GetKey(2).value, 1.0f);
    EXPECT_EQ(curve.GetKey(2).time, 2.0f);
    // Each end takes key 1 as its neighbour on the far side of the loop: key 0 rises towards it from
    // both sides, the new last key falls away from it.
    EXPECT_FLOAT_EQ(curve.GetKey(0).outSlope, 2.0f);
    EXPECT_FLOAT_EQ(curve.GetKey(2).inSlope, -2.0f);

    curve.CloseLoop(2.0f);
    EXPECT_EQ(curve.GetKeyCount(), 3) << "a key at that time exists already";

    AnimationCurve empty;
    empty.CloseLoop(1.0f);
    EXPECT_EQ(empty.GetKeyCount(), 0);
}

TEST(AnimationCurve, VectorAndRotationCurvesWorkPerComponent)
{
    AnimationCurveVec3 position;
    KeyframeTpl<Vector3f> a(0, Vector3f(0, 10, -4));
    KeyframeTpl<Vector3f> b(2, Vector3f(2, 10, 4));
    a.outSlope = Vector3f(1, 0, kInf); // z is stepped, x and y are not
    b.inSlope = Vector3f(1, 0, 4);
    KeyframeTpl<Vector3f> keys[] = {a, b};
    position.Assign(keys, keys + 2);
    const Vector3f mid = position.Evaluate(1.0f);
    EXPECT_FLOAT_EQ(mid.x, 1.0f);
    EXPECT_FLOAT_EQ(mid.y, 10.0f);
    EXPECT_EQ(mid.z, -4.0f);
    const Vector3f uncached = position.EvaluateWithoutCache(1.0f);
    EXPECT_FLOAT_EQ(uncached.x, 1.0f);
    EXPECT_EQ(uncached.z, -4.0f);

    AnimationCurveQuat rotation;
    KeyframeTpl<Quaternionf> q0(0, Quaternionf(0, 0, 0, 1));
    KeyframeTpl<Quaternionf> q1(1, Quaternionf(0, 0, 0.70710677f, 0.70710677f));
    KeyframeTpl<Quaternionf> rotationKeys[] = {q0, q1};
    rotation.Assign(rotationKeys, rotationKeys + 2);
    // Flat slopes: the halfway value is the plain mean, not normalised.
    const Quaternionf half = rotation.EvaluateClamp(0.5f);
    EXPECT_FLOAT_EQ(half.z, 0.35355338f);
    EXPECT_FLOAT_EQ(half.w, 0.85355338f);
    EXPECT_EQ(rotation.EvaluateClamp(7.0f), q1.value);
}

TEST(AnimationCurve, LastRotationKeyStaysOnTheHemisphereOfTheOneBefore)
{
    AnimationCurveQuat rotation;
    KeyframeTpl<Quaternionf> keys[] = {KeyframeTpl<Quaternionf>(0, Quaternionf(0, 0, 0, 1)),
                                       KeyframeTpl<Quaternionf>(1, Quaternionf(0, 0, -0.6f, -0.8f))};
    rotation.Assign(keys, keys + 2);
    EnsureLastKeyContinuity(rotation);
    EXPECT_EQ(rotation.GetKey(1).value, Quaternionf(0, 0, 0.6f, 0.8f));
}

TEST(AnimationCurve, InterpolatedKeysReproduceTheCurve)
{
    const Keyframe k0 = Key(0, 0, 0, 1);
    const Keyframe k1 = Key(2, 3, -1, 0);
    AnimationCurve curve = MakeCurve({k0, k1});
    const Keyframe mid = InterpolateKeyframe(k0, k1, 0.5f);
    EXPECT_EQ(mid.time, 0.5f);
    EXPECT_NEAR(mid.value, curve.EvaluateWithoutCache(0.5f), 1e-6f);
    // The slope is the curve's derivative there.
    const float h = 1e-3f;
    EXPECT_NEAR(mid.outSlope,
                (curve.EvaluateWithoutCache(0.5f + h) - curve.EvaluateWithoutCache(0.5f - h)) / (2 * h),
                1e-2f);

    const Keyframe before = InterpolateKeyframe(k0, k1, -1.0f);
    EXPECT_EQ(before.value, 0.0f);
    EXPECT_EQ(before.time, -1.0f);
    EXPECT_EQ(before.outSlope, 0.0f);

    const Keyframe close0 = Key(0, 0, 1, 1);
    const Keyframe close1 = Key(1e-8f, 1e-8f, 1, 1);
    EXPECT_EQ(InterpolateKeyframe(close0, close1, 0.5e-8f).inSlope, 5729578.0f);

    const Keyframe stepped = InterpolateKeyframe(Key(0, 2, 0, kInf), Key(1, 5), 0.5f);
    EXPECT_EQ(stepped.value, 2.0f);
    EXPECT_EQ(stepped.outSlope, kInf);
}

TEST(AnimationCurve, ExtractedRangeStartsAtZero)
{
    AnimationCurve curve = MakeCurve({Key(0, 0, 1, 1), Key(1, 1, 1, 1), Key(2, 0, -1, -1), Key(3, 1, 1, 1)});
    AnimationCurve out;
    ASSERT_TRUE(ExtractCurveRange(curve, 0.5f, 2.5f, out));
    ASSERT_EQ(out.GetKeyCount(), 4); // interpolated start, keys 1 and 2, interpolated end
    EXPECT_EQ(out.GetKey(0).time, 0.0f);
    EXPECT_FLOAT_EQ(out.GetKey(3).time, 2.0f);
    for (float t : {0.0f, 0.3f, 0.5f, 1.2f, 1.9f, 2.0f})
        EXPECT_NEAR(out.EvaluateWithoutCache(t), curve.EvaluateWithoutCache(t + 0.5f), 1e-4f) << t;

    // A start within 0.001 of a key reuses that key instead of interpolating.
    ASSERT_TRUE(ExtractCurveRange(curve, 1.0005f, 3.0f, out));
    ASSERT_EQ(out.GetKeyCount(), 3);
    EXPECT_NEAR(out.GetKey(0).time, -0.0005f, 1e-6f);
    EXPECT_EQ(out.GetKey(0).value, 1.0f);
}

TEST(AnimationCurve, EmptyOrDegenerateRangesAreRefused)
{
    AnimationCurve curve = MakeCurve({Key(0, 0), Key(1, 1)});
    AnimationCurve out = MakeCurve({Key(5, 5)});
    EXPECT_FALSE(ExtractCurveRange(curve, 0.5f, 0.5f, out));
    EXPECT_FALSE(ExtractCurveRange(curve, -3.0f, -2.0f, out)) << "both ends clamp onto the first key";
    AnimationCurve empty;
    EXPECT_FALSE(ExtractCurveRange(empty, 0.0f, 1.0f, out));
    ASSERT_EQ(out.GetKeyCount(), 1);
    EXPECT_EQ(out.GetKey(0).time, 5.0f) << "a refused extraction leaves the output alone";
}

TEST(AnimationCurve, ForeignCacheIsOnlyAHint)
{
    // A cache last filled by a longer curve points past this curve's keys.
    AnimationCurve longCurve = MakeCurve({Key(0, 0), Key(1, 1), Key(2, 2), Key(3, 3), Key(4, 4), Key(5, 5)});
    AnimationCurve::Cache cache;
    longCurve.Evaluate(4.5f, &cache);
    EXPECT_EQ(cache.index, 4);
    AnimationCurve shortCurve = LinearUnitCurve();
    cache.time = std::numeric_limits<float>::infinity(); // force a search
    EXPECT_FLOAT_EQ(shortCurve.Evaluate(0.5f, &cache), 0.5f);
}
} // namespace
