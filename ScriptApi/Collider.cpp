#include "ScriptApi/Collider.h"

#include <cmath>
#include <limits>
#include <utility>

#include "ScriptApi/InternalCallFrame.h"
#include "ScriptApi/Physics.h"
#include "ScriptApi/Transform.h"

namespace VemroEngine
{
namespace
{
using Self = System::Object*;

WrapperSlot<bool (*)(Self)> gColliderGetEnabledSlot("VemroEngine.Collider::get_enabled()");
WrapperSlot<void (*)(Self, bool)>
    gColliderSetEnabledSlot("VemroEngine.Collider::set_enabled(System.Boolean)");
WrapperSlot<Self (*)(Self)> gColliderRigidbodySlot("VemroEngine.Collider::get_attachedRigidbody()");
WrapperSlot<void (*)(Self, bool)>
    gColliderSetTriggerSlot("VemroEngine.Collider::set_isTrigger(System.Boolean)");
WrapperSlot<void (*)(Self, Bounds*)>
    gColliderBoundsSlot("VemroEngine.Collider::INTERNAL_get_bounds(VemroEngine.Bounds&)");
WrapperSlot<void (*)(Self, bool)>
    gCollider2DSetTriggerSlot("VemroEngine.Collider2D::set_isTrigger(System.Boolean)");
WrapperSlot<void (*)(Self, Vector2*)>
    gCollider2DSetOffsetSlot("VemroEngine.Collider2D::INTERNAL_set_offset(VemroEngine.Vector2&)");
WrapperSlot<void (*)(Self, Bounds*)>
    gCollider2DBoundsSlot("VemroEngine.Collider2D::INTERNAL_get_bounds(VemroEngine.Bounds&)");
WrapperSlot<void (*)(Self, Vector3*)>
    gBoxGetCenterSlot("VemroEngine.BoxCollider::INTERNAL_get_center(VemroEngine.Vector3&)");
WrapperSlot<void (*)(Self, Vector3*)>
    gBoxSetCenterSlot("VemroEngine.BoxCollider::INTERNAL_set_center(VemroEngine.Vector3&)");
WrapperSlot<void (*)(Self, Vector3*)>
    gBoxSetSizeSlot("VemroEngine.BoxCollider::INTERNAL_set_size(VemroEngine.Vector3&)");
WrapperSlot<void (*)(Self, Vector2*)>
    gBox2DSetSizeSlot("VemroEngine.BoxCollider2D::INTERNAL_set_size(VemroEngine.Vector2&)");

template <class T>
morlat::Ref<T> As(Self object)
{
    return morlat::Ref<T>(static_cast<T*>(object));
}

bool Alive(const morlat::Ref<Object>& object)
{
    return Object::op_Implicit(object);
}
} // namespace

bool Collider::get_enabled()
{
    return gColliderGetEnabledSlot.Get()(this);
}

void Collider::set_enabled(bool value)
{
    gColliderSetEnabledSlot.Get()(this, value);
}

morlat::Ref<Rigidbody> Collider::get_attachedRigidbody()
{
    return As<Rigidbody>(gColliderRigidbodySlot.Get()(this));
}

void Collider::set_isTrigger(bool value)
{
    gColliderSetTriggerSlot.Get()(this, value);
}

Bounds Collider::get_bounds()
{
    return CallWithValueResult<Bounds>(gColliderBoundsSlot, static_cast<Self>(this));
}

Vector3 BoxCollider::get_center()
{
    return CallWithValueResult<Vector3>(gBoxGetCenterSlot, static_cast<Self>(this));
}

void BoxCollider::set_center(Vector3 value)
{
    CallWithValueArgument(gBoxSetCenterSlot, static_cast<Self>(this), value);
}

void BoxCollider::set_size(Vector3 value)
{
    CallWithValueArgument(gBoxSetSizeSlot, static_cast<Self>(this), value);
}

void Collider2D::set_isTrigger(bool value)
{
    gCollider2DSetTriggerSlot.Get()(this, value);
}

void Collider2D::set_offset(Vector2 value)
{
    CallWithValueArgument(gCollider2DSetOffsetSlot, static_cast<Self>(this), value);
}

Bounds Collider2D::get_bounds()
{
    return CallWithValueResult<Bounds>(gCollider2DBoundsSlot, static_cast<Self>(this));
}

void BoxCollider2D::set_size(Vector2 value)
{
    CallWithValueArgument(gBox2DSetSizeSlot, static_cast<Self>(this), value);
}

morlat::Ref<Transform> Collision::get_transform()
{
    if (Alive(m_Rigidbody))
        return m_Rigidbody->get_transform();
    return m_Collider->get_transform();
}

morlat::Ref<GameObject> Collision::get_gameObject()
{
    if (Alive(m_Rigidbody))
        return m_Rigidbody->get_gameObject();
    return m_Collider->get_gameObject();
}

morlat::Ref<Component> Collision::get_other()
{
    if (Alive(m_Rigidbody))
        return m_Rigidbody;
    return m_Collider;
}

morlat::Ref<Collider2D> Collision2D::get_collider()
{
    return Physics2D::GetColliderFromInstanceID(m_Collider);
}

morlat::Ref<Collider2D> Collision2D::get_otherCollider()
{
    return Physics2D::GetColliderFromInstanceID(m_OtherCollider);
}

morlat::Ref<Rigidbody2D> Collision2D::get_rigidbody()
{
    return Physics2D::GetRigidbodyFromInstanceID(m_Rigidbody);
}

morlat::Ref<Rigidbody2D> Collision2D::get_otherRigidbody()
{
    return Physics2D::GetRigidbodyFromInstanceID(m_OtherRigidbody);
}

morlat::Ref<Transform> Collision2D::get_transform()
{
    if (Alive(get_rigidbody()))
        return get_rigidbody()->get_transform();
    return get_collider()->get_transform();
}

morlat::Ref<GameObject> Collision2D::get_gameObject()
{
    if (Alive(get_rigidbody()))
        return get_rigidbody()->get_gameObject();
    return get_collider()->get_gameObject();
}

void ContactFilter2D::SetLayerMask(int32_t mask)
{
    layerMask = mask;
    useLayerMask = true;
}

void ContactFilter2D::SetDepth(float minimum, float maximum)
{
    minDepth = minimum;
    maxDepth = maximum;
    useDepth = true;
    CheckConsistency();
}

void ContactFilter2D::CheckConsistency()
{
    constexpr float kLowest = std::numeric_limits<float>::lowest();
    constexpr float kHighest = std::numeric_limits<float>::max();
    if (!std::isfinite(minDepth))
        minDepth = kLowest;
    if (!std::isfinite(maxDepth))
        maxDepth = kHighest;
    if (maxDepth < minDepth)
        std::swap(minDepth, maxDepth);
    minNormalAngle = std::isnan(minNormalAngle)
                         ? 0.0f
                         : std::fmin(std::fmax(minNormalAngle, 0.0f), kNormalAngleUpperLimit);
    maxNormalAngle = std::isnan(maxNormalAngle)
                         ? kNormalAngleUpperLimit
                         : std::fmin(std::fmax(maxNormalAngle, 0.0f), kNormalAngleUpperLimit);
    if (minNormalAngle > maxNormalAngle)
        std::swap(minNormalAngle, maxNormalAngle);
}

ContactFilter2D ContactFilter2D::CreateLegacyFilter(int32_t layerMask, float minDepth, float maxDepth)
{
    ContactFilter2D filter{};
    filter.useTriggers = Physics2D::get_queriesHitTriggers();
    filter.SetLayerMask(layerMask);
    filter.SetDepth(minDepth, maxDepth);
    return filter;
}

ContactFilter2DNative ContactFilter2DNative::From(const ContactFilter2D& filter) noexcept
{
    return ContactFilter2DNative{{filter.useTriggers, filter.useLayerMask, filter.useDepth,
                                  filter.useOutsideDepth, filter.useNormalAngle,
                                  filter.useOutsideNormalAngle},
                                 filter.layerMask,
                                 filter.minDepth,
                                 filter.maxDepth,
                                 filter.minNormalAngle,
                                 filter.maxNormalAngle};
}

ContactFilter2D ContactFilter2DNative::ToManaged() const noexcept
{
    return ContactFilter2D{switches[0] != 0, switches[1] != 0, switches[2] != 0, switches[3] != 0,
                           switches[4] != 0, switches[5] != 0, layerMask,        minDepth,
                           maxDepth,         minNormalAngle,   maxNormalAngle};
}

} // namespace VemroEngine

