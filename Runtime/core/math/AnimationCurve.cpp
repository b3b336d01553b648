#include "Runtime/core/math/AnimationCurve.h"

#include <algorithm>
#include <cmath>

namespace
{
const float kCurveInfinity = std::numeric_limits<float>::infinity();

inline bool IsFiniteCurveTime(float value)
{
    return std::isfinite(value);
}

// Maps a time into [first, last] by repetition. A range of zero length has nowhere else to go: the
// formula would divide by zero and hand a NaN to the segment search.
inline float CurveRepeatTime(float time, float first, float last)
{
    const float length = last - first;
    if (length == 0.0f)
        return first;
    const float d = time - first;
    return first + (d - length * std::floor(d / length));
}

inline float CurvePingPongTime(float time, float first, float last)
{
    const float length = last - first;
    if (length == 0.0f)
        return first;
    const float d = time - first;
    const float c = d - 2.0f * length * std::floor(d / (2.0f * length)) - length;
    return first + (length - std::fabs(c));
}

// Cubic Hermite basis on the unit interval with tangents already scaled by the segment length.
inline float CurveHermite(float s, float p0, float m0, float m1, float p1)
{
    const float s2 = s * s;
    const float s3 = s2 * s;
    return p0 * (2.0f * s3 - 3.0f * s2 + 1.0f) + m0 * (s3 - 2.0f * s2 + s) + m1 * (s3 - s2) +
           p1 * (3.0f * s2 - 2.0f * s3);
}
} // namespace

// ---- evaluation ----

template <class T>
bool AnimationCurveTpl<T>::IsValid() const noexcept
{
    return !m_Curve.empty() && IsFiniteCurveTime(m_Curve[0].time) && IsFiniteCurveTime(m_Curve.back().time);
}

template <class T>
void AnimationCurveTpl<T>::GetRange(float& first, float& last) const noexcept
{
    if (m_Curve.empty())
    {
        first = kCurveInfinity;
        last = -kCurveInfinity;
        return;
    }
    first = m_Curve[0].time;
    last = m_Curve.back().time;
}

template <class T>
T AnimationCurveTpl<T>::EvaluateCached(const Cache& cache, float time) const noexcept
{
    const float u = time - cache.time;
    T result;
    float* out = CurveComponents(result);
    for (int k = 0; k < CurveValueTraits<T>::kComponents; ++k)
    {
        const float cubic = CurveComponents(cache.coeff[0])[k];
        const float quadratic = CurveComponents(cache.coeff[1])[k];
        const float linear = CurveComponents(cache.coeff[2])[k];
        const float constant = CurveComponents(cache.coeff[3])[k];
        out[k] = constant + u * (linear + u * (quadratic + u * cubic));
    }
    return result;
}

template <class T>
void AnimationCurveTpl<T>::CalculateCacheData(Cache& cache, int lhs, int rhs, float timeOffset) const noexcept
{
    const Keyframe& left = m_Curve[size_t(lhs)];
    const Keyframe& right = m_Curve[size_t(rhs)];
    cache.index = lhs;
    cache.time = left.time + timeOffset;
    cache.timeEnd = right.time + timeOffset;

    const float dx = std::max(right.time - left.time, 0.0001f);
    const float invSquare = 1.0f / (dx * dx);
    for (int k = 0; k < CurveValueTraits<T>::kComponents; ++k)
    {
        const float v0 = CurveComponents(left.value)[k];
        const float v1 = CurveComponents(right.value)[k];
        const float m1 = CurveComponents(left.outSlope)[k];
        const float m2 = CurveComponents(right.inSlope)[k];
        const float dy = v1 - v0;
        float cubic = (m1 * dx + m2 * dx - dy - dy) * invSquare / dx;
        float quadratic = invSquare * (3.0f * dy - 2.0f * m1 * dx - m2 * dx);
        float linear = m1;
        if (m1 == kCurveInfinity || m2 == kCurveInfinity)
        {
            cubic = 0.0f;
            quadratic = 0.0f;
            linear = 0.0f;
        }
        CurveComponents(cache.coeff[0])[k] = cubic;
        CurveComponents(cache.coeff[1])[k] = quadratic;
        CurveComponents(cache.coeff[2])[k] = linear;
        CurveComponents(cache.coeff[3])[k] = v0;
    }
}

