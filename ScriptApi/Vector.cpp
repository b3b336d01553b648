#include "ScriptApi/Vector.h"

#include "Platform/morlat/corlib/Format.h"
#include "Runtime/core/math/Vector3.h"
#include "ScriptApi/InternalCallFrame.h"
#include "ScriptApi/ValueTypes.h"

namespace VemroEngine
{
namespace
{
// The engine computes on its own vector, laid out as the managed one.
WrapperSlot<void (*)(const Vector3f*, const Vector3f*, float, Vector3f*)> gVector3CallSlerp(
    "VemroEngine.Vector3::INTERNAL_CALL_Slerp(VemroEngine.Vector3&,VemroEngine.Vector3&,System.Single,"
    "VemroEngine.Vector3&)");

} // namespace

float Vector2::get_Item(int32_t index) const
{
    switch (index)
    {
    case 0:
        return x;
    case 1:
        return y;
    default:
        morlat::RaiseNew<System::IndexOutOfRangeException>(MORLAT_LITERAL(u"Vector2 index out of range"));
    }
}
void Vector2::set_Item(int32_t index, float value)
{
    switch (index)
    {
    case 0:
        x = value;
        break;
    case 1:
        y = value;
        break;
    default:
        morlat::RaiseNew<System::IndexOutOfRangeException>(MORLAT_LITERAL(u"Vector2 index out of range"));
    }
}
void Vector2::Normalize() noexcept
{
    const float m = get_magnitude();
    if (m > kVectorNormalizeThreshold)
        *this = *this / m;
    else
        *this = Vector2(0.0f, 0.0f);
}
float Vector2::Angle(Vector2 from, Vector2 to) noexcept
{
    return Mathf::Acos(Mathf::Clamp(Dot(from.get_normalized(), to.get_normalized()), -1.0f, 1.0f)) *
           kVectorRadiansToDegrees;
}
float Vector2::Distance(Vector2 a, Vector2 b) noexcept
{
    return (a - b).get_magnitude();
}
morlat::Ref<System::String> Vector2::ToString() const
{
    return System::Format(MORLAT_LITERAL(u"({0:F1}, {1:F1})"), x, y);
}
bool Vector2::Equals(morlat::Ref<System::Object> other) const
{
    return EqualsBoxedValue(*this, other);
}

float Vector3::get_Item(int32_t index) const
{
    switch (index)
    {
    case 0:
        return x;
    case 1:
        return y;
    case 2:
        return z;
    default:
        morlat::RaiseNew<System::IndexOutOfRangeException>(MORLAT_LITERAL(u"Vector3 index out of range"));
    }
}
void Vector3::set_Item(int32_t index, float value)
{
    switch (index)
    {
    case 0:
        x = value;
        break;
    case 1:
        y = value;
        break;
    case 2:
        z = value;
        break;
    default:
        morlat::RaiseNew<System::IndexOutOfRangeException>(MORLAT_LITERAL(u"Vector3 index out of range"));
    }
}
Vector3 Vector3::Slerp(Vector3 a, Vector3 b, float t)
{
    const Vector3f from = SameLayout<Vector3f>(a);
    const Vector3f to = SameLayout<Vector3f>(b);
    return SameLayout<Vector3>(CallWithValueResult<Vector3f>(gVector3CallSlerp, &from, &to, t));
}
Vector3 Vector3::MoveTowards(Vector3 current, Vector3 target, float maxDistanceDelta) noexcept
{
    const Vector3 toTarget = target - current;
    const float distance = toTarget.get_magnitude();
    if (maxDistanceDelta >= distance || distance == 0.0f)
        return target;
    return current + toTarget / distance * maxDistanceDelta;
}
Vector3 Vector3::Reflect(Vector3 direction, Vector3 normal) noexcept
{
    return direction + normal * (-2.0f * Dot(normal, direction));
}
Vector3 Vector3::Normalize(Vector3 v) noexcept
{
    const float m = Magnitude(v);
    if (m > kVectorNormalizeThreshold)
        return v / m;
    return Vector3(0.0f, 0.0f, 0.0f);
}
float Vector3::Angle(Vector3 from, Vector3 to) noexcept
{
    return Mathf::Acos(Mathf::Clamp(Dot(from.get_normalized(), to.get_normalized()), -1.0f, 1.0f)) *
           kVectorRadiansToDegrees;
}
float Vector3::Distance(Vector3 a, Vector3 b) noexcept
{
    const Vector3 d(a.x - b.x, a.y - b.y, a.z - b.z);
    return Mathf::Sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}
morlat::Ref<System::String> Vector3::ToString() const
{
    return System::Format(MORLAT_LITERAL(u"({0:F1}, {1:F1}, {2:F1})"), x, y, z);
}
bool Vector3::Equals(morlat::Ref<System::Object> other) const
{
    return EqualsBoxedValue(*this, other);
}

float Vector4::get_Item(int32_t index) const
{
    switch (index)
    {
    case 0:
        return x;
    case 1:
        return y;
    case 2:
        return z;
    case 3:
        return w;
    default:
        morlat::RaiseNew<System::IndexOutOfRangeException>(MORLAT_LITERAL(u"Vector4 index out of range"));
    }
}
void Vector4::set_Item(int32_t index, float value)
{
    switch (index)
    {
    case 0:
        x = value;
        break;
    case 1:
        y = value;
        break;
    case 2:
        z = value;
        break;
    case 3:
        w = value;
        break;
    default:
        morlat::RaiseNew<System::IndexOutOfRangeException>(MORLAT_LITERAL(u"Vector4 index out of range"));
    }
}
morlat::Ref<System::String> Vector4::ToString() const
{
    return System::Format(MORLAT_LITERAL(u"({0:F1}, {1:F1}, {2:F1}, {3:F1})"), x, y, z, w);
}
bool Vector4::Equals(morlat::Ref<System::Object> other) const
{
    return EqualsBoxedValue(*this, other);
}

} // namespace VemroEngine

