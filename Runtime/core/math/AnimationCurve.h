#pragma once
// Keyframed curves: a time-sorted key list evaluated as cubic Hermite segments, for float, Vector3f
// and Quaternionf values (one design, per-component arithmetic). Animation, audio roll-off,
// particles and line widths evaluate curves every frame for many objects, so evaluation keeps the
// coefficients of the last segment in a cache and looks for the next segment near the cached one
// before it searches.
//
// Threads: no locks. Evaluating writes the cache it uses, so concurrent evaluations of one curve
// each pass their own cache (or use EvaluateWithoutCache); editing needs exclusive access.
#include <cstdint>
#include <limits>

#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/core/math/Quaternion.h"
#include "Runtime/core/math/Vector3.h"

// The float components of a curve value, so that one body serves every value type.
template <class T>
struct CurveValueTraits;
template <>
struct CurveValueTraits<float>
{
    enum
    {
        kComponents = 1
    };
};
template <>
struct CurveValueTraits<Vector3f>
{
    enum
    {
        kComponents = 3
    };
};
template <>
struct CurveValueTraits<Quaternionf>
{
    enum
    {
        kComponents = 4
    };
};

template <class T>
inline float* CurveComponents(T& value) noexcept
{
    static_assert(sizeof(T) == CurveValueTraits<T>::kComponents * sizeof(float), "packed floats only");
    return reinterpret_cast<float*>(&value);
}
template <class T>
inline const float* CurveComponents(const T& value) noexcept
{
    return reinterpret_cast<const float*>(&value);
}
template <class T>
inline T CurveZeroValue() noexcept
{
    T value;
    for (int k = 0; k < CurveValueTraits<T>::kComponents; ++k)
        CurveComponents(value)[k] = 0.0f;
    return value;
}

// One key. A slope component of +infinity makes the segment on that side stepped (the value holds
// until the next key); -infinity has no special meaning.
template <class T>
struct KeyframeTpl
{
    float time;
    T value;
    T inSlope;
    T outSlope;

    KeyframeTpl() = default;
    KeyframeTpl(float inTime, const T& inValue) noexcept
        : time(inTime), value(inValue), inSlope(CurveZeroValue<T>()), outSlope(CurveZeroValue<T>())
    {
    }
};
typedef KeyframeTpl<float> Keyframe;
static_assert(sizeof(KeyframeTpl<float>) == 16, "float keys are 16 bytes");
static_assert(sizeof(KeyframeTpl<Vector3f>) == 40, "vector keys are 40 bytes");
static_assert(sizeof(KeyframeTpl<Quaternionf>) == 52, "quaternion keys are 52 bytes");

// The polynomial of one segment on the evaluation time line. Invalid: index 0 and time +infinity,
// so that no time falls inside.
template <class T>
struct AnimationCurveCache
{
    int32_t index;
    float time;
    float timeEnd;
    T coeff[4]; // cubic, quadratic, linear, constant

    AnimationCurveCache() noexcept { Invalidate(); }
    void Invalidate() noexcept
    {
        index = 0;
        time = std::numeric_limits<float>::infinity();
        timeEnd = 0.0f;
        for (T& c : coeff)
            c = CurveZeroValue<T>();
    }
};

template <class T>
class AnimationCurveTpl
{
public:
    typedef KeyframeTpl<T> Keyframe;
    typedef AnimationCurveCache<T> Cache;

    // The modes stored in the curve; the engine API's wrap-mode numbers map onto them when set.
    enum InternalWrapMode : int32_t
    {
        kInternalPingPong = 0,
        kInternalRepeat = 1,
        kInternalClamp = 2,
        kInternalDefault = 3, // evaluated like repeat, but never through the cache
    };

    explicit AnimationCurveTpl(MemLabelIdentifier label = kMemAnimation) noexcept
        : m_Curve(label), m_PreInfinity(kInternalClamp), m_PostInfinity(kInternalClamp),
          m_RotationOrder(kOrderZXY)
    {
    }

    // ---- evaluation ----

    // Value with the wrap modes. Uses and refills `cache`, or the curve's own cache when none is given.
    // A curve that cannot be evaluated (no keys, or a first or last time that is not finite) gives 0.
    T Evaluate(float time, Cache* cache = nullptr) const noexcept;
    // Value clamped to the first and last key outside the key range. Uses `cache` or the curve's own
    // clamp cache. A curve without keys gives 0.
    T EvaluateClamp(float time, Cache* cache = nullptr) const noexcept;
    // The wrap-mode value without touching any cache.
    T EvaluateWithoutCache(float time) const noexcept;
    // time mapped into the key range by the wrap modes; the curve must have keys.
    float WrapTime(float time) const noexcept;
    // Times of the first and last key; (+infinity, -infinity) without keys.
    void GetRange(float& first, float& last) const noexcept;
    // The keys bounding a time: lhs is the last key at or before it (-1 before the first key) and
    // rhs = min(lhs + 1, count - 1). The cache's index is a hint for where to look first.
    void FindIndexForSampling(const Cache& cache, float time, int& lhs, int& rhs) const noexcept;
    // Fills a cache with the segment from key lhs to key rhs, shifted by timeOffset.
    void CalculateCacheData(Cache& cache, int lhs, int rhs, float timeOffset) const noexcept;

