#include "Runtime/objects/ModuleInterfaces.h"

#include <cmath>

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
