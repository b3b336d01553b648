#pragma once
// The scripts' collider components and the records native physics fills for collision messages.
// Collider properties are internal calls; a collision record is plain data whose object
// accessors prefer the rigid body and fall back to the collider. The 2D contact filter keeps its
// depth and normal-angle ranges ordered and finite. Main thread, as physics and messages are.
#include <cstdint>

#include "Platform/morlat/Array.h"
#include "Platform/morlat/Metadata.h"
#include "ScriptApi/Bounds.h"
#include "ScriptApi/Object.h"
#include "ScriptApi/Vector.h"

namespace VemroEngine
{

// The physics bodies the records refer to; their own calls are not bound here.
class Rigidbody final : public Component
{
    MORLAT_CLASS(Rigidbody, Component, "VemroEngine.dll", "VemroEngine", "Rigidbody")
    Rigidbody() = default;
};

class Rigidbody2D final : public Component
{
    MORLAT_CLASS(Rigidbody2D, Component, "VemroEngine.dll", "VemroEngine", "Rigidbody2D")
    Rigidbody2D() = default;
};

class CharacterController final : public Component
{
    MORLAT_CLASS(CharacterController, Component, "VemroEngine.dll", "VemroEngine", "CharacterController")
    CharacterController() = default;
};

class Collider : public Component
{
    MORLAT_CLASS(Collider, Component, "VemroEngine.dll", "VemroEngine", "Collider")
    MORLAT_MEMBERS(Collider);
    Collider() = default;

    bool get_enabled();
    void set_enabled(bool value);
    morlat::Ref<Rigidbody> get_attachedRigidbody();
    void set_isTrigger(bool value);
    Bounds get_bounds();
};

class BoxCollider final : public Collider
{
    MORLAT_CLASS(BoxCollider, Collider, "VemroEngine.dll", "VemroEngine", "BoxCollider")
    MORLAT_MEMBERS(BoxCollider);
    BoxCollider() = default;

    Vector3 get_center();
    void set_center(Vector3 value);
    void set_size(Vector3 value);
};

class Collider2D : public Component
{
    MORLAT_CLASS(Collider2D, Component, "VemroEngine.dll", "VemroEngine", "Collider2D")
    MORLAT_MEMBERS(Collider2D);
    Collider2D() = default;

    void set_isTrigger(bool value);
    void set_offset(Vector2 value);
    Bounds get_bounds();
};

class BoxCollider2D final : public Collider2D
{
    MORLAT_CLASS(BoxCollider2D, Collider2D, "VemroEngine.dll", "VemroEngine", "BoxCollider2D")
    MORLAT_MEMBERS(BoxCollider2D);
    BoxCollider2D() = default;

    void set_size(Vector2 value);
};

// A 3D collision: native code makes and fills it for the collision messages.
class Collision final : public System::Object
{
    MORLAT_CLASS(Collision, System::Object, "VemroEngine.dll", "VemroEngine", "Collision")
    MORLAT_MEMBERS(Collision);
    Collision() = default;

    Vector3 get_impulse() { return m_Impulse; }
    Vector3 get_relativeVelocity() { return m_RelativeVelocity; }
    Vector3 get_impactForceSum() { return m_RelativeVelocity; }
    morlat::Ref<Rigidbody> get_rigidbody() { return m_Rigidbody; }
    morlat::Ref<Collider> get_collider() { return m_Collider; }
    morlat::Ref<System::Array> get_contacts() { return m_Contacts; }
    // Of the rigid body while it lives, else of the collider.
    morlat::Ref<Transform> get_transform();
    morlat::Ref<GameObject> get_gameObject();
    morlat::Ref<Component> get_other();
    Vector3 get_frictionForceSum() { return Vector3(0, 0, 0); }

    Vector3 m_Impulse;
    Vector3 m_RelativeVelocity;
    morlat::Ref<Rigidbody> m_Rigidbody;
    morlat::Ref<Collider> m_Collider;
    morlat::Ref<System::Array> m_Contacts; // ContactPoint records, native's layout
};

// A 2D collision: its objects are kept as instance identifiers and looked up when read.
class Collision2D final : public System::Object
{
    MORLAT_CLASS(Collision2D, System::Object, "VemroEngine.dll", "VemroEngine", "Collision2D")
    MORLAT_MEMBERS(Collision2D);
    Collision2D() = default;