template <class T>
void AnimationCurveTpl<T>::FindIndexForSampling(const Cache& cache, float time, int& lhs,
                                                int& rhs) const noexcept
{
    const int count = GetKeyCount();
    const int index = cache.index;
    // A cache filled from another curve may point past this one's keys; it is then no hint at all.
    if (index >= 0 && index < count)
    {
        if (m_Curve[size_t(index)].time < time)
        {
            for (int i = 0; i < 3; ++i)
            {
                if (index + 1 + i < count && m_Curve[size_t(index + 1 + i)].time > time)
                {
                    lhs = index + i;
                    rhs = std::min(lhs + 1, count - 1);
                    return;
                }
            }
        }
        else
        {
            for (int i = 0; i < 3; ++i)
            {
                if (index - i >= 0 && m_Curve[size_t(index - i)].time <= time)
                {
                    lhs = index - i;
                    rhs = std::min(lhs + 1, count - 1);
                    return;
                }
            }
        }
    }

    // The first key whose time is greater than `time`.
    int low = 0;
    int high = count;
    while (low < high)
    {
        const int middle = low + (high - low) / 2;
        if (m_Curve[size_t(middle)].time > time)
            high = middle;
        else
            low = middle + 1;
    }
    lhs = low - 1;
    rhs = std::min(low, count - 1);
}

template <class T>
void AnimationCurveTpl<T>::FindSegment(const Cache& cache, float time, int& lhs, int& rhs) const noexcept
{
    FindIndexForSampling(cache, time, lhs, rhs);
    if (lhs < 0)
    {
        lhs = 0;
        rhs = std::min(1, GetKeyCount() - 1);
    }
}

template <class T>
T AnimationCurveTpl<T>::Evaluate(float time, Cache* cache) const noexcept
{
    Cache& c = cache != nullptr ? *cache : m_Cache;
    const int count = GetKeyCount();
    if (count == 1)
        return m_Curve[0].value;
    if (c.time <= time && time < c.timeEnd)
        return EvaluateCached(c, time);
    if (!IsValid())
        return CurveZeroValue<T>();

    const float first = m_Curve[0].time;
    const float last = m_Curve.back().time;
    int lhs, rhs;
    if (time >= last)
    {
        if (m_PostInfinity == kInternalRepeat)
        {
            const float wrapped = std::clamp(CurveRepeatTime(time, first, last), first, last);
            FindSegment(c, wrapped, lhs, rhs);
            CalculateCacheData(c, lhs, rhs, time - wrapped);
            return EvaluateCached(c, time);
        }
        if (m_PostInfinity == kInternalClamp)
        {
            c.index = count - 1;
            c.time = last;
            c.timeEnd = kCurveInfinity;
            c.coeff[0] = c.coeff[1] = c.coeff[2] = CurveZeroValue<T>();
            c.coeff[3] = m_Curve.back().value;
            return m_Curve.back().value;
        }
        return EvaluateWithoutCache(time);
    }
    if (time < first)
    {
        if (m_PreInfinity == kInternalRepeat)
        {
            const float wrapped = CurveRepeatTime(time, first, last);
            FindSegment(c, wrapped, lhs, rhs);
            CalculateCacheData(c, lhs, rhs, time - wrapped);
            return EvaluateCached(c, time);
        }
        if (m_PreInfinity == kInternalClamp)
        {
            c.index = 0;
            c.time = time - 1000.0f;
            c.timeEnd = first;
            c.coeff[0] = c.coeff[1] = c.coeff[2] = CurveZeroValue<T>();
            c.coeff[3] = m_Curve[0].value;
            return m_Curve[0].value;
        }
        return EvaluateWithoutCache(time);
    }
    FindSegment(c, time, lhs, rhs);
    CalculateCacheData(c, lhs, rhs, 0.0f);
    return EvaluateCached(c, time);
}

