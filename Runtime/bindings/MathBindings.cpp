// The engine side of the managed maths: rotations, matrices, vector slerp, the gamma curve, hash
// text, layer names and the GUI offset records that the managed value types and RectOffset reach
// by name. Values cross as the engine's own structs, laid out as the managed ones. Any thread,
// except the layer lookup, which reads the tag manager (main thread).
#include <iterator>

#include "Platform/morlat/InternalCall.h"
#include "Platform/morlat/String.h"
#include "Runtime/Mono/ScriptingStringConversion.h"
#include "Runtime/Mono/ScriptingTwins.h"
#include "Runtime/bindings/ScriptingBindingsRegistration.h"
#include "Runtime/core/hash/Hash128ToString.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/math/ColorSpaceConversion.h"
#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/core/math/Quaternion.h"
#include "Runtime/core/math/Vector3.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/objects/TagManager.h"

namespace
{
float MathClamp01(float t) noexcept
{
    return t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
}

// The unit rotation of q; anything shorter than 0.00001 reads as no rotation.
Quaternionf MathNormalizedOrIdentity(const Quaternionf& q) noexcept
{
    const float length = Magnitude(q);
    if (length < 0.00001f)
        return Quaternionf::identity();
    return Quaternionf(q.x / length, q.y / length, q.z / length, q.w / length);
}

float Mathf_GammaToLinearSpace(float value)
{
    return GammaToLinearSpace(value);
}

void Vector3_INTERNAL_CALL_Slerp(const Vector3f* a, const Vector3f* b, float t, Vector3f* result)
{
    *result = Vector3f::Slerp(*a, *b, MathClamp01(t));
}

void Quaternion_INTERNAL_CALL_FromToRotation(const Vector3f* from, const Vector3f* to, Quaternionf* result)
{
    *result = FromToQuaternion(*from, *to);
}

void Quaternion_INTERNAL_CALL_LookRotation(const Vector3f* forward, const Vector3f* upwards,
                                           Quaternionf* result)
{
    *result = Quaternionf::identity();
    if (Magnitude(*forward) <= 0.00001f)
    {
        ErrorString("Look rotation viewing vector is zero");
        return;
    }
    Quaternionf look;
    if (LookRotationToQuaternion(*forward, *upwards, look))
        *result = look;
}

void Quaternion_INTERNAL_CALL_Slerp(const Quaternionf* a, const Quaternionf* b, float t, Quaternionf* result)
{
    *result = Quaternionf::Slerp(*a, *b, MathClamp01(t));
}

// The shorter way round: b is negated when the two point apart.
void Quaternion_INTERNAL_CALL_Lerp(const Quaternionf* a, const Quaternionf* b, float t, Quaternionf* result)
{
    t = MathClamp01(t);
    Quaternionf to = *b;
    if (Dot(*a, to) < 0.0f)
        to = Quaternionf(-to.x, -to.y, -to.z, -to.w);
    const Quaternionf mixed(a->x + (to.x - a->x) * t, a->y + (to.y - a->y) * t, a->z + (to.z - a->z) * t,
                            a->w + (to.w - a->w) * t);
    *result = Normalize(mixed);
}

// The conjugate: rotations are unit quaternions, so no division by the length.
void Quaternion_INTERNAL_CALL_Inverse(const Quaternionf* rotation, Quaternionf* result)
{
    *result = Conjugate(*rotation);
}

void Quaternion_INTERNAL_CALL_Internal_ToEulerRad(const Quaternionf* rotation, Vector3f* result)
{
    *result = QuaternionToEuler(MathNormalizedOrIdentity(*rotation), kOrderZXY);
}

void Quaternion_INTERNAL_CALL_Internal_FromEulerRad(const Vector3f* euler, Quaternionf* result)
{
    *result = EulerToQuaternion(*euler, kOrderZXY);
}

// A singular matrix leaves what the general inversion wrote.
void Matrix4x4_INTERNAL_CALL_Inverse(const Matrix4x4f* m, Matrix4x4f* result)
{
    Matrix4x4f::InvertGeneral(*m, *result);
}

void Matrix4x4_INTERNAL_CALL_TRS(const Vector3f* position, const Quaternionf* rotation, const Vector3f* scale,
                                 Matrix4x4f* result)
{
    result->SetTRS(*position, *rotation, *scale);
}

System::String* Hash128_Internal_Hash128ToString(uint32_t u0, uint32_t u1, uint32_t u2, uint32_t u3)
{
    const core::string text = Hash128FromIntsToString(u0, u1, u2, u3);
    return System::String::FromUtf8(text.c_str(), text.size()).Get();
}

int32_t LayerMask_NameToLayer(System::String* layerName)
{
    TagManager* tags = GetTagManagerPtr();
    if (tags == nullptr || layerName == nullptr)
        return -1;
    return tags->StringToLayer(ScriptingStringToCoreString(layerName));
}

// The offset record a GUI style's RectOffset twin points at with its first field.
struct RectOffsetRecord
{
    int32_t left;
    int32_t right;
    int32_t top;
    int32_t bottom;
};

RectOffsetRecord& OffsetRecordOf(MorlatObject* self)
{
    return *static_cast<RectOffsetRecord*>(ScriptingObjectGetCachedPtr(self));
}

void RectOffset_Init(MorlatObject* self)
{
    ScriptingObjectSetCachedPtr(self, VEMRO_NEW(RectOffsetRecord, kMemDefault)());
}
void RectOffset_Cleanup(MorlatObject* self)
{
    auto* record = static_cast<RectOffsetRecord*>(ScriptingObjectGetCachedPtr(self));
    if (record == nullptr)
        return;
    ScriptingObjectSetCachedPtr(self, nullptr);
    VEMRO_DELETE(record, kMemDefault);
}
int32_t RectOffset_get_left(MorlatObject* self)
{
    return OffsetRecordOf(self).left;
}
void RectOffset_set_left(MorlatObject* self, int32_t value)
{
    OffsetRecordOf(self).left = value;
}
int32_t RectOffset_get_right(MorlatObject* self)
{
    return OffsetRecordOf(self).right;
}
void RectOffset_set_right(MorlatObject* self, int32_t value)
{
    OffsetRecordOf(self).right = value;
}
int32_t RectOffset_get_top(MorlatObject* self)
{
    return OffsetRecordOf(self).top;
}
void RectOffset_set_top(MorlatObject* self, int32_t value)
{
    OffsetRecordOf(self).top = value;
}
int32_t RectOffset_get_bottom(MorlatObject* self)
{
    return OffsetRecordOf(self).bottom;
}
void RectOffset_set_bottom(MorlatObject* self, int32_t value)
{
    OffsetRecordOf(self).bottom = value;
}
int32_t RectOffset_get_horizontal(MorlatObject* self)
{
    return OffsetRecordOf(self).left + OffsetRecordOf(self).right;
}
int32_t RectOffset_get_vertical(MorlatObject* self)
{
    return OffsetRecordOf(self).top + OffsetRecordOf(self).bottom;
}

#define VEMRO_MATH_CALL(klass, name) morlat::InternalCall("VemroEngine." #klass "::" #name, &klass##_##name)
const morlat::InternalCallEntry kMathInternalCalls[] = {
    VEMRO_MATH_CALL(Mathf, GammaToLinearSpace),
    VEMRO_MATH_CALL(Vector3, INTERNAL_CALL_Slerp),
    VEMRO_MATH_CALL(Quaternion, INTERNAL_CALL_FromToRotation),
    VEMRO_MATH_CALL(Quaternion, INTERNAL_CALL_LookRotation),
    VEMRO_MATH_CALL(Quaternion, INTERNAL_CALL_Slerp),
    VEMRO_MATH_CALL(Quaternion, INTERNAL_CALL_Lerp),
    VEMRO_MATH_CALL(Quaternion, INTERNAL_CALL_Inverse),
    VEMRO_MATH_CALL(Quaternion, INTERNAL_CALL_Internal_ToEulerRad),
    VEMRO_MATH_CALL(Quaternion, INTERNAL_CALL_Internal_FromEulerRad),
    VEMRO_MATH_CALL(Matrix4x4, INTERNAL_CALL_Inverse),
    VEMRO_MATH_CALL(Matrix4x4, INTERNAL_CALL_TRS),
    VEMRO_MATH_CALL(Hash128, Internal_Hash128ToString),
    VEMRO_MATH_CALL(LayerMask, NameToLayer),
    VEMRO_MATH_CALL(RectOffset, Init),
    VEMRO_MATH_CALL(RectOffset, Cleanup),
    VEMRO_MATH_CALL(RectOffset, get_left),
    VEMRO_MATH_CALL(RectOffset, set_left),
    VEMRO_MATH_CALL(RectOffset, get_right),
    VEMRO_MATH_CALL(RectOffset, set_right),
    VEMRO_MATH_CALL(RectOffset, get_top),
    VEMRO_MATH_CALL(RectOffset, set_top),
    VEMRO_MATH_CALL(RectOffset, get_bottom),
    VEMRO_MATH_CALL(RectOffset, set_bottom),
    VEMRO_MATH_CALL(RectOffset, get_horizontal),
    VEMRO_MATH_CALL(RectOffset, get_vertical),
};
#undef VEMRO_MATH_CALL
} // namespace

InternalCallTable GetMathBindingsTable() noexcept
{
    return InternalCallTable{kMathInternalCalls, std::size(kMathInternalCalls)};
}
