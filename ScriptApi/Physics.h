#pragma once
// The scripts' physics queries: the 3D and 2D ray, sphere and point queries with the defaults of
// every short form filled in (every layer but layer 2, no distance limit, the scene's trigger
// setting, the whole depth range), and the hit records native queries write. The queries run
// natively. Main thread.
#include <cstddef>
#include <cstdint>
#include <limits>

#include "Platform/morlat/Array.h"
#include "Platform/morlat/Metadata.h"
#include "ScriptApi/Collider.h"
#include "ScriptApi/Ray.h"
#include "ScriptApi/Vector.h"

namespace VemroEngine
{

enum class QueryTriggerInteraction : int32_t
{
    UseGlobal = 0,
    Ignore = 1,
    Collide = 2,
};

// Written by the native query; only the point, normal, distance and collider are read here.
struct RaycastHit
{
    MORLAT_MEMBERS(RaycastHit);
    Vector3 m_Point;                  // offset 0
    Vector3 m_Normal;                 // offset 12
    uint32_t m_FaceID;                // offset 24, native's
    float m_Distance;                 // offset 28
    float m_UV[2];                    // offset 32, native's
    morlat::Ref<Collider> m_Collider; // offset 40

    Vector3 get_point() const noexcept { return m_Point; }
    Vector3 get_normal() const noexcept { return m_Normal; }
    float get_distance() const noexcept { return m_Distance; }
    morlat::Ref<Collider> get_collider() const noexcept { return m_Collider; }
    // The collider's attached body while the collider lives; null otherwise.
    morlat::Ref<Rigidbody> get_rigidbody() const;
    // The body's transform, else the live collider's, else null.
    morlat::Ref<Transform> get_transform() const;
};
static_assert(sizeof(RaycastHit) == 48 && offsetof(RaycastHit, m_Distance) == 28 &&
              offsetof(RaycastHit, m_Collider) == 40);

struct RaycastHit2D
{
    MORLAT_MEMBERS(RaycastHit2D);
    Vector2 m_Centroid;                 // offset 0
    Vector2 m_Point;                    // offset 8
    Vector2 m_Normal;                   // offset 16
    float m_Distance;                   // offset 24
    float m_Fraction;                   // offset 28
    morlat::Ref<Collider2D> m_Collider; // offset 32

    Vector2 get_point() const noexcept { return m_Point; }
    Vector2 get_normal() const noexcept { return m_Normal; }
    float get_fraction() const noexcept { return m_Fraction; }
    morlat::Ref<Collider2D> get_collider() const noexcept { return m_Collider; }
};
static_assert(sizeof(RaycastHit2D) == 40 && offsetof(RaycastHit2D, m_Fraction) == 28 &&
              offsetof(RaycastHit2D, m_Collider) == 32);

} // namespace VemroEngine

MORLAT_VALUE_TYPE_WITH_MEMBERS(VemroEngine::RaycastHit, "VemroEngine.dll", "VemroEngine", "RaycastHit",
                               false);
MORLAT_VALUE_TYPE_WITH_MEMBERS(VemroEngine::RaycastHit2D, "VemroEngine.dll", "VemroEngine", "RaycastHit2D",
                               false);

namespace VemroEngine
{

class Physics final : public System::Object
{
    MORLAT_CLASS(Physics, System::Object, "VemroEngine.dll", "VemroEngine", "Physics")
    MORLAT_MEMBERS(Physics);
    using Hits = morlat::Array<RaycastHit>;
    static constexpr int32_t kDefaultRaycastLayers = -5;
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    static bool Raycast(Vector3 origin, Vector3 direction, float maxDistance = kInfinity,
                        int32_t layerMask = kDefaultRaycastLayers,
                        QueryTriggerInteraction queryTriggerInteraction = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hitInfo, float maxDistance = kInfinity,
                        int32_t layerMask = kDefaultRaycastLayers,
                        QueryTriggerInteraction queryTriggerInteraction = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(Ray ray, float maxDistance = kInfinity, int32_t layerMask = kDefaultRaycastLayers,
                        QueryTriggerInteraction queryTriggerInteraction = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(Ray ray, RaycastHit& hitInfo, float maxDistance = kInfinity,
                        int32_t layerMask = kDefaultRaycastLayers,
                        QueryTriggerInteraction queryTriggerInteraction = QueryTriggerInteraction::UseGlobal);
    static morlat::Ref<Hits>
    RaycastAll(Ray ray, float maxDistance = kInfinity, int32_t layerMask = kDefaultRaycastLayers,
               QueryTriggerInteraction queryTriggerInteraction = QueryTriggerInteraction::UseGlobal);
    static morlat::Ref<Hits>
    RaycastAll(Vector3 origin, Vector3 direction, float maxDistance = kInfinity,
               int32_t layerMask = kDefaultRaycastLayers,
               QueryTriggerInteraction queryTriggerInteraction = QueryTriggerInteraction::UseGlobal);
    // A capsule cast whose two end points are both the origin.
    static bool
    SphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit& hitInfo,
               float maxDistance = kInfinity, int32_t layerMask = kDefaultRaycastLayers,
               QueryTriggerInteraction queryTriggerInteraction = QueryTriggerInteraction::UseGlobal);

private:
    static bool Internal_Raycast(Vector3 origin, Vector3 direction, RaycastHit& hitInfo, float maxDistance,
                                 int32_t layermask, QueryTriggerInteraction queryTriggerInteraction);
    static bool Internal_CapsuleCast(Vector3 point1, Vector3 point2, float radius, Vector3 direction,
                                     RaycastHit& hitInfo, float maxDistance, int32_t layermask,
                                     QueryTriggerInteraction queryTriggerInteraction);
    static bool Internal_RaycastTest(Vector3 origin, Vector3 direction, float maxDistance, int32_t layermask,
                                     QueryTriggerInteraction queryTriggerInteraction);
};

class Physics2D final : public System::Object
{
    MORLAT_CLASS(Physics2D, System::Object, "VemroEngine.dll", "VemroEngine", "Physics2D")
    MORLAT_MEMBERS(Physics2D);
    using Hits = morlat::Array<RaycastHit2D>;
    using Colliders = morlat::Array<morlat::Ref<Collider2D>>;
    static constexpr int32_t kDefaultRaycastLayers = -5;
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    static bool get_queriesHitTriggers();
    static RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance = kInfinity,
                                int32_t layerMask = kDefaultRaycastLayers, float minDepth = -kInfinity,
                                float maxDepth = kInfinity);
    // Into the caller's array; the number of hits written.
    static int32_t Raycast(Vector2 origin, Vector2 direction, ContactFilter2D contactFilter,
                           morlat::Ref<Hits> results, float distance = kInfinity);
    static morlat::Ref<Hits> GetRayIntersectionAll(Ray ray, float distance = kInfinity,
                                                   int32_t layerMask = kDefaultRaycastLayers);
    static morlat::Ref<Collider2D> OverlapPoint(Vector2 point, int32_t layerMask = kDefaultRaycastLayers,
                                                float minDepth = -kInfinity, float maxDepth = kInfinity);
    static morlat::Ref<Colliders> OverlapPointAll(Vector2 point, int32_t layerMask = kDefaultRaycastLayers,
                                                  float minDepth = -kInfinity, float maxDepth = kInfinity);
    static morlat::Ref<Rigidbody2D> GetRigidbodyFromInstanceID(int32_t instanceID);
    static morlat::Ref<Collider2D> GetColliderFromInstanceID(int32_t instanceID);
};

} // namespace VemroEngine
