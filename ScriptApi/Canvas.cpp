#include "ScriptApi/Canvas.h"

#include "ScriptApi/AtomicEvent.h"
#include "ScriptApi/Camera.h"
#include "ScriptApi/InternalCallFrame.h"
#include "ScriptApi/Material.h"

namespace VemroEngine
{
namespace
{
using CanvasSelf = System::Object*;
template <class R>
using CanvasGetter = WrapperSlot<R (*)(CanvasSelf)>;
template <class V>
using CanvasSetter = WrapperSlot<void (*)(CanvasSelf, V)>;

CanvasGetter<int32_t> gCanvasCallRenderMode("VemroEngine.Canvas::get_renderMode()");
CanvasGetter<bool> gCanvasCallIsRootCanvas("VemroEngine.Canvas::get_isRootCanvas()");
CanvasGetter<System::Object*> gCanvasCallWorldCamera("VemroEngine.Canvas::get_worldCamera()");
CanvasGetter<float> gCanvasCallScaleFactor("VemroEngine.Canvas::get_scaleFactor()");
CanvasSetter<float> gCanvasCallSetScaleFactor("VemroEngine.Canvas::set_scaleFactor(System.Single)");
CanvasGetter<float> gCanvasCallReferencePixels("VemroEngine.Canvas::get_referencePixelsPerUnit()");
CanvasSetter<float>
    gCanvasCallSetReferencePixels("VemroEngine.Canvas::set_referencePixelsPerUnit(System.Single)");
CanvasGetter<bool> gCanvasCallPixelPerfect("VemroEngine.Canvas::get_pixelPerfect()");
CanvasGetter<int32_t> gCanvasCallRenderOrder("VemroEngine.Canvas::get_renderOrder()");
CanvasGetter<bool> gCanvasCallOverrideSorting("VemroEngine.Canvas::get_overrideSorting()");
CanvasSetter<bool> gCanvasCallSetOverrideSorting("VemroEngine.Canvas::set_overrideSorting(System.Boolean)");
CanvasGetter<int32_t> gCanvasCallSortingOrder("VemroEngine.Canvas::get_sortingOrder()");
CanvasSetter<int32_t> gCanvasCallSetSortingOrder("VemroEngine.Canvas::set_sortingOrder(System.Int32)");
CanvasGetter<int32_t> gCanvasCallTargetDisplay("VemroEngine.Canvas::get_targetDisplay()");
CanvasGetter<int32_t> gCanvasCallSortingLayerID("VemroEngine.Canvas::get_sortingLayerID()");
CanvasSetter<int32_t> gCanvasCallSetSortingLayerID("VemroEngine.Canvas::set_sortingLayerID(System.Int32)");
CanvasGetter<System::Object*> gCanvasCallRootCanvas("VemroEngine.Canvas::get_rootCanvas()");
WrapperSlot<System::Object* (*)()>
    gCanvasCallDefaultMaterial("VemroEngine.Canvas::GetDefaultCanvasMaterial()");
WrapperSlot<System::Object* (*)()>
    gCanvasCallETC1Material("VemroEngine.Canvas::GetETC1SupportedCanvasMaterial()");

template <class T>
morlat::Ref<T> CanvasResult(System::Object* twin)
{
    return morlat::Ref<T>(static_cast<T*>(twin));
}
} // namespace

morlat::Ref<Canvas::WillRenderCanvases> Canvas::willRenderCanvases;

RenderMode Canvas::get_renderMode()
{
    return RenderMode(gCanvasCallRenderMode.Get()(this));
}
bool Canvas::get_isRootCanvas()
{
    return gCanvasCallIsRootCanvas.Get()(this);
}
morlat::Ref<Camera> Canvas::get_worldCamera()
{
    return CanvasResult<Camera>(gCanvasCallWorldCamera.Get()(this));
}
float Canvas::get_scaleFactor()
{
    return gCanvasCallScaleFactor.Get()(this);
}
void Canvas::set_scaleFactor(float value)
{
    gCanvasCallSetScaleFactor.Get()(this, value);
}
float Canvas::get_referencePixelsPerUnit()
{
    return gCanvasCallReferencePixels.Get()(this);
}
void Canvas::set_referencePixelsPerUnit(float value)
{
    gCanvasCallSetReferencePixels.Get()(this, value);
}
bool Canvas::get_pixelPerfect()
{
    return gCanvasCallPixelPerfect.Get()(this);
}
int32_t Canvas::get_renderOrder()
{
    return gCanvasCallRenderOrder.Get()(this);
}
bool Canvas::get_overrideSorting()
{
    return gCanvasCallOverrideSorting.Get()(this);
}
void Canvas::set_overrideSorting(bool value)
{
    gCanvasCallSetOverrideSorting.Get()(this, value);
}
int32_t Canvas::get_sortingOrder()
{
    return gCanvasCallSortingOrder.Get()(this);
}
void Canvas::set_sortingOrder(int32_t value)
{
    gCanvasCallSetSortingOrder.Get()(this, value);
}
int32_t Canvas::get_targetDisplay()
{
    return gCanvasCallTargetDisplay.Get()(this);
}
int32_t Canvas::get_sortingLayerID()
{
    return gCanvasCallSortingLayerID.Get()(this);
}
void Canvas::set_sortingLayerID(int32_t value)
{
    gCanvasCallSetSortingLayerID.Get()(this, value);
}
morlat::Ref<Canvas> Canvas::get_rootCanvas()
{
    return CanvasResult<Canvas>(gCanvasCallRootCanvas.Get()(this));
}
morlat::Ref<Material> Canvas::GetDefaultCanvasMaterial()
{
    return CanvasResult<Material>(gCanvasCallDefaultMaterial.Get()());
}
morlat::Ref<Material> Canvas::GetETC1SupportedCanvasMaterial()
{
    return CanvasResult<Material>(gCanvasCallETC1Material.Get()());
}
void Canvas::add_willRenderCanvases(morlat::Ref<WillRenderCanvases> value)
{
    AtomicEventAdd(willRenderCanvases, value);
}
void Canvas::remove_willRenderCanvases(morlat::Ref<WillRenderCanvases> value)
{
    AtomicEventRemove(willRenderCanvases, value);
}
void Canvas::SendWillRenderCanvases()
{
    morlat::Ref<WillRenderCanvases> listeners = ReadEventField(willRenderCanvases);
    if (!listeners.IsNull())
        listeners->Invoke();
}

} // namespace VemroEngine

