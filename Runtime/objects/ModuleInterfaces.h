#pragma once
// The slots through which optional engine modules offer their services. A module fills its slot
// when it initialises and clears it when it shuts down; callers treat null as the module's absence.
// Slots are written on the main thread during start-up and shut-down only; reads take no lock.
// Each interface gains the operations its callers use as the modules that implement them arrive.
#include <cstddef>

#define DECLARE_MODULE_INTERFACE(Interface, Getter, Setter)                                                  \
    class Interface                                                                                          \
    {                                                                                                        \
    public:                                                                                                  \
        virtual ~Interface() {}                                                                              \
    };                                                                                                       \
    Interface* Getter() noexcept;                                                                            \
    void Setter(Interface* module) noexcept;

DECLARE_MODULE_INTERFACE(IAnimation, GetIAnimation, SetIAnimation)
DECLARE_MODULE_INTERFACE(IAnimationStateNetworkProvider, GetIAnimationStateNetworkProvider,
                         SetIAnimationStateNetworkProvider)
DECLARE_MODULE_INTERFACE(IAudio, GetIAudio, SetIAudio)
DECLARE_MODULE_INTERFACE(ICloth, GetICloth, SetICloth)
DECLARE_MODULE_INTERFACE(IEnlighten, GetIEnlighten, SetIEnlighten)
DECLARE_MODULE_INTERFACE(IIMGUI, GetIIMGUI, SetIIMGUI)
DECLARE_MODULE_INTERFACE(IParticleSystem, GetIParticleSystem, SetIParticleSystem)
DECLARE_MODULE_INTERFACE(IPhysics, GetIPhysics, SetIPhysics)
DECLARE_MODULE_INTERFACE(IPhysics2D, GetIPhysics2D, SetIPhysics2D)
DECLARE_MODULE_INTERFACE(IRaycast, GetIRaycast, SetIRaycast)
DECLARE_MODULE_INTERFACE(ITerrainManager, GetITerrainManager, SetITerrainManager)
DECLARE_MODULE_INTERFACE(ITerrainPhysics, GetITerrainPhysics, SetITerrainPhysics)
DECLARE_MODULE_INTERFACE(IUmbra, GetIUmbra, SetIUmbra)
DECLARE_MODULE_INTERFACE(IVRDevice, GetIVRDevice, SetIVRDevice)
DECLARE_MODULE_INTERFACE(IVehicles, GetIVehicles, SetIVehicles)
DECLARE_MODULE_INTERFACE(IVideo, GetIVideo, SetIVideo)
namespace TextRendering
{
DECLARE_MODULE_INTERFACE(ITextRendering, GetITextRendering, SetITextRendering)
}
using TextRendering::GetITextRendering;
using TextRendering::SetITextRendering;

#undef DECLARE_MODULE_INTERFACE

// Four query boxes in column form, one lane per box.
struct QueryBoxes4
{
    float centerX[4];
    float centerY[4];
    float centerZ[4];
    float extentX[4]; // half-extents
    float extentY[4];
    float extentZ[4];
};

// Whether any box of the list (six floats each: centre x, y, z, half-extent x, y, z) overlaps any
// of the four query boxes; touching counts. Stops at the first overlapping box.
bool TestBoxesOverlapAny(const QueryBoxes4& query, const float* boxes, size_t boxCount) noexcept;