    morlat::Ref<Collider2D> get_collider();
    morlat::Ref<Collider2D> get_otherCollider();
    morlat::Ref<Rigidbody2D> get_rigidbody();
    morlat::Ref<Rigidbody2D> get_otherRigidbody();
    morlat::Ref<Transform> get_transform();
    morlat::Ref<GameObject> get_gameObject();
    morlat::Ref<System::Array> get_contacts() { return m_Contacts; }
    Vector2 get_relativeVelocity() { return m_RelativeVelocity; }
    bool get_enabled() { return m_Enabled == 1; }

    int32_t m_Collider;
    int32_t m_OtherCollider;
    int32_t m_Rigidbody;
    int32_t m_OtherRigidbody;
    morlat::Ref<System::Array> m_Contacts; // ContactPoint2D records, native's layout
    Vector2 m_RelativeVelocity;
    int32_t m_Enabled;
};

class ControllerColliderHit final : public System::Object
{
    MORLAT_CLASS(ControllerColliderHit, System::Object, "VemroEngine.dll", "VemroEngine",
                 "ControllerColliderHit")
    MORLAT_MEMBERS(ControllerColliderHit);
    ControllerColliderHit() = default;

    morlat::Ref<CharacterController> get_controller() { return m_Controller; }
    morlat::Ref<Collider> get_collider() { return m_Collider; }
    // The collider's; a null collider raises NullReferenceException.
    morlat::Ref<Rigidbody> get_rigidbody() { return m_Collider->get_attachedRigidbody(); }
    morlat::Ref<GameObject> get_gameObject() { return m_Collider->get_gameObject(); }
    morlat::Ref<Transform> get_transform() { return m_Collider->get_transform(); }
    Vector3 get_point() { return m_Point; }
    Vector3 get_normal() { return m_Normal; }
    Vector3 get_moveDirection() { return m_MoveDirection; }
    float get_moveLength() { return m_MoveLength; }
    bool get_push() { return m_Push != 0; }
    void set_push(bool value) { m_Push = value ? 1 : 0; }

    morlat::Ref<CharacterController> m_Controller;
    morlat::Ref<Collider> m_Collider;
    Vector3 m_Point;
    Vector3 m_Normal;
    Vector3 m_MoveDirection;
    float m_MoveLength;
    int32_t m_Push;
};

// Which 2D contacts a query keeps. Crossing to native code the six switches become six 32-bit
// integers (ContactFilter2DNative); the ranges are kept finite and ordered by CheckConsistency.
struct ContactFilter2D
{
    MORLAT_MEMBERS(ContactFilter2D);
    bool useTriggers;     // byte 0
    bool useLayerMask;    // byte 1
    bool useDepth;        // byte 2
    bool useOutsideDepth; // bytes 3 to 5: copied, not interpreted here
    bool useNormalAngle;
    bool useOutsideNormalAngle;
    int32_t layerMask; // offset 8
    float minDepth;
    float maxDepth;
    float minNormalAngle;
    float maxNormalAngle;

    static constexpr float kNormalAngleUpperLimit = 359.9999f;

    void SetLayerMask(int32_t mask);
    // Then CheckConsistency.
    void SetDepth(float minimum, float maximum);
    // Infinite or NaN depths become the float extremes, reversed ranges are swapped, normal angles
    // are clamped to 0..359.9999 (a NaN minimum to 0, a NaN maximum to the upper limit).
    void CheckConsistency();
    // The filter the legacy query overloads build: triggers as physics says, the mask and depths.
    static ContactFilter2D CreateLegacyFilter(int32_t layerMask, float minDepth, float maxDepth);
};
static_assert(sizeof(ContactFilter2D) == 28 && offsetof(ContactFilter2D, layerMask) == 8);

// The form the filter takes at the native boundary.
struct ContactFilter2DNative
{
    int32_t switches[6]; // 0 or 1 each, in the managed byte order
    int32_t layerMask;
    float minDepth;
    float maxDepth;
    float minNormalAngle;
    float maxNormalAngle;

    static ContactFilter2DNative From(const ContactFilter2D& filter) noexcept;
    ContactFilter2D ToManaged() const noexcept;
};
static_assert(sizeof(ContactFilter2DNative) == 44);

} // namespace VemroEngine

MORLAT_VALUE_TYPE_WITH_MEMBERS(VemroEngine::ContactFilter2D, "VemroEngine.dll", "VemroEngine",
                               "ContactFilter2D", true);
