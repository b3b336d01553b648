#pragma once
// The canvas component as scripts see it. Its properties are internal calls; the managed side
// owns the static event native canvas rendering raises once before it renders canvases, which
// UI code uses to rebuild layouts and meshes. Listeners may be added from any thread; the rest is
// main thread.
#include <cstdint>

#include "Platform/morlat/Delegate.h"
#include "Platform/morlat/Metadata.h"
#include "ScriptApi/Object.h"

namespace VemroEngine
{

class Camera;
class Material;

enum class RenderMode : int32_t
{
    ScreenSpaceOverlay = 0,
    ScreenSpaceCamera = 1,
    WorldSpace = 2,
};

class Canvas final : public Behaviour
{
    MORLAT_CLASS(Canvas, Behaviour, "VemroEngine.dll", "VemroEngine", "Canvas")
    MORLAT_MEMBERS(Canvas);
    Canvas() = default;

    class WillRenderCanvases;

    RenderMode get_renderMode();
    bool get_isRootCanvas();
    morlat::Ref<Camera> get_worldCamera();
    float get_scaleFactor();
    void set_scaleFactor(float value);
    float get_referencePixelsPerUnit();
    void set_referencePixelsPerUnit(float value);
    bool get_pixelPerfect();
    int32_t get_renderOrder();
    bool get_overrideSorting();
    void set_overrideSorting(bool value);
    int32_t get_sortingOrder();
    void set_sortingOrder(int32_t value);
    int32_t get_targetDisplay();
    int32_t get_sortingLayerID();
    void set_sortingLayerID(int32_t value);
    morlat::Ref<Canvas> get_rootCanvas();
    static morlat::Ref<Material> GetDefaultCanvasMaterial();
    static morlat::Ref<Material> GetETC1SupportedCanvasMaterial();

    static void add_willRenderCanvases(morlat::Ref<WillRenderCanvases> value);
    static void remove_willRenderCanvases(morlat::Ref<WillRenderCanvases> value);
    // Native canvas rendering calls this once before canvases are rendered.
    static void SendWillRenderCanvases();
    static void ForceUpdateCanvases() { SendWillRenderCanvases(); }

    static morlat::Ref<WillRenderCanvases> willRenderCanvases;
};

// No arguments, no result.
class Canvas::WillRenderCanvases final : public System::MulticastDelegate
{
    MORLAT_NESTED_CLASS(WillRenderCanvases, System::MulticastDelegate, Canvas, "WillRenderCanvases")
    WillRenderCanvases() = default;
    void Invoke() { morlat::Invoke(morlat::Ref<System::Delegate>(this)); }
};

} // namespace VemroEngine

MORLAT_ENUM(VemroEngine::RenderMode, "VemroEngine.dll", "VemroEngine", "RenderMode");
