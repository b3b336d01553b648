#include "Runtime/objects/ModuleInterfaces.h"

#include <cmath>

#include "Runtime/objects/EngineClassTable.h"
#include "Runtime/objects/GameObject.h"

namespace
{
enum : int32_t
{
    kColliderClassID = 56,
};
}

// Collider has no code yet; its type storage is the class table's.
MessageIdentifier kAnimatorMove("OnAnimatorMove", 13);
MessageIdentifier kAnimatorMoveBuiltin("OnAnimatorMoveBuiltin", 0, &NonObjectType::RootMotionData);
MessageIdentifier kAnimatorIK("OnAnimatorIK", 13, &NonObjectType::Int);
MessageIdentifier kParticleCollision("OnParticleCollision", 1, GameObject::GetTypeStatic());
MessageIdentifier kParticleTrigger("OnParticleTrigger", 1);
MessageIdentifier kTriggerEnter("OnTriggerEnter", 1, GetEngineClassTypeStorage(kColliderClassID));
MessageIdentifier kTriggerExit("OnTriggerExit", 1, GetEngineClassTypeStorage(kColliderClassID));
MessageIdentifier kTriggerStay("OnTriggerStay", 9, GetEngineClassTypeStorage(kColliderClassID));
MessageIdentifier kCollisionEnter("OnCollisionEnter", 9, &NonObjectType::Collision);
MessageIdentifier kCollisionExit("OnCollisionExit", 9, &NonObjectType::Collision);
MessageIdentifier kCollisionStay("OnCollisionStay", 9, &NonObjectType::Collision);
MessageIdentifier kJointBreak("OnJointBreak", 1, &NonObjectType::Float);
MessageIdentifier kDidVelocityChange("OnDidVelocityChange", 12, &NonObjectType::Vector3f);

#define DEFINE_MODULE_INTERFACE(Interface, Getter, Setter)                                                   \
    namespace                                                                                                \
    {                                                                                                        \
    Interface* g_##Interface = nullptr;                                                                      \
    }                                                                                                        \
    Interface* Getter() noexcept                                                                             \
    {                                                                                                        \
        return g_##Interface;                                                                                \
    }                                                                                                        \
    void Setter(Interface* module) noexcept                                                                  \
    {                                                                                                        \
        g_##Interface = module;                                                                              \
    }

DEFINE_MODULE_INTERFACE(IAnimation, GetIAnimation, SetIAnimation)
DEFINE_MODULE_INTERFACE(IAnimationStateNetworkProvider, GetIAnimationStateNetworkProvider,
                        SetIAnimationStateNetworkProvider)
DEFINE_MODULE_INTERFACE(IAudio, GetIAudio, SetIAudio)
DEFINE_MODULE_INTERFACE(ICloth, GetICloth, SetICloth)
DEFINE_MODULE_INTERFACE(IEnlighten, GetIEnlighten, SetIEnlighten)
DEFINE_MODULE_INTERFACE(IIMGUI, GetIIMGUI, SetIIMGUI)
DEFINE_MODULE_INTERFACE(IParticleSystem, GetIParticleSystem, SetIParticleSystem)
DEFINE_MODULE_INTERFACE(IPhysics, GetIPhysics, SetIPhysics)
DEFINE_MODULE_INTERFACE(IPhysics2D, GetIPhysics2D, SetIPhysics2D)
DEFINE_MODULE_INTERFACE(IRaycast, GetIRaycast, SetIRaycast)
DEFINE_MODULE_INTERFACE(ITerrainManager, GetITerrainManager, SetITerrainManager)
DEFINE_MODULE_INTERFACE(ITerrainPhysics, GetITerrainPhysics, SetITerrainPhysics)
DEFINE_MODULE_INTERFACE(IUmbra, GetIUmbra, SetIUmbra)
DEFINE_MODULE_INTERFACE(IVRDevice, GetIVRDevice, SetIVRDevice)
DEFINE_MODULE_INTERFACE(IVehicles, GetIVehicles, SetIVehicles)
DEFINE_MODULE_INTERFACE(IVideo, GetIVideo, SetIVideo)
namespace TextRendering
{
DEFINE_MODULE_INTERFACE(ITextRendering, GetITextRendering, SetITextRendering)
}

bool TestBoxesOverlapAny(const QueryBoxes4& query, const float* boxes, size_t boxCount) noexcept
{
    for (size_t i = 0; i < boxCount; ++i)
    {
        const float* box = boxes + i * 6;
        for (int lane = 0; lane < 4; ++lane)
        {
            if (std::fabs(box[0] - query.centerX[lane]) <= box[3] + query.extentX[lane] &&
                std::fabs(box[1] - query.centerY[lane]) <= box[4] + query.extentY[lane] &&
                std::fabs(box[2] - query.centerZ[lane]) <= box[5] + query.extentZ[lane])
                return true;
        }
    }
    return false;
}