MORLAT_DESCRIBE(VemroEngine::Collider, r)
{
    r.property("enabled", &Collider::get_enabled, &Collider::set_enabled);
}
MORLAT_DESCRIBE(VemroEngine::BoxCollider, r)
{
    (void)r;
}
MORLAT_DESCRIBE(VemroEngine::Collider2D, r)
{
    (void)r;
}
MORLAT_DESCRIBE(VemroEngine::BoxCollider2D, r)
{
    (void)r;
}
MORLAT_DESCRIBE(VemroEngine::Collision, r)
{
    r.field("m_Impulse", &Collision::m_Impulse);
    r.field("m_RelativeVelocity", &Collision::m_RelativeVelocity);
    r.field("m_Rigidbody", &Collision::m_Rigidbody);
    r.field("m_Collider", &Collision::m_Collider);
    r.field("m_Contacts", &Collision::m_Contacts);
}
MORLAT_DESCRIBE(VemroEngine::Collision2D, r)
{
    r.field("m_Collider", &Collision2D::m_Collider);
    r.field("m_OtherCollider", &Collision2D::m_OtherCollider);
    r.field("m_Rigidbody", &Collision2D::m_Rigidbody);
    r.field("m_OtherRigidbody", &Collision2D::m_OtherRigidbody);
    r.field("m_Contacts", &Collision2D::m_Contacts);
    r.field("m_RelativeVelocity", &Collision2D::m_RelativeVelocity);
    r.field("m_Enabled", &Collision2D::m_Enabled);
}
MORLAT_DESCRIBE(VemroEngine::ControllerColliderHit, r)
{
    r.field("m_Controller", &ControllerColliderHit::m_Controller);
    r.field("m_Collider", &ControllerColliderHit::m_Collider);
    r.field("m_Point", &ControllerColliderHit::m_Point);
    r.field("m_Normal", &ControllerColliderHit::m_Normal);
    r.field("m_MoveDirection", &ControllerColliderHit::m_MoveDirection);
    r.field("m_MoveLength", &ControllerColliderHit::m_MoveLength);
    r.field("m_Push", &ControllerColliderHit::m_Push);
}
MORLAT_DESCRIBE(VemroEngine::ContactFilter2D, r)
{
    r.field("useTriggers", &ContactFilter2D::useTriggers, morlat::kFieldPublic);
    r.field("useLayerMask", &ContactFilter2D::useLayerMask, morlat::kFieldPublic);
    r.field("useDepth", &ContactFilter2D::useDepth, morlat::kFieldPublic);
    r.field("useOutsideDepth", &ContactFilter2D::useOutsideDepth, morlat::kFieldPublic);
    r.field("useNormalAngle", &ContactFilter2D::useNormalAngle, morlat::kFieldPublic);
    r.field("useOutsideNormalAngle", &ContactFilter2D::useOutsideNormalAngle, morlat::kFieldPublic);
    r.field("layerMask", &ContactFilter2D::layerMask, morlat::kFieldPublic);
    r.field("minDepth", &ContactFilter2D::minDepth, morlat::kFieldPublic);
    r.field("maxDepth", &ContactFilter2D::maxDepth, morlat::kFieldPublic);
    r.field("minNormalAngle", &ContactFilter2D::minNormalAngle, morlat::kFieldPublic);
    r.field("maxNormalAngle", &ContactFilter2D::maxNormalAngle, morlat::kFieldPublic);
}