MORLAT_DESCRIBE(VemroEngine::Canvas, r)
{
    r.staticField("willRenderCanvases", &Canvas::willRenderCanvases);
    r.property("renderMode", &Canvas::get_renderMode);
    r.property("isRootCanvas", &Canvas::get_isRootCanvas);
    r.property("worldCamera", &Canvas::get_worldCamera);
    r.property("scaleFactor", &Canvas::get_scaleFactor, &Canvas::set_scaleFactor);
    r.property("referencePixelsPerUnit", &Canvas::get_referencePixelsPerUnit,
               &Canvas::set_referencePixelsPerUnit);
    r.property("pixelPerfect", &Canvas::get_pixelPerfect);
    r.property("renderOrder", &Canvas::get_renderOrder);
    r.property("overrideSorting", &Canvas::get_overrideSorting, &Canvas::set_overrideSorting);
    r.property("sortingOrder", &Canvas::get_sortingOrder, &Canvas::set_sortingOrder);
    r.property("targetDisplay", &Canvas::get_targetDisplay);
    r.property("sortingLayerID", &Canvas::get_sortingLayerID, &Canvas::set_sortingLayerID);
    r.property("rootCanvas", &Canvas::get_rootCanvas);
    r.method("GetDefaultCanvasMaterial", &Canvas::GetDefaultCanvasMaterial);
    r.method("GetETC1SupportedCanvasMaterial", &Canvas::GetETC1SupportedCanvasMaterial);
    r.method("add_willRenderCanvases", &Canvas::add_willRenderCanvases);
    r.method("remove_willRenderCanvases", &Canvas::remove_willRenderCanvases);
    r.method("SendWillRenderCanvases", &Canvas::SendWillRenderCanvases);
    r.method("ForceUpdateCanvases", &Canvas::ForceUpdateCanvases);
}
