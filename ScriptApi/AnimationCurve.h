#pragma once
// A keyframed curve that scripts evaluate by time. The curve lives in native memory: the managed
// object is only the handle that owns it, created with its native curve and freeing it when the
// collector finalizes the handle (on the finalizer thread, which the native release accepts).
// Every check (a key index, a handle without curve) is the native side's. Main thread, apart from
// the finalizer.
#include <cstddef>
#include <cstdint>

#include "Platform/morlat/Array.h"
#include "Platform/morlat/Metadata.h"
#include "Platform/morlat/Object.h"
#include "Platform/morlat/ValueClass.h"

namespace VemroEngine
{

// One key, laid out as the engine's float key: the curve calls fill and read it in place.
struct Keyframe
{
    MORLAT_MEMBERS(Keyframe);
    float time;       // 4 bytes
    float value;      // 4 bytes
    float inTangent;  // 4 bytes
    float outTangent; // 4 bytes

    Keyframe() = default;
    constexpr Keyframe(float time_, float value_) noexcept
        : time(time_), value(value_), inTangent(0.0f), outTangent(0.0f)
    {
    }
    constexpr Keyframe(float time_, float value_, float inTangent_, float outTangent_) noexcept
        : time(time_), value(value_), inTangent(inTangent_), outTangent(outTangent_)
    {
    }

    // Kept for scripts that set it; curves here have no tangent modes.
    int32_t get_tangentMode() const noexcept { return 0; }
    void set_tangentMode(int32_t) noexcept {}
};
static_assert(sizeof(Keyframe) == 16 && offsetof(Keyframe, outTangent) == 12,
              "time, value, in slope, out slope");

class AnimationCurve final : public System::Object
{
    MORLAT_CLASS(AnimationCurve, System::Object, "VemroEngine.dll", "VemroEngine", "AnimationCurve")
    MORLAT_MEMBERS(AnimationCurve);

    // An empty curve.
    AnimationCurve();
    // A curve holding the keys (null for none), sorted by time.
    explicit AnimationCurve(morlat::Ref<morlat::Array<Keyframe>> keys);

    float Evaluate(float time);
    // Copies of the keys, in a new array on every read.
    morlat::Ref<morlat::Array<Keyframe>> get_keys();
    // The index the key went in at, or -1 when a key has that time already.
    int32_t AddKey(Keyframe key);
    // A copy of key `index`.
    Keyframe get_Item(int32_t index);
    int32_t get_length();
    // WrapMode values.
    int32_t get_preWrapMode();
    void set_preWrapMode(int32_t mode);
    int32_t get_postWrapMode();
    void set_postWrapMode(int32_t mode);

    void Finalize() override;

    intptr_t m_Ptr; // 8 bytes: the native curve, set by the native side

private:
    void Init(morlat::Ref<morlat::Array<Keyframe>> keys);
    void Cleanup();
    int32_t AddKey_Internal(Keyframe key);
};

} // namespace VemroEngine

MORLAT_VALUE_TYPE_WITH_MEMBERS(VemroEngine::Keyframe, "VemroEngine.dll", "VemroEngine", "Keyframe", true);
