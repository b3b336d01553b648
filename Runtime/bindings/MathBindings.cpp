// The engine side of the managed value and utility types that keep their arithmetic or storage
// native: rotations, matrices, vector slerp, the gamma curve, the shared random generator, hash
// text, layer names, and the records behind RectOffset, Gradient and AnimationCurve handles.
// Values cross as the engine's own structs, laid out as the managed ones. Main thread: the random
// state is not locked and the layer lookup reads the tag manager.
#include "Runtime/bindings/ScriptingBindingsRegistration.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "Platform/morlat/InternalCall.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingStringConversion.h"
#include "Runtime/bindings/BindingsHelpers.h"
#include "Runtime/core/hash/Hash128ToString.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/math/AnimationCurve.h"
#include "Runtime/core/math/ColorSpaceConversion.h"
#include "Runtime/core/math/Gradient.h"
#include "Runtime/core/math/Matrix3x3.h"
#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/core/math/Quaternion.h"
#include "Runtime/core/math/Rand.h"
#include "Runtime/core/math/Vector2.h"
#include "Runtime/core/math/Vector3.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/objects/TagManager.h"

namespace
{
// RectOffset's native record as the managed side and the GUI code read it.
struct RectOffsetRecord
{
    int32_t left;
    int32_t right;
    int32_t top;
    int32_t bottom;
};
static_assert(sizeof(RectOffsetRecord) == 16, "four 32-bit sides");
static_assert(sizeof(Keyframe) == 16, "managed Keyframe is time, value, in and out tangent");

// ---- Vector3, Quaternion, Matrix4x4, Mathf ----

void Vector3_INTERNAL_CALL_Slerp(const Vector3f* a, const Vector3f* b, float t, Vector3f* result)
{
    *result = Vector3f::Slerp(*a, *b, std::clamp(t, 0.0f, 1.0f));
}

void Quaternion_INTERNAL_CALL_FromToRotation(const Vector3f* from, const Vector3f* to, Quaternionf* result)
{
    *result = FromToQuaternion(*from, *to);
}

void Quaternion_INTERNAL_CALL_LookRotation(const Vector3f* forward, const Vector3f* up, Quaternionf* result)
{
    Quaternionf rotation = Quaternionf::identity();
    if (!LookRotationToQuaternion(*forward, *up, rotation))
    {
        const float length = Magnitude(*forward);
        if (length > 1e-5f)
        {
            Matrix3x3f turn;
            turn.SetFromToRotation(Vector3f(0.f, 0.f, 1.f), *forward / length);
            rotation = MatrixToQuaternion(turn);
        }
        else
        {
            LogString("Look rotation viewing vector is zero");
        }
    }
    *result = rotation;
}

void Quaternion_INTERNAL_CALL_Slerp(const Quaternionf* a, const Quaternionf* b, float t, Quaternionf* result)
{
    *result = Quaternionf::Slerp(*a, *b, std::clamp(t, 0.0f, 1.0f));
}

void Quaternion_INTERNAL_CALL_Lerp(const Quaternionf* a, const Quaternionf* b, float t, Quaternionf* result)
{
    t = std::clamp(t, 0.0f, 1.0f);
    const Quaternionf to = Dot(*a, *b) < 0.0f ? Quaternionf(-b->x, -b->y, -b->z, -b->w) : *b;
    const Quaternionf mixed(a->x + (to.x - a->x) * t, a->y + (to.y - a->y) * t, a->z + (to.z - a->z) * t,
                            a->w + (to.w - a->w) * t);
    *result = Normalize(mixed);
}

void Quaternion_INTERNAL_CALL_Inverse(const Quaternionf* q, Quaternionf* result)
{
    *result = Conjugate(*q);
}

void Quaternion_INTERNAL_CALL_Internal_ToEulerRad(const Quaternionf* q, Vector3f* result)
{
    const float length = Magnitude(*q);
    const Quaternionf unit = length < 1e-5f ? Quaternionf::identity() : *q * (1.0f / length);
    *result = QuaternionToEuler(unit, kOrderZXY);
}

void Quaternion_INTERNAL_CALL_Internal_FromEulerRad(const Vector3f* euler, Quaternionf* result)
{
    *result = EulerToQuaternion(*euler, kOrderZXY);
}

void Matrix4x4_INTERNAL_CALL_Inverse(const Matrix4x4f* m, Matrix4x4f* result)
{
    Matrix4x4f::InvertGeneral(*m, *result);
}

void Matrix4x4_INTERNAL_CALL_TRS(const Vector3f* position, const Quaternionf* rotation, const Vector3f* scale,
                                 Matrix4x4f* result)
{
    result->SetTRS(*position, *rotation, *scale);
}

float Mathf_GammaToLinearSpace(float value)
{
    return GammaToLinearSpace(value);
}

// ---- Random: every call draws from the one process-wide generator ----

float Random_get_value()
{
    return GetGlobalRand().GetFloat();
}

float Random_Range(float min, float max)
{
    return RangedRandom(GetGlobalRand(), min, max);
}

int32_t Random_RandomRangeInt(int32_t min, int32_t max)
{
    return RangedRandomInt(GetGlobalRand(), min, max);
}

void Random_GetRandomUnitCircle(Vector2f* result)
{
    *result = RandomPointInsideUnitCircle(GetGlobalRand());
}

// ---- Hash128, LayerMask ----

ScriptingString* Hash128_Internal_Hash128ToString(uint32_t d0, uint32_t d1, uint32_t d2, uint32_t d3)
{
    const core::string text = Hash128FromIntsToString(d0, d1, d2, d3);
    return ScriptingStringNewLen(text.c_str(), uint32_t(text.size()));
}

// Before the managers are loaded no layer has a name. A null name is no name at all: read as the
// empty string it would find the first unnamed layer.
int32_t LayerMask_NameToLayer(System::String* name)
{
    const TagManager* tags = GetTagManagerPtr();
    if (tags == nullptr || name == nullptr)
        return -1;
    return tags->StringToLayer(ScriptingStringToCoreString(name));
}

// ---- RectOffset ----

RectOffsetRecord& Offsets(MorlatObject* self)
{
    return *PointerWrapperToNative<RectOffsetRecord>(self);
}

void RectOffset_Init(MorlatObject* self)
{
    RectOffsetRecord* record = VEMRO_NEW(RectOffsetRecord, kMemDefault)();
    ScriptingObjectSetCachedPtr(self, record);
}
void RectOffset_Cleanup(MorlatObject* self)
{
    RectOffsetRecord* record = static_cast<RectOffsetRecord*>(ScriptingObjectGetCachedPtr(self));
    if (record == nullptr)
        return;
    ScriptingObjectSetCachedPtr(self, nullptr);
    VEMRO_DELETE(record, kMemDefault);
}
int32_t RectOffset_get_left(MorlatObject* self)
{
    return Offsets(self).left;
}
void RectOffset_set_left(MorlatObject* self, int32_t value)
{
    Offsets(self).left = value;
}
int32_t RectOffset_get_right(MorlatObject* self)
{
    return Offsets(self).right;
}
void RectOffset_set_right(MorlatObject* self, int32_t value)
{
    Offsets(self).right = value;
}
int32_t RectOffset_get_top(MorlatObject* self)
{
    return Offsets(self).top;
}
void RectOffset_set_top(MorlatObject* self, int32_t value)
{
    Offsets(self).top = value;
}
int32_t RectOffset_get_bottom(MorlatObject* self)
{
    return Offsets(self).bottom;
}
void RectOffset_set_bottom(MorlatObject* self, int32_t value)
{
    Offsets(self).bottom = value;
}
int32_t RectOffset_get_horizontal(MorlatObject* self)
{
    const RectOffsetRecord& record = Offsets(self);
    return int32_t(uint32_t(record.left) + uint32_t(record.right));
}
int32_t RectOffset_get_vertical(MorlatObject* self)
{
    const RectOffsetRecord& record = Offsets(self);
    return int32_t(uint32_t(record.top) + uint32_t(record.bottom));
}

// ---- Gradient ----

void Gradient_Init(MorlatObject* self)
{
    ScriptingObjectSetCachedPtr(self, VEMRO_NEW(Gradient, kMemDefault)());
}
void Gradient_Cleanup(MorlatObject* self)
{
    Gradient* gradient = static_cast<Gradient*>(ScriptingObjectGetCachedPtr(self));
    if (gradient == nullptr)
        return;
    ScriptingObjectSetCachedPtr(self, nullptr);
    VEMRO_DELETE(gradient, kMemDefault);
}

// ---- AnimationCurve ----
// The managed handle owns its curve. Its finalizer frees the curve from the finalizer thread at
// once: nothing else can reach a curve whose handle is being finalized.

AnimationCurve& Curve(MorlatObject* self)
{
    return *PointerWrapperToNative<AnimationCurve>(self);
}

void AnimationCurve_Init(MorlatObject* self, MorlatArray* keys)
{
    AnimationCurve* curve = VEMRO_NEW(AnimationCurve, kMemAnimation)(kMemAnimation);
    ScriptingObjectSetCachedPtr(self, curve);
    if (keys != nullptr)
    {
        const uintptr_t count = ScriptingArraySize(keys);
        dynamic_array<Keyframe>& stored = curve->GetKeysForEditing();
        if (count != 0)
        {
            const Keyframe* first =
                static_cast<const Keyframe*>(ScriptingArrayElementAddress(keys, sizeof(Keyframe), 0));
            stored.assign(first, first + count);
        }
        std::sort(stored.begin(), stored.end(),
                  [](const Keyframe& lhs, const Keyframe& rhs) { return lhs.time < rhs.time; });
    }
    curve->InvalidateCache();
}
void AnimationCurve_Cleanup(MorlatObject* self)
{
    AnimationCurve* curve = static_cast<AnimationCurve*>(ScriptingObjectGetCachedPtr(self));
    if (curve == nullptr)
        return;
    ScriptingObjectSetCachedPtr(self, nullptr);
    VEMRO_DELETE(curve, kMemAnimation);
}
float AnimationCurve_Evaluate(MorlatObject* self, float time)
{
    return Curve(self).Evaluate(time);
}
int32_t AnimationCurve_INTERNAL_CALL_AddKey_Internal(MorlatObject* self, const Keyframe* key)
{
    return Curve(self).AddKey(*key);
}
int32_t AnimationCurve_get_length(MorlatObject* self)
{
    return Curve(self).GetKeyCount();
}
void AnimationCurve_INTERNAL_CALL_GetKey_Internal(MorlatObject* self, int32_t index, Keyframe* result)
{
    // A negative index is refused before the curve is even looked at.
    if (index < 0)
        RaiseIndexOutOfRangeException("GetKey");
    const AnimationCurve& curve = Curve(self);
    if (index >= curve.GetKeyCount())
        RaiseIndexOutOfRangeException("GetKey");
    *result = curve.GetKey(index);
}
MorlatArray* AnimationCurve_GetKeys(MorlatObject* self)
{
    const AnimationCurve& curve = Curve(self);
    const uint32_t count = uint32_t(curve.GetKeyCount());
    MorlatArray* array = ScriptingArrayNew(GetCoreScriptingClasses().keyframe, sizeof(Keyframe), count);
    if (array != nullptr && count != 0)
        std::copy_n(curve.GetKeys().data(), count,
                    static_cast<Keyframe*>(ScriptingArrayElementAddress(array, sizeof(Keyframe), 0)));
    return array;
}
int32_t AnimationCurve_get_preWrapMode(MorlatObject* self)
{
    return Curve(self).GetPreInfinity();
}
void AnimationCurve_set_preWrapMode(MorlatObject* self, int32_t mode)
{
    Curve(self).SetPreInfinity(mode);
}
int32_t AnimationCurve_get_postWrapMode(MorlatObject* self)
{
    return Curve(self).GetPostInfinity();
}
void AnimationCurve_set_postWrapMode(MorlatObject* self, int32_t mode)
{
    Curve(self).SetPostInfinity(mode);
}

const morlat::InternalCallEntry kMathCalls[] = {
    morlat::InternalCall("VemroEngine.Vector3::INTERNAL_CALL_Slerp", &Vector3_INTERNAL_CALL_Slerp),
    morlat::InternalCall("VemroEngine.Quaternion::INTERNAL_CALL_FromToRotation",
                         &Quaternion_INTERNAL_CALL_FromToRotation),
    morlat::InternalCall("VemroEngine.Quaternion::INTERNAL_CALL_LookRotation",
                         &Quaternion_INTERNAL_CALL_LookRotation),
    morlat::InternalCall("VemroEngine.Quaternion::INTERNAL_CALL_Slerp", &Quaternion_INTERNAL_CALL_Slerp),
    morlat::InternalCall("VemroEngine.Quaternion::INTERNAL_CALL_Lerp", &Quaternion_INTERNAL_CALL_Lerp),
    morlat::InternalCall("VemroEngine.Quaternion::INTERNAL_CALL_Inverse", &Quaternion_INTERNAL_CALL_Inverse),
    morlat::InternalCall("VemroEngine.Quaternion::INTERNAL_CALL_Internal_ToEulerRad",
                         &Quaternion_INTERNAL_CALL_Internal_ToEulerRad),
    morlat::InternalCall("VemroEngine.Quaternion::INTERNAL_CALL_Internal_FromEulerRad",
                         &Quaternion_INTERNAL_CALL_Internal_FromEulerRad),
    morlat::InternalCall("VemroEngine.Matrix4x4::INTERNAL_CALL_Inverse", &Matrix4x4_INTERNAL_CALL_Inverse),
    morlat::InternalCall("VemroEngine.Matrix4x4::INTERNAL_CALL_TRS", &Matrix4x4_INTERNAL_CALL_TRS),
    morlat::InternalCall("VemroEngine.Mathf::GammaToLinearSpace", &Mathf_GammaToLinearSpace),
    morlat::InternalCall("VemroEngine.Random::get_value", &Random_get_value),
    morlat::InternalCall("VemroEngine.Random::Range", &Random_Range),
    morlat::InternalCall("VemroEngine.Random::RandomRangeInt", &Random_RandomRangeInt),
    morlat::InternalCall("VemroEngine.Random::GetRandomUnitCircle", &Random_GetRandomUnitCircle),
    morlat::InternalCall("VemroEngine.Hash128::Internal_Hash128ToString", &Hash128_Internal_Hash128ToString),
    morlat::InternalCall("VemroEngine.LayerMask::NameToLayer", &LayerMask_NameToLayer),
    morlat::InternalCall("VemroEngine.RectOffset::Init", &RectOffset_Init),
    morlat::InternalCall("VemroEngine.RectOffset::Cleanup", &RectOffset_Cleanup),
    morlat::InternalCall("VemroEngine.RectOffset::get_left", &RectOffset_get_left),
    morlat::InternalCall("VemroEngine.RectOffset::set_left", &RectOffset_set_left),
    morlat::InternalCall("VemroEngine.RectOffset::get_right", &RectOffset_get_right),
    morlat::InternalCall("VemroEngine.RectOffset::set_right", &RectOffset_set_right),
    morlat::InternalCall("VemroEngine.RectOffset::get_top", &RectOffset_get_top),
    morlat::InternalCall("VemroEngine.RectOffset::set_top", &RectOffset_set_top),
    morlat::InternalCall("VemroEngine.RectOffset::get_bottom", &RectOffset_get_bottom),
    morlat::InternalCall("VemroEngine.RectOffset::set_bottom", &RectOffset_set_bottom),
    morlat::InternalCall("VemroEngine.RectOffset::get_horizontal", &RectOffset_get_horizontal),
    morlat::InternalCall("VemroEngine.RectOffset::get_vertical", &RectOffset_get_vertical),
    morlat::InternalCall("VemroEngine.Gradient::Init", &Gradient_Init),
    morlat::InternalCall("VemroEngine.Gradient::Cleanup", &Gradient_Cleanup),
    morlat::InternalCall("VemroEngine.AnimationCurve::Init", &AnimationCurve_Init),
    morlat::InternalCall("VemroEngine.AnimationCurve::Cleanup", &AnimationCurve_Cleanup),
    morlat::InternalCall("VemroEngine.AnimationCurve::Evaluate", &AnimationCurve_Evaluate),
    morlat::InternalCall("VemroEngine.AnimationCurve::INTERNAL_CALL_AddKey_Internal",
                         &AnimationCurve_INTERNAL_CALL_AddKey_Internal),
    morlat::InternalCall("VemroEngine.AnimationCurve::get_length", &AnimationCurve_get_length),
    morlat::InternalCall("VemroEngine.AnimationCurve::INTERNAL_CALL_GetKey_Internal",
                         &AnimationCurve_INTERNAL_CALL_GetKey_Internal),
    morlat::InternalCall("VemroEngine.AnimationCurve::GetKeys", &AnimationCurve_GetKeys),
    morlat::InternalCall("VemroEngine.AnimationCurve::get_preWrapMode", &AnimationCurve_get_preWrapMode),
    morlat::InternalCall("VemroEngine.AnimationCurve::set_preWrapMode", &AnimationCurve_set_preWrapMode),
    morlat::InternalCall("VemroEngine.AnimationCurve::get_postWrapMode", &AnimationCurve_get_postWrapMode),
    morlat::InternalCall("VemroEngine.AnimationCurve::set_postWrapMode", &AnimationCurve_set_postWrapMode),
};
} // namespace

InternalCallTable GetMathBindingsTable() noexcept
{
    return InternalCallTable{kMathCalls, std::size(kMathCalls)};
}