template <class T>
T AnimationCurveTpl<T>::EvaluateClamp(float time, Cache* cache) const noexcept
{
    Cache& c = cache != nullptr ? *cache : m_ClampCache;
    const int count = GetKeyCount();
    // Owners are meant to test for keys first; a curve without them still must not read a key.
    if (count == 0)
        return CurveZeroValue<T>();
    if (count == 1)
        return m_Curve[0].value;
    if (c.time <= time && time < c.timeEnd)
        return EvaluateCached(c, time);

    const float first = m_Curve[0].time;
    const float last = m_Curve.back().time;
    if (time > last)
    {
        c.index = count - 1;
        c.time = last;
        c.timeEnd = kCurveInfinity;
        c.coeff[0] = c.coeff[1] = c.coeff[2] = CurveZeroValue<T>();
        c.coeff[3] = m_Curve.back().value;
        return m_Curve.back().value;
    }
    if (time < first)
    {
        c.index = 0;
        c.time = time - 1000.0f;
        c.timeEnd = first;
        c.coeff[0] = c.coeff[1] = c.coeff[2] = CurveZeroValue<T>();
        c.coeff[3] = m_Curve[0].value;
        return m_Curve[0].value;
    }
    int lhs, rhs;
    FindSegment(c, time, lhs, rhs);
    CalculateCacheData(c, lhs, rhs, 0.0f);
    return EvaluateCached(c, time);
}

template <class T>
float AnimationCurveTpl<T>::WrapTime(float time) const noexcept
{
    const float first = m_Curve[0].time;
    const float last = m_Curve.back().time;
    if (time < first)
    {
        if (m_PreInfinity == kInternalClamp)
            return first;
        if (m_PreInfinity == kInternalPingPong)
            return CurvePingPongTime(time, first, last);
        return CurveRepeatTime(time, first, last);
    }
    if (time > last)
    {
        if (m_PostInfinity == kInternalClamp)
            return last;
        if (m_PostInfinity == kInternalPingPong)
            return CurvePingPongTime(time, first, last);
        return CurveRepeatTime(time, first, last);
    }
    return time;
}

template <class T>
T AnimationCurveTpl<T>::EvaluateWithoutCache(float time) const noexcept
{
    const int count = GetKeyCount();
    if (count == 0)
        return CurveZeroValue<T>();
    if (count == 1)
        return m_Curve[0].value;

    const float wrapped = WrapTime(time);
    int lhs, rhs;
    FindSegment(m_Cache, wrapped, lhs, rhs);
    const Keyframe& left = m_Curve[size_t(lhs)];
    const Keyframe& right = m_Curve[size_t(rhs)];
    const float dx = right.time - left.time;
    const float s = dx != 0.0f ? (wrapped - left.time) / dx : 0.0f;

    T result;
    for (int k = 0; k < CurveValueTraits<T>::kComponents; ++k)
    {
        const float p0 = CurveComponents(left.value)[k];
        const float p1 = CurveComponents(right.value)[k];
        const float outSlope = CurveComponents(left.outSlope)[k];
        const float inSlope = CurveComponents(right.inSlope)[k];
        const float m0 = dx != 0.0f ? dx * outSlope : 0.0f;
        const float m1 = dx != 0.0f ? dx * inSlope : 0.0f;
        float value = CurveHermite(s, p0, m0, m1, p1);
        if (outSlope == kCurveInfinity || inSlope == kCurveInfinity)
            value = p0;
        CurveComponents(result)[k] = value;
    }
    return result;
}

// ---- editing ----

template <class T>
int AnimationCurveTpl<T>::AddKey(const Keyframe& key) noexcept
{
    InvalidateCache();
    const Keyframe* position = std::lower_bound(m_Curve.begin(), m_Curve.end(), key.time,
                                                [](const Keyframe& k, float t) { return k.time < t; });
    if (position != m_Curve.end() && position->time == key.time)
        return -1;
    const int index = static_cast<int>(position - m_Curve.begin());
    m_Curve.insert(position, key);
    return index;
}

