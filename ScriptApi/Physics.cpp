#include "ScriptApi/Physics.h"

#include "Platform/morlat/corlib/Format.h"
#include "ScriptApi/InternalCallFrame.h"
#include "ScriptApi/Transform.h"

namespace VemroEngine
{
namespace
{
using Self = System::Object*;

WrapperSlot<System::Array* (*)(Vector3*, Vector3*, float, int32_t, int32_t)> gRaycastAllSlot(
    "VemroEngine.Physics::INTERNAL_CALL_RaycastAll(VemroEngine.Vector3&,VemroEngine.Vector3&,System.Single,"
    "System.Int32,VemroEngine.QueryTriggerInteraction)");
WrapperSlot<bool (*)(Vector3*, Vector3*, RaycastHit*, float, int32_t, int32_t)> gRaycastSlot(
    "VemroEngine.Physics::INTERNAL_CALL_Internal_Raycast(VemroEngine.Vector3&,VemroEngine.Vector3&,"
    "VemroEngine.RaycastHit&,System.Single,System.Int32,VemroEngine.QueryTriggerInteraction)");
WrapperSlot<bool (*)(Vector3*, Vector3*, float, Vector3*, RaycastHit*, float, int32_t, int32_t)>
    gCapsuleCastSlot(
        "VemroEngine.Physics::INTERNAL_CALL_Internal_CapsuleCast(VemroEngine.Vector3&,VemroEngine.Vector3&,"
        "System.Single,VemroEngine.Vector3&,VemroEngine.RaycastHit&,System.Single,System.Int32,"
        "VemroEngine.QueryTriggerInteraction)");
WrapperSlot<bool (*)(Vector3*, Vector3*, float, int32_t, int32_t)> gRaycastTestSlot(
    "VemroEngine.Physics::INTERNAL_CALL_Internal_RaycastTest(VemroEngine.Vector3&,VemroEngine.Vector3&,"
    "System.Single,System.Int32,VemroEngine.QueryTriggerInteraction)");

WrapperSlot<bool (*)()> gQueriesHitTriggersSlot("VemroEngine.Physics2D::get_queriesHitTriggers()");
WrapperSlot<void (*)(Vector2*, Vector2*, float, ContactFilter2DNative*, RaycastHit2D*)> gRaycast2DSlot(
    "VemroEngine.Physics2D::INTERNAL_CALL_Internal_Raycast(VemroEngine.Vector2&,VemroEngine.Vector2&,"
    "System.Single,VemroEngine.ContactFilter2D&,VemroEngine.RaycastHit2D&)");
WrapperSlot<int32_t (*)(Vector2*, Vector2*, float, ContactFilter2DNative*, System::Array*)>
    gRaycastNonAlloc2DSlot("VemroEngine.Physics2D::INTERNAL_CALL_Internal_RaycastNonAlloc(VemroEngine."
                           "Vector2&,VemroEngine.Vector2&,"
                           "System.Single,VemroEngine.ContactFilter2D&,VemroEngine.RaycastHit2D[])");
WrapperSlot<System::Array* (*)(Ray*, float, int32_t)>
    gRayIntersectionAllSlot("VemroEngine.Physics2D::INTERNAL_CALL_GetRayIntersectionAll(VemroEngine.Ray&,"
                            "System.Single,System.Int32)");
WrapperSlot<Self (*)(Vector2*, ContactFilter2DNative*)>
    gOverlapPointSlot("VemroEngine.Physics2D::INTERNAL_CALL_Internal_OverlapPoint(VemroEngine.Vector2&,"
                      "VemroEngine.ContactFilter2D&)");
WrapperSlot<System::Array* (*)(Vector2*, ContactFilter2DNative*)>
    gOverlapPointAllSlot("VemroEngine.Physics2D::INTERNAL_CALL_Internal_OverlapPointAll(VemroEngine.Vector2&,"
                         "VemroEngine.ContactFilter2D&)");
WrapperSlot<Self (*)(int32_t)>
    gRigidbodyFromIdSlot("VemroEngine.Physics2D::GetRigidbodyFromInstanceID(System.Int32)");
WrapperSlot<Self (*)(int32_t)>
    gColliderFromIdSlot("VemroEngine.Physics2D::GetColliderFromInstanceID(System.Int32)");

template <class T>
morlat::Ref<T> As(System::Object* object)
{
    return morlat::Ref<T>(static_cast<T*>(object));
}
} // namespace

morlat::Ref<System::String> Ray::ToString() const
{
    return System::Format(MORLAT_LITERAL(u"Origin: {0}, Dir: {1}"), m_Origin.ToString(),
                          m_Direction.ToString());
}

morlat::Ref<Rigidbody> RaycastHit::get_rigidbody() const
{
    return Object::op_Implicit(m_Collider) ? m_Collider->get_attachedRigidbody() : nullptr;
}

morlat::Ref<Transform> RaycastHit::get_transform() const
{
    morlat::Ref<Rigidbody> body = get_rigidbody();
    if (Object::op_Implicit(body))
        return body->get_transform();
    if (Object::op_Implicit(m_Collider))
        return m_Collider->get_transform();
    return nullptr;
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance, int32_t layerMask,
                      QueryTriggerInteraction queryTriggerInteraction)
{
    return Internal_RaycastTest(origin, direction, maxDistance, layerMask, queryTriggerInteraction);
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hitInfo, float maxDistance,
                      int32_t layerMask, QueryTriggerInteraction queryTriggerInteraction)
{
    return Internal_Raycast(origin, direction, hitInfo, maxDistance, layerMask, queryTriggerInteraction);
}

bool Physics::Raycast(Ray ray, float maxDistance, int32_t layerMask,
                      QueryTriggerInteraction queryTriggerInteraction)
{
    return Internal_RaycastTest(ray.m_Origin, ray.m_Direction, maxDistance, layerMask,
                                queryTriggerInteraction);
}

bool Physics::Raycast(Ray ray, RaycastHit& hitInfo, float maxDistance, int32_t layerMask,
                      QueryTriggerInteraction queryTriggerInteraction)
{
    return Internal_Raycast(ray.m_Origin, ray.m_Direction, hitInfo, maxDistance, layerMask,
                            queryTriggerInteraction);
}

morlat::Ref<Physics::Hits> Physics::RaycastAll(Ray ray, float maxDistance, int32_t layerMask,
                                               QueryTriggerInteraction queryTriggerInteraction)
{
    return RaycastAll(ray.m_Origin, ray.m_Direction, maxDistance, layerMask, queryTriggerInteraction);
}

morlat::Ref<Physics::Hits> Physics::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance,
                                               int32_t layerMask,
                                               QueryTriggerInteraction queryTriggerInteraction)
{
    return As<Hits>(
        gRaycastAllSlot.Get()(&origin, &direction, maxDistance, layerMask, int32_t(queryTriggerInteraction)));
}

