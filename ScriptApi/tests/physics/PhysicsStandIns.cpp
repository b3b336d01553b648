#include "ScriptApi/tests/physics/PhysicsStandIns.h"

#include <cstdio>

#include "Platform/morlat/InternalCall.h"
#include "ScriptApi/Collider.h"
#include "ScriptApi/Physics.h"

namespace PhysicsStandIn
{
namespace
{
using VemroEngine::ContactFilter2DNative;
using VemroEngine::RaycastHit;
using VemroEngine::RaycastHit2D;
using VemroEngine::Vector2;
using VemroEngine::Vector3;

std::string Number(float value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%.9g", value);
    return text;
}
std::string V(const Vector3* v)
{
    return "(" + Number(v->x) + "," + Number(v->y) + "," + Number(v->z) + ")";
}
std::string V(const Vector2* v)
{
    return "(" + Number(v->x) + "," + Number(v->y) + ")";
}
std::string Filter(const ContactFilter2DNative* f)
{
    std::string text = "[";
    for (int32_t s : f->switches)
        text += std::to_string(s);
    return text + " mask " + std::to_string(f->layerMask) + " depth " + Number(f->minDepth) + ".." +
           Number(f->maxDepth) + " angle " + Number(f->minNormalAngle) + ".." + Number(f->maxNormalAngle) +
           "]";
}
void Record(std::string line)
{
    Recorded().calls.push_back(std::move(line));
}

System::Array* RaycastAll(Vector3* o, Vector3* d, float distance, int32_t mask, int32_t trigger)
{
    Record("RaycastAll" + V(o) + V(d) + " " + Number(distance) + " " + std::to_string(mask) + " " +
           std::to_string(trigger));
    return nullptr;
}
bool Raycast(Vector3* o, Vector3* d, RaycastHit* hit, float distance, int32_t mask, int32_t trigger)
{
    Record("Raycast" + V(o) + V(d) + " " + Number(distance) + " " + std::to_string(mask) + " " +
           std::to_string(trigger));
    hit->m_Distance = 7.0f;
    return true;
}
bool CapsuleCast(Vector3* p1, Vector3* p2, float radius, Vector3* d, RaycastHit*, float distance,
                 int32_t mask, int32_t trigger)
{
    Record("CapsuleCast" + V(p1) + V(p2) + " r" + Number(radius) + V(d) + " " + Number(distance) + " " +
           std::to_string(mask) + " " + std::to_string(trigger));
    return false;
}
bool RaycastTest(Vector3* o, Vector3* d, float distance, int32_t mask, int32_t trigger)
{
    Record("RaycastTest" + V(o) + V(d) + " " + Number(distance) + " " + std::to_string(mask) + " " +
           std::to_string(trigger));
    return true;
}
bool QueriesHitTriggers()
{
    return Recorded().queriesHitTriggers;
}
void Raycast2D(Vector2* o, Vector2* d, float distance, ContactFilter2DNative* filter, RaycastHit2D* hit)
{
    Record("Raycast2D" + V(o) + V(d) + " " + Number(distance) + " " + Filter(filter));
    hit->m_Fraction = 0.25f;
}
int32_t RaycastNonAlloc2D(Vector2* o, Vector2* d, float distance, ContactFilter2DNative* filter,
                          System::Array*)
{
    Record("RaycastNonAlloc2D" + V(o) + V(d) + " " + Number(distance) + " " + Filter(filter));
    return 2;
}
System::Object* OverlapPoint(Vector2* p, ContactFilter2DNative* filter)
{
    Record("OverlapPoint" + V(p) + " " + Filter(filter));
    return nullptr;
}
System::Object* AttachedRigidbody(System::Object*)
{
    Record("attachedRigidbody");
    return Recorded().attachedRigidbody;
}
System::Object* Transform(System::Object* self)
{
    Record(std::string("transform of ") + self->GetClass()->name);
    return Recorded().transform;
}

const morlat::InternalCallEntry kStandIns[] = {
    morlat::InternalCall("VemroEngine.Physics::INTERNAL_CALL_RaycastAll", &RaycastAll),
    morlat::InternalCall("VemroEngine.Physics::INTERNAL_CALL_Internal_Raycast", &Raycast),
    morlat::InternalCall("VemroEngine.Physics::INTERNAL_CALL_Internal_CapsuleCast", &CapsuleCast),
    morlat::InternalCall("VemroEngine.Physics::INTERNAL_CALL_Internal_RaycastTest", &RaycastTest),
    morlat::InternalCall("VemroEngine.Physics2D::get_queriesHitTriggers", &QueriesHitTriggers),
    morlat::InternalCall("VemroEngine.Physics2D::INTERNAL_CALL_Internal_Raycast", &Raycast2D),
    morlat::InternalCall("VemroEngine.Physics2D::INTERNAL_CALL_Internal_RaycastNonAlloc", &RaycastNonAlloc2D),
    morlat::InternalCall("VemroEngine.Physics2D::INTERNAL_CALL_Internal_OverlapPoint", &OverlapPoint),
    morlat::InternalCall("VemroEngine.Collider::get_attachedRigidbody", &AttachedRigidbody),
    morlat::InternalCall("VemroEngine.Component::get_transform", &Transform),
};
} // namespace

State& Recorded()
{
    static State state;
    return state;
}

void Reset()
{
    Recorded() = State();
}

void RegisterAll()
{
    morlat::RegisterInternalCalls(kStandIns, sizeof(kStandIns) / sizeof(kStandIns[0]));
}

} // namespace PhysicsStandIn