template <class T>
void AnimationCurveTpl<T>::RemoveKeys(int begin, int end) noexcept
{
    InvalidateCache();
    begin = std::clamp(begin, 0, GetKeyCount());
    end = std::clamp(end, begin, GetKeyCount());
    m_Curve.erase(m_Curve.begin() + begin, m_Curve.begin() + end);
}

template <class T>
void AnimationCurveTpl<T>::Assign(const Keyframe* begin, const Keyframe* end) noexcept
{
    m_Curve.assign(begin, end);
    StripInvalidKeys();
    InvalidateCache();
}

template <class T>
void AnimationCurveTpl<T>::StripInvalidKeys() noexcept
{
    size_t kept = 0;
    for (size_t i = 0; i < m_Curve.size(); ++i)
    {
        const Keyframe& key = m_Curve[i];
        bool valid = std::isfinite(key.time);
        for (int k = 0; k < CurveValueTraits<T>::kComponents; ++k)
            valid = valid && std::isfinite(CurveComponents(key.value)[k]);
        if (valid)
            m_Curve[kept++] = key;
    }
    m_Curve.erase(m_Curve.begin() + kept, m_Curve.end());
    InvalidateCache();
}

namespace
{
int32_t CurveWrapModeFromPublic(int wrapMode)
{
    switch (wrapMode)
    {
    case 0:
        return 3;
    case 2:
        return 1;
    case 4:
        return 0;
    default: // 1, 3 and anything unknown clamp
        return 2;
    }
}

int CurveWrapModeToPublic(int32_t internal)
{
    switch (internal)
    {
    case 0:
        return 4;
    case 1:
        return 2;
    case 3:
        return 0;
    default:
        return 8;
    }
}
} // namespace

template <class T>
void AnimationCurveTpl<T>::SetPreInfinity(int wrapMode) noexcept
{
    m_PreInfinity = CurveWrapModeFromPublic(wrapMode);
    InvalidateCache();
}

template <class T>
void AnimationCurveTpl<T>::SetPostInfinity(int wrapMode) noexcept
{
    m_PostInfinity = CurveWrapModeFromPublic(wrapMode);
    InvalidateCache();
}

template <class T>
int AnimationCurveTpl<T>::GetPreInfinity() const noexcept
{
    return CurveWrapModeToPublic(m_PreInfinity);
}

template <class T>
int AnimationCurveTpl<T>::GetPostInfinity() const noexcept
{
    return CurveWrapModeToPublic(m_PostInfinity);
}

template <class T>
void AnimationCurveTpl<T>::RecalculateSplineSlope(int index, float bias) noexcept
{
    const int count = GetKeyCount();
    if (count < 2 || index < 0 || index >= count)
        return;
    const int prev = index == 0 ? count - 2 : index - 1;
    const int next = index == count - 1 ? 1 : index + 1;
    const Keyframe& keyPrev = m_Curve[size_t(prev)];
    const Keyframe& keyNext = m_Curve[size_t(next)];
    Keyframe& key = m_Curve[size_t(index)];
    const float dtPrev = key.time - keyPrev.time;
    const float dtNext = keyNext.time - key.time;
    for (int k = 0; k < CurveValueTraits<T>::kComponents; ++k)
    {
        const float v = CurveComponents(key.value)[k];
        const float sPrev =
            std::fabs(dtPrev) > 1e-5f ? (v - CurveComponents(keyPrev.value)[k]) / dtPrev : 0.0f;
        const float sNext =
            std::fabs(dtNext) > 1e-5f ? (CurveComponents(keyNext.value)[k] - v) / dtNext : 0.0f;
        const float slope = 0.5f * (1.0f + bias) * sPrev + 0.5f * (1.0f - bias) * sNext;
        CurveComponents(key.inSlope)[k] = slope;
        CurveComponents(key.outSlope)[k] = slope;
    }
    InvalidateCache();
}