    bool IsValid() const noexcept;
    void InvalidateCache() noexcept
    {
        m_Cache.Invalidate();
        m_ClampCache.Invalidate();
    }

    // ---- editing (each leaves both caches invalid) ----

    // Inserts in time order and returns the index; -1 and no insertion when a key has exactly that
    // time already.
    int AddKey(const Keyframe& key) noexcept;
    // Erases the keys [begin, end).
    void RemoveKeys(int begin, int end) noexcept;
    // Replaces all keys with the range as given (callers pass keys in time order), then strips the
    // invalid ones.
    void Assign(const Keyframe* begin, const Keyframe* end) noexcept;
    // Removes every key whose time or any value component is infinite or not a number.
    void StripInvalidKeys() noexcept;
    void SetPreInfinity(int wrapMode) noexcept;
    void SetPostInfinity(int wrapMode) noexcept;
    int GetPreInfinity() const noexcept;
    int GetPostInfinity() const noexcept;
    int GetPreInfinityInternal() const noexcept { return m_PreInfinity; }
    int GetPostInfinityInternal() const noexcept { return m_PostInfinity; }
    // Stored forms set as they were stored, without the wrap-mode mapping.
    void SetPreInfinityInternal(int mode) noexcept { m_PreInfinity = mode; }
    void SetPostInfinityInternal(int mode) noexcept { m_PostInfinity = mode; }
    // Kept with the curve so that stored curves read back unchanged; only rotation curves use it.
    int GetRotationOrder() const noexcept { return m_RotationOrder; }
    void SetRotationOrder(int order) noexcept { m_RotationOrder = order; }
    // Smooth slopes for one key, the curve read as a closed loop at its ends; bias -1..1 leans the
    // slope towards the previous or the next segment.
    void RecalculateSplineSlope(int index, float bias) noexcept;
    // Appends a copy of the first key at `time` and smooths both ends.
    void CloseLoop(float time) noexcept;
    // time *= factor, slopes /= factor.
    void ScaleTime(float factor) noexcept;
    // Straight-line slopes between neighbouring keys, per component.
    void SetLinearSlopes() noexcept;

    // ---- search ----

    // For first.time < time < last.time the index of the segment holding time; -1 otherwise.
    int FindIndex(float time) const noexcept;
    // The key nearest to time; ties go to the earlier key.
    int FindClosestKeyIndex(float time) const noexcept;

    // ---- keys ----

    int GetKeyCount() const noexcept { return static_cast<int>(m_Curve.size()); }
    Keyframe& GetKey(int index) noexcept { return m_Curve[size_t(index)]; }
    const Keyframe& GetKey(int index) const noexcept { return m_Curve[size_t(index)]; }
    const dynamic_array<Keyframe>& GetKeys() const noexcept { return m_Curve; }
    // Direct edits of the key array; the caller keeps it sorted and calls InvalidateCache.
    dynamic_array<Keyframe>& GetKeysForEditing() noexcept { return m_Curve; }

private:
    T EvaluateCached(const Cache& cache, float time) const noexcept;
    // FindIndexForSampling for the evaluators: rounding in the wrap formulas can land a hair before
    // the first key, which must still read segment 0.
    void FindSegment(const Cache& cache, float time, int& lhs, int& rhs) const noexcept;

    mutable Cache m_Cache;
    mutable Cache m_ClampCache;
    dynamic_array<Keyframe> m_Curve;
    int32_t m_PreInfinity;
    int32_t m_PostInfinity;
    int32_t m_RotationOrder;
};

typedef AnimationCurveTpl<float> AnimationCurve;
typedef AnimationCurveTpl<Vector3f> AnimationCurveVec3;
typedef AnimationCurveTpl<Quaternionf> AnimationCurveQuat;

extern template class AnimationCurveTpl<float>;
extern template class AnimationCurveTpl<Vector3f>;
extern template class AnimationCurveTpl<Quaternionf>;

// Keeps the last key of a rotation curve on the hemisphere of the key before it, then smooths it.
void EnsureLastKeyContinuity(AnimationCurveQuat& curve) noexcept;

// A key at `time` between k0 and k1 that reproduces the curve there; outside the pair (beyond a
// small tolerance) a flat copy of the nearer key.
template <class T>
KeyframeTpl<T> InterpolateKeyframe(const KeyframeTpl<T>& k0, const KeyframeTpl<T>& k1, float time) noexcept;

// Copies the part of curve between begin and end into out, re-timed so that begin becomes 0. False
// (out untouched) for a curve that cannot be evaluated or a range shorter than 0.001 after clamping
// to the keys; otherwise whether out can be evaluated.
template <class T>
bool ExtractCurveRange(const AnimationCurveTpl<T>& curve, float begin, float end,
                       AnimationCurveTpl<T>& out) noexcept;