bool Physics::SphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit& hitInfo,
                         float maxDistance, int32_t layerMask,
                         QueryTriggerInteraction queryTriggerInteraction)
{
    return Internal_CapsuleCast(origin, origin, radius, direction, hitInfo, maxDistance, layerMask,
                                queryTriggerInteraction);
}

bool Physics::Internal_Raycast(Vector3 origin, Vector3 direction, RaycastHit& hitInfo, float maxDistance,
                               int32_t layermask, QueryTriggerInteraction queryTriggerInteraction)
{
    return gRaycastSlot.Get()(&origin, &direction, &hitInfo, maxDistance, layermask,
                              int32_t(queryTriggerInteraction));
}

bool Physics::Internal_CapsuleCast(Vector3 point1, Vector3 point2, float radius, Vector3 direction,
                                   RaycastHit& hitInfo, float maxDistance, int32_t layermask,
                                   QueryTriggerInteraction queryTriggerInteraction)
{
    return gCapsuleCastSlot.Get()(&point1, &point2, radius, &direction, &hitInfo, maxDistance, layermask,
                                  int32_t(queryTriggerInteraction));
}

bool Physics::Internal_RaycastTest(Vector3 origin, Vector3 direction, float maxDistance, int32_t layermask,
                                   QueryTriggerInteraction queryTriggerInteraction)
{
    return gRaycastTestSlot.Get()(&origin, &direction, maxDistance, layermask,
                                  int32_t(queryTriggerInteraction));
}