template <class T>
void AnimationCurveTpl<T>::CloseLoop(float time) noexcept
{
    if (!IsValid())
        return;
    Keyframe key(time, m_Curve[0].value);
    key.inSlope = m_Curve[0].outSlope;
    key.outSlope = m_Curve[0].outSlope;
    AddKey(key);
    RecalculateSplineSlope(0, 0.0f);
    RecalculateSplineSlope(GetKeyCount() - 1, 0.0f);
}

template <class T>
void AnimationCurveTpl<T>::ScaleTime(float factor) noexcept
{
    for (Keyframe& key : m_Curve)
    {
        key.time *= factor;
        for (int k = 0; k < CurveValueTraits<T>::kComponents; ++k)
        {
            CurveComponents(key.inSlope)[k] /= factor;
            CurveComponents(key.outSlope)[k] /= factor;
        }
    }
    InvalidateCache();
}

template <class T>
void AnimationCurveTpl<T>::SetLinearSlopes() noexcept
{
    for (size_t i = 0; i + 1 < m_Curve.size(); ++i)
    {
        Keyframe& left = m_Curve[i];
        Keyframe& right = m_Curve[i + 1];
        const float dt = left.time - right.time;
        for (int k = 0; k < CurveValueTraits<T>::kComponents; ++k)
        {
            // Keys at the same time would divide by zero, and the +infinity that can give marks a
            // stepped segment: such a pair gets a flat slope instead.
            const float slope =
                dt != 0.0f ? (CurveComponents(left.value)[k] - CurveComponents(right.value)[k]) / dt : 0.0f;
            CurveComponents(left.outSlope)[k] = slope;
            CurveComponents(right.inSlope)[k] = slope;
        }
    }
    InvalidateCache();
}

// ---- search ----

template <class T>
int AnimationCurveTpl<T>::FindIndex(float time) const noexcept
{
    const int count = GetKeyCount();
    if (count < 2 || !(time > m_Curve[0].time) || !(time < m_Curve.back().time))
        return -1;
    const Keyframe* position = std::lower_bound(m_Curve.begin(), m_Curve.end(), time,
                                                [](const Keyframe& k, float t) { return k.time < t; });
    const int index = static_cast<int>(position - m_Curve.begin()) - 1;
    return std::clamp(index, 0, count - 2);
}

template <class T>
int AnimationCurveTpl<T>::FindClosestKeyIndex(float time) const noexcept
{
    const int count = GetKeyCount();
    if (count == 0)
        return -1;
    const Keyframe* position = std::lower_bound(m_Curve.begin(), m_Curve.end(), time,
                                                [](const Keyframe& k, float t) { return k.time < t; });
    const int p = static_cast<int>(position - m_Curve.begin());
    if (p == count)
        return count - 1;
    const int j = std::max(p - 1, 0);
    return std::fabs(m_Curve[size_t(p)].time - time) < std::fabs(m_Curve[size_t(j)].time - time) ? p : j;
}

template class AnimationCurveTpl<float>;
template class AnimationCurveTpl<Vector3f>;
template class AnimationCurveTpl<Quaternionf>;

void EnsureLastKeyContinuity(AnimationCurveQuat& curve) noexcept
{
    const int count = curve.GetKeyCount();
    if (count < 2)
        return;
    Quaternionf& last = curve.GetKey(count - 1).value;
    if (Dot(curve.GetKey(count - 2).value, last) < 0.0f)
        last = -last;
    curve.RecalculateSplineSlope(count - 1, 0.0f);
}