// Instance members by name, also on a boxed vector, where they change the boxed copy.
MORLAT_DESCRIBE(VemroEngine::Vector2, r)
{
    r.method("get_Item", &Vector2::get_Item);
    r.method("set_Item", &Vector2::set_Item);
    r.method("Normalize", &Vector2::Normalize);
    r.method("get_normalized", &Vector2::get_normalized);
    r.method("get_magnitude", &Vector2::get_magnitude);
    r.method("get_sqrMagnitude", &Vector2::get_sqrMagnitude);
    r.method("Equals", static_cast<bool (Vector2::*)(morlat::Ref<System::Object>) const>(&Vector2::Equals));
    r.method("GetHashCode", &Vector2::GetHashCode);
    r.method("ToString", &Vector2::ToString);
}
MORLAT_DESCRIBE(VemroEngine::Vector3, r)
{
    r.method("get_Item", &Vector3::get_Item);
    r.method("set_Item", &Vector3::set_Item);
    r.method("Normalize", static_cast<void (Vector3::*)() noexcept>(&Vector3::Normalize));
    r.method("Scale", static_cast<void (Vector3::*)(Vector3) noexcept>(&Vector3::Scale));
    r.method("get_normalized", &Vector3::get_normalized);
    r.method("get_magnitude", &Vector3::get_magnitude);
    r.method("get_sqrMagnitude", &Vector3::get_sqrMagnitude);
    r.method("Equals", static_cast<bool (Vector3::*)(morlat::Ref<System::Object>) const>(&Vector3::Equals));
    r.method("GetHashCode", &Vector3::GetHashCode);
    r.method("ToString", &Vector3::ToString);
}
MORLAT_DESCRIBE(VemroEngine::Vector4, r)
{
    r.method("get_Item", &Vector4::get_Item);
    r.method("set_Item", &Vector4::set_Item);
    r.method("get_magnitude", &Vector4::get_magnitude);
    r.method("get_sqrMagnitude", &Vector4::get_sqrMagnitude);
    r.method("Equals", static_cast<bool (Vector4::*)(morlat::Ref<System::Object>) const>(&Vector4::Equals));
    r.method("GetHashCode", &Vector4::GetHashCode);
    r.method("ToString", &Vector4::ToString);
}