bool Physics2D::get_queriesHitTriggers()
{
    return gQueriesHitTriggersSlot.Get()();
}

RaycastHit2D Physics2D::Raycast(Vector2 origin, Vector2 direction, float distance, int32_t layerMask,
                                float minDepth, float maxDepth)
{
    ContactFilter2DNative filter =
        ContactFilter2DNative::From(ContactFilter2D::CreateLegacyFilter(layerMask, minDepth, maxDepth));
    RaycastHit2D hit{};
    gRaycast2DSlot.Get()(&origin, &direction, distance, &filter, &hit);
    return hit;
}

int32_t Physics2D::Raycast(Vector2 origin, Vector2 direction, ContactFilter2D contactFilter,
                           morlat::Ref<Hits> results, float distance)
{
    ContactFilter2DNative filter = ContactFilter2DNative::From(contactFilter);
    return gRaycastNonAlloc2DSlot.Get()(&origin, &direction, distance, &filter, results.Get());
}

morlat::Ref<Physics2D::Hits> Physics2D::GetRayIntersectionAll(Ray ray, float distance, int32_t layerMask)
{
    return As<Hits>(gRayIntersectionAllSlot.Get()(&ray, distance, layerMask));
}

morlat::Ref<Collider2D> Physics2D::OverlapPoint(Vector2 point, int32_t layerMask, float minDepth,
                                                float maxDepth)
{
    ContactFilter2DNative filter =
        ContactFilter2DNative::From(ContactFilter2D::CreateLegacyFilter(layerMask, minDepth, maxDepth));
    return As<Collider2D>(gOverlapPointSlot.Get()(&point, &filter));
}

morlat::Ref<Physics2D::Colliders> Physics2D::OverlapPointAll(Vector2 point, int32_t layerMask, float minDepth,
                                                             float maxDepth)
{
    ContactFilter2DNative filter =
        ContactFilter2DNative::From(ContactFilter2D::CreateLegacyFilter(layerMask, minDepth, maxDepth));
    return As<Colliders>(gOverlapPointAllSlot.Get()(&point, &filter));
}

morlat::Ref<Rigidbody2D> Physics2D::GetRigidbodyFromInstanceID(int32_t instanceID)
{
    return As<Rigidbody2D>(gRigidbodyFromIdSlot.Get()(instanceID));
}

morlat::Ref<Collider2D> Physics2D::GetColliderFromInstanceID(int32_t instanceID)
{
    return As<Collider2D>(gColliderFromIdSlot.Get()(instanceID));
}

} // namespace VemroEngine

MORLAT_DESCRIBE(VemroEngine::RaycastHit, r)
{
    r.field("m_Point", &RaycastHit::m_Point);
    r.field("m_Normal", &RaycastHit::m_Normal);
    r.field("m_FaceID", &RaycastHit::m_FaceID);
    r.field("m_Distance", &RaycastHit::m_Distance);
    r.field("m_Collider", &RaycastHit::m_Collider);
}
MORLAT_DESCRIBE(VemroEngine::RaycastHit2D, r)
{
    r.field("m_Centroid", &RaycastHit2D::m_Centroid);
    r.field("m_Point", &RaycastHit2D::m_Point);
    r.field("m_Normal", &RaycastHit2D::m_Normal);
    r.field("m_Distance", &RaycastHit2D::m_Distance);
    r.field("m_Fraction", &RaycastHit2D::m_Fraction);
    r.field("m_Collider", &RaycastHit2D::m_Collider);
}
MORLAT_DESCRIBE(VemroEngine::Physics, r)
{
    (void)r;
}
MORLAT_DESCRIBE(VemroEngine::Physics2D, r)
{
    (void)r;
}