template <class T>
KeyframeTpl<T> InterpolateKeyframe(const KeyframeTpl<T>& k0, const KeyframeTpl<T>& k1, float time) noexcept
{
    const float dx = k1.time - k0.time;
    const float s = (time - k0.time) / dx;
    if (s < -0.00001f || s > 1.00001f)
    {
        KeyframeTpl<T> flat(time, s < 0.0f ? k0.value : k1.value);
        return flat;
    }

    KeyframeTpl<T> result;
    result.time = time;
    for (int k = 0; k < CurveValueTraits<T>::kComponents; ++k)
    {
        const float p0 = CurveComponents(k0.value)[k];
        const float p1 = CurveComponents(k1.value)[k];
        const float outSlope = CurveComponents(k0.outSlope)[k];
        const float inSlope = CurveComponents(k1.inSlope)[k];
        const float m0 = dx * outSlope;
        const float m1 = dx * inSlope;
        float value = CurveHermite(s, p0, m0, m1, p1);
        float slope = 5729578.0f;
        if (dx > 1.7453293e-7f)
        {
            const float s2 = s * s;
            slope = (p0 * (6.0f * s2 - 6.0f * s) + m0 * (3.0f * s2 - 4.0f * s + 1.0f) +
                     m1 * (3.0f * s2 - 2.0f * s) + p1 * (6.0f * s - 6.0f * s2)) /
                    dx;
        }
        if (outSlope == kCurveInfinity || inSlope == kCurveInfinity)
        {
            value = p0;
            slope = kCurveInfinity;
        }
        CurveComponents(result.value)[k] = value;
        CurveComponents(result.inSlope)[k] = slope;
        CurveComponents(result.outSlope)[k] = slope;
    }
    return result;
}

template <class T>
bool ExtractCurveRange(const AnimationCurveTpl<T>& curve, float begin, float end,
                       AnimationCurveTpl<T>& out) noexcept
{
    typedef KeyframeTpl<T> Key;
    if (!curve.IsValid())
        return false;
    float first, last;
    curve.GetRange(first, last);
    const float a = std::clamp(begin, first, last);
    const float b = std::clamp(end, first, last);
    int ia = curve.FindClosestKeyIndex(a);
    int ib = curve.FindClosestKeyIndex(b);
    if (std::fabs(a - b) <= 0.001f)
        return false;

    // The key at `time` on its segment; a time on a key or at the ends has no segment of its own.
    auto interpolateAt = [&curve](float time, int closest) noexcept -> Key
    {
        const int segment = curve.FindIndex(time);
        if (segment < 0)
        {
            Key key = curve.GetKey(closest);
            key.time = time;
            return key;
        }
        return InterpolateKeyframe(curve.GetKey(segment), curve.GetKey(segment + 1), time);
    };

    dynamic_array<Key> keys(kMemDynamicArray);
    keys.reserve(size_t(std::max(ib - ia, 0) + 3));
    if (std::fabs(a - curve.GetKey(ia).time) <= 0.001f)
    {
        keys.push_back(curve.GetKey(ia));
        ++ia;
    }
    else
    {
        keys.push_back(interpolateAt(a, ia));
        if (a > curve.GetKey(ia).time)
            ++ia;
    }

    Key endKey;
    if (std::fabs(b - curve.GetKey(ib).time) <= 0.001f)
        endKey = curve.GetKey(ib);
    else
    {
        endKey = interpolateAt(b, ib);
        if (b > curve.GetKey(ib).time)
            ++ib;
    }
    for (int i = ia; i < ib; ++i)
        keys.push_back(curve.GetKey(i));
    keys.push_back(endKey);

    for (Key& key : keys)
        key.time -= begin;
    out.Assign(keys.begin(), keys.end());
    return out.IsValid();
}

template KeyframeTpl<float> InterpolateKeyframe(const KeyframeTpl<float>&, const KeyframeTpl<float>&,
                                                float) noexcept;
template KeyframeTpl<Vector3f> InterpolateKeyframe(const KeyframeTpl<Vector3f>&, const KeyframeTpl<Vector3f>&,
                                                   float) noexcept;
template KeyframeTpl<Quaternionf> InterpolateKeyframe(const KeyframeTpl<Quaternionf>&,
                                                      const KeyframeTpl<Quaternionf>&, float) noexcept;
template bool ExtractCurveRange(const AnimationCurveTpl<float>&, float, float,
                                AnimationCurveTpl<float>&) noexcept;
template bool ExtractCurveRange(const AnimationCurveTpl<Vector3f>&, float, float,
                                AnimationCurveTpl<Vector3f>&) noexcept;
template bool ExtractCurveRange(const AnimationCurveTpl<Quaternionf>&, float, float,
                                AnimationCurveTpl<Quaternionf>&) noexcept;
