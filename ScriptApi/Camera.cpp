#include "ScriptApi/Camera.h"

#include "Runtime/core/geometry/Plane.h"
#include "Runtime/core/math/ColorRGBA.h"
#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/core/math/Rect.h"
#include "Runtime/core/math/Vector3.h"
#include "ScriptApi/EventField.h"
#include "ScriptApi/InternalCallFrame.h"
#include "ScriptApi/ValueTypes.h"

namespace VemroEngine
{
namespace
{
using CameraSelf = System::Object*;
template <class R>
using CameraGetter = WrapperSlot<R (*)(CameraSelf)>;
template <class V>
using CameraSetter = WrapperSlot<void (*)(CameraSelf, V)>;
using PointCall = WrapperSlot<void (*)(CameraSelf, const Vector3f*, Vector3f*)>;

CameraGetter<float> gCameraCallFieldOfView("VemroEngine.Camera::get_fieldOfView()");
CameraSetter<float> gCameraCallSetFieldOfView("VemroEngine.Camera::set_fieldOfView(System.Single)");
CameraGetter<float> gCameraCallNear("VemroEngine.Camera::get_nearClipPlane()");
CameraSetter<float> gCameraCallSetNear("VemroEngine.Camera::set_nearClipPlane(System.Single)");
CameraGetter<float> gCameraCallFar("VemroEngine.Camera::get_farClipPlane()");
CameraSetter<float> gCameraCallSetFar("VemroEngine.Camera::set_farClipPlane(System.Single)");
CameraGetter<bool> gCameraCallHdr("VemroEngine.Camera::get_hdr()");
CameraGetter<float> gCameraCallOrthographicSize("VemroEngine.Camera::get_orthographicSize()");
CameraSetter<float> gCameraCallSetOrthographicSize("VemroEngine.Camera::set_orthographicSize(System.Single)");
CameraGetter<bool> gCameraCallOrthographic("VemroEngine.Camera::get_orthographic()");
CameraSetter<bool> gCameraCallSetOrthographic("VemroEngine.Camera::set_orthographic(System.Boolean)");
CameraGetter<int32_t> gCameraCallSortMode("VemroEngine.Camera::get_transparencySortMode()");
CameraSetter<int32_t>
    gCameraCallSetSortMode("VemroEngine.Camera::set_transparencySortMode(VemroEngine.TransparencySortMode)");
CameraGetter<float> gCameraCallDepth("VemroEngine.Camera::get_depth()");
CameraSetter<float> gCameraCallSetDepth("VemroEngine.Camera::set_depth(System.Single)");
CameraGetter<float> gCameraCallAspect("VemroEngine.Camera::get_aspect()");
CameraGetter<int32_t> gCameraCallCullingMask("VemroEngine.Camera::get_cullingMask()");
CameraSetter<int32_t> gCameraCallSetCullingMask("VemroEngine.Camera::set_cullingMask(System.Int32)");
CameraGetter<int32_t> gCameraCallEventMask("VemroEngine.Camera::get_eventMask()");
CameraSetter<int32_t> gCameraCallSetEventMask("VemroEngine.Camera::set_eventMask(System.Int32)");
CameraSetter<const ColorRGBAf*>
    gCameraCallSetBackground("VemroEngine.Camera::INTERNAL_set_backgroundColor(VemroEngine.Color&)");
CameraSetter<Rectf*> gCameraCallRect("VemroEngine.Camera::INTERNAL_get_rect(VemroEngine.Rect&)");
CameraSetter<const Rectf*> gCameraCallSetRect("VemroEngine.Camera::INTERNAL_set_rect(VemroEngine.Rect&)");
CameraSetter<Rectf*> gCameraCallPixelRect("VemroEngine.Camera::INTERNAL_get_pixelRect(VemroEngine.Rect&)");
CameraGetter<System::Object*> gCameraCallTargetTexture("VemroEngine.Camera::get_targetTexture()");
CameraSetter<System::Object*>
    gCameraCallSetTargetTexture("VemroEngine.Camera::set_targetTexture(VemroEngine.RenderTexture)");
CameraSetter<Matrix4x4f*>
    gCameraCallWorldToCamera("VemroEngine.Camera::INTERNAL_get_worldToCameraMatrix(VemroEngine.Matrix4x4&)");
CameraSetter<Matrix4x4f*>
    gCameraCallProjection("VemroEngine.Camera::INTERNAL_get_projectionMatrix(VemroEngine.Matrix4x4&)");
CameraGetter<int32_t> gCameraCallClearFlags("VemroEngine.Camera::get_clearFlags()");
CameraSetter<int32_t>
    gCameraCallSetClearFlags("VemroEngine.Camera::set_clearFlags(VemroEngine.CameraClearFlags)");
CameraGetter<bool> gCameraCallStereoEnabled("VemroEngine.Camera::get_stereoEnabled()");
WrapperSlot<void (*)(CameraSelf, int32_t, Matrix4x4f*)> gCameraCallStereoView(
    "VemroEngine.Camera::INTERNAL_CALL_GetStereoViewMatrix(VemroEngine.Camera,VemroEngine.Camera/"
    "StereoscopicEye,VemroEngine.Matrix4x4&)");
WrapperSlot<void (*)(CameraSelf, int32_t, Matrix4x4f*)> gCameraCallStereoProjection(
    "VemroEngine.Camera::INTERNAL_CALL_GetStereoProjectionMatrix(VemroEngine.Camera,VemroEngine.Camera/"
    "StereoscopicEye,VemroEngine.Matrix4x4&)");
CameraGetter<int32_t> gCameraCallTargetDisplay("VemroEngine.Camera::get_targetDisplay()");
PointCall gCameraCallWorldToScreen("VemroEngine.Camera::INTERNAL_CALL_WorldToScreenPoint(VemroEngine.Camera,"
                                   "VemroEngine.Vector3&,VemroEngine.Vector3&)");
PointCall
    gCameraCallWorldToViewport("VemroEngine.Camera::INTERNAL_CALL_WorldToViewportPoint(VemroEngine.Camera,"
                               "VemroEngine.Vector3&,VemroEngine.Vector3&)");
PointCall
    gCameraCallViewportToWorld("VemroEngine.Camera::INTERNAL_CALL_ViewportToWorldPoint(VemroEngine.Camera,"
                               "VemroEngine.Vector3&,VemroEngine.Vector3&)");
PointCall gCameraCallScreenToWorld("VemroEngine.Camera::INTERNAL_CALL_ScreenToWorldPoint(VemroEngine.Camera,"
                                   "VemroEngine.Vector3&,VemroEngine.Vector3&)");
PointCall
    gCameraCallScreenToViewport("VemroEngine.Camera::INTERNAL_CALL_ScreenToViewportPoint(VemroEngine.Camera,"
                                "VemroEngine.Vector3&,VemroEngine.Vector3&)");
WrapperSlot<void (*)(CameraSelf, const Vector3f*, ::Ray*)>
    gCameraCallScreenPointToRay("VemroEngine.Camera::INTERNAL_CALL_ScreenPointToRay(VemroEngine.Camera,"
                                "VemroEngine.Vector3&,VemroEngine.Ray&)");
WrapperSlot<System::Object* (*)()> gCameraCallMain("VemroEngine.Camera::get_main()");
WrapperSlot<int32_t (*)()> gCameraCallAllCount("VemroEngine.Camera::get_allCamerasCount()");
WrapperSlot<int32_t (*)(System::Array*)>
    gCameraCallGetAll("VemroEngine.Camera::GetAllCameras(VemroEngine.Camera[])");
WrapperSlot<void (*)(CameraSelf, System::Object*, System::String*)>
    gCameraCallRenderWithShader("VemroEngine.Camera::RenderWithShader(VemroEngine.Shader,System.String)");
CameraSetter<System::Object*> gCameraCallCopyFrom("VemroEngine.Camera::CopyFrom(VemroEngine.Camera)");
CameraGetter<int32_t> gCameraCallDepthTextureMode("VemroEngine.Camera::get_depthTextureMode()");
CameraSetter<int32_t>
    gCameraCallSetDepthTextureMode("VemroEngine.Camera::set_depthTextureMode(VemroEngine.DepthTextureMode)");
WrapperSlot<System::Object* (*)(CameraSelf, const ::Ray*, float, int32_t)>
    gCameraCallRaycastTry("VemroEngine.Camera::INTERNAL_CALL_RaycastTry(VemroEngine.Camera,VemroEngine.Ray&,"
                          "System.Single,System.Int32)");
WrapperSlot<System::Object* (*)(CameraSelf, const ::Ray*, float, int32_t)> gCameraCallRaycastTry2D(
    "VemroEngine.Camera::INTERNAL_CALL_RaycastTry2D(VemroEngine.Camera,VemroEngine.Ray&,System.Single,System."
    "Int32)");

Vector3 ConvertPoint(PointCall& slot, Camera* camera, Vector3 position)
{
    const Vector3f copy = SameLayout<Vector3f>(position);
    return SameLayout<Vector3>(CallWithValueResult<Vector3f>(slot, static_cast<CameraSelf>(camera), &copy));
}

Matrix4x4 MatrixOf(CameraSetter<Matrix4x4f*>& slot, Camera* camera)
{
    return SameLayout<Matrix4x4>(CallWithValueResult<Matrix4x4f>(slot, static_cast<CameraSelf>(camera)));
}

void RaiseCameraEvent(morlat::Ref<Camera::CameraCallback>& field, morlat::Ref<Camera> cam)
{
    morlat::Ref<Camera::CameraCallback> handler = LoadEventField(field);
    if (!handler.IsNull())
        handler->Invoke(cam);
}
} // namespace

morlat::Ref<Camera::CameraCallback> Camera::onPreCull;
morlat::Ref<Camera::CameraCallback> Camera::onPreRender;
morlat::Ref<Camera::CameraCallback> Camera::onPostRender;

float Camera::get_fieldOfView()
{
    return gCameraCallFieldOfView.Get()(this);
}
void Camera::set_fieldOfView(float value)
{
    gCameraCallSetFieldOfView.Get()(this, value);
}
float Camera::get_nearClipPlane()
{
    return gCameraCallNear.Get()(this);
}
void Camera::set_nearClipPlane(float value)
{
    gCameraCallSetNear.Get()(this, value);
}
float Camera::get_farClipPlane()
{
    return gCameraCallFar.Get()(this);
}
void Camera::set_farClipPlane(float value)
{
    gCameraCallSetFar.Get()(this, value);
}
bool Camera::get_hdr()
{
    return gCameraCallHdr.Get()(this);
}
float Camera::get_orthographicSize()
{
    return gCameraCallOrthographicSize.Get()(this);
}
void Camera::set_orthographicSize(float value)
{
    gCameraCallSetOrthographicSize.Get()(this, value);
}
bool Camera::get_orthographic()
{
    return gCameraCallOrthographic.Get()(this);
}
void Camera::set_orthographic(bool value)
{
    gCameraCallSetOrthographic.Get()(this, value);
}
TransparencySortMode Camera::get_transparencySortMode()
{
    return TransparencySortMode(gCameraCallSortMode.Get()(this));
}
void Camera::set_transparencySortMode(TransparencySortMode value)
{
    gCameraCallSetSortMode.Get()(this, int32_t(value));
}
float Camera::get_depth()
{
    return gCameraCallDepth.Get()(this);
}
void Camera::set_depth(float value)
{
    gCameraCallSetDepth.Get()(this, value);
}
float Camera::get_aspect()
{
    return gCameraCallAspect.Get()(this);
}
int32_t Camera::get_cullingMask()
{
    return gCameraCallCullingMask.Get()(this);
}
void Camera::set_cullingMask(int32_t value)
{
    gCameraCallSetCullingMask.Get()(this, value);
}
int32_t Camera::get_eventMask()
{
    return gCameraCallEventMask.Get()(this);
}
void Camera::set_eventMask(int32_t value)
{
    gCameraCallSetEventMask.Get()(this, value);
}
void Camera::set_backgroundColor(Color value)
{
    const ColorRGBAf copy = SameLayout<ColorRGBAf>(value);
    gCameraCallSetBackground.Get()(this, &copy);
}
Rect Camera::get_rect()
{
    return SameLayout<Rect>(CallWithValueResult<Rectf>(gCameraCallRect, static_cast<CameraSelf>(this)));
}
void Camera::set_rect(Rect value)
{
    const Rectf copy = SameLayout<Rectf>(value);
    gCameraCallSetRect.Get()(this, &copy);
}
Rect Camera::get_pixelRect()
{
    return SameLayout<Rect>(CallWithValueResult<Rectf>(gCameraCallPixelRect, static_cast<CameraSelf>(this)));
}
morlat::Ref<RenderTexture> Camera::get_targetTexture()
{
    return morlat::Ref<RenderTexture>(static_cast<RenderTexture*>(gCameraCallTargetTexture.Get()(this)));
}
void Camera::set_targetTexture(morlat::Ref<RenderTexture> value)
{
    gCameraCallSetTargetTexture.Get()(this, value.Get());
}
Matrix4x4 Camera::get_worldToCameraMatrix()
{
    return MatrixOf(gCameraCallWorldToCamera, this);
}
Matrix4x4 Camera::get_projectionMatrix()
{
    return MatrixOf(gCameraCallProjection, this);
}
CameraClearFlags Camera::get_clearFlags()
{
    return CameraClearFlags(gCameraCallClearFlags.Get()(this));
}
void Camera::set_clearFlags(CameraClearFlags value)
{
    gCameraCallSetClearFlags.Get()(this, int32_t(value));
}
bool Camera::get_stereoEnabled()
{
    return gCameraCallStereoEnabled.Get()(this);
}
Matrix4x4 Camera::GetStereoViewMatrix(StereoscopicEye eye)
{
    return SameLayout<Matrix4x4>(
        CallWithValueResult<Matrix4x4f>(gCameraCallStereoView, static_cast<CameraSelf>(this), int32_t(eye)));
}
Matrix4x4 Camera::GetStereoProjectionMatrix(StereoscopicEye eye)
{
    return SameLayout<Matrix4x4>(CallWithValueResult<Matrix4x4f>(
        gCameraCallStereoProjection, static_cast<CameraSelf>(this), int32_t(eye)));
}
int32_t Camera::get_targetDisplay()
{
    return gCameraCallTargetDisplay.Get()(this);
}
Vector3 Camera::WorldToScreenPoint(Vector3 position)
{
    return ConvertPoint(gCameraCallWorldToScreen, this, position);
}
Vector3 Camera::WorldToViewportPoint(Vector3 position)
{
    return ConvertPoint(gCameraCallWorldToViewport, this, position);
}
Vector3 Camera::ViewportToWorldPoint(Vector3 position)
{
    return ConvertPoint(gCameraCallViewportToWorld, this, position);
}
Vector3 Camera::ScreenToWorldPoint(Vector3 position)
{
    return ConvertPoint(gCameraCallScreenToWorld, this, position);
}
Vector3 Camera::ScreenToViewportPoint(Vector3 position)
{
    return ConvertPoint(gCameraCallScreenToViewport, this, position);
}
Ray Camera::ScreenPointToRay(Vector3 position)
{
    const Vector3f copy = SameLayout<Vector3f>(position);
    ::Ray ray(Vector3f(0.f, 0.f, 0.f), Vector3f(0.f, 0.f, 0.f));
    gCameraCallScreenPointToRay.Get()(this, &copy, &ray);
    return SameLayout<Ray>(ray);
}
morlat::Ref<Camera> Camera::get_main()
{
    return morlat::Ref<Camera>(static_cast<Camera*>(gCameraCallMain.Get()()));
}
int32_t Camera::get_allCamerasCount()
{
    return gCameraCallAllCount.Get()();
}
int32_t Camera::GetAllCameras(morlat::Ref<morlat::Array<morlat::Ref<Camera>>> cameras)
{
    return gCameraCallGetAll.Get()(cameras.Get());
}
void Camera::RenderWithShader(morlat::Ref<Shader> shader, morlat::Ref<System::String> replacementTag)
{
    gCameraCallRenderWithShader.Get()(this, shader.Get(), replacementTag.Get());
}
void Camera::CopyFrom(morlat::Ref<Camera> other)
{
    gCameraCallCopyFrom.Get()(this, other.Get());
}
DepthTextureMode Camera::get_depthTextureMode()
{
    return DepthTextureMode(gCameraCallDepthTextureMode.Get()(this));
}
void Camera::set_depthTextureMode(DepthTextureMode value)
{
    gCameraCallSetDepthTextureMode.Get()(this, int32_t(value));
}
morlat::Ref<GameObject> Camera::RaycastTry(Ray ray, float distance, int32_t layerMask)
{
    const ::Ray copy = SameLayout<::Ray>(ray);
    return morlat::Ref<GameObject>(
        static_cast<GameObject*>(gCameraCallRaycastTry.Get()(this, &copy, distance, layerMask)));
}
morlat::Ref<GameObject> Camera::RaycastTry2D(Ray ray, float distance, int32_t layerMask)
{
    const ::Ray copy = SameLayout<::Ray>(ray);
    return morlat::Ref<GameObject>(
        static_cast<GameObject*>(gCameraCallRaycastTry2D.Get()(this, &copy, distance, layerMask)));
}
void Camera::FireOnPreCull(morlat::Ref<Camera> cam)
{
    RaiseCameraEvent(onPreCull, cam);
}
void Camera::FireOnPreRender(morlat::Ref<Camera> cam)
{
    RaiseCameraEvent(onPreRender, cam);
}
void Camera::FireOnPostRender(morlat::Ref<Camera> cam)
{
    RaiseCameraEvent(onPostRender, cam);
}

} // namespace VemroEngine

MORLAT_DESCRIBE(VemroEngine::Camera, r)
{
    r.staticField("onPreCull", &Camera::onPreCull);
    r.staticField("onPreRender", &Camera::onPreRender);
    r.staticField("onPostRender", &Camera::onPostRender);
    r.property("fieldOfView", &Camera::get_fieldOfView, &Camera::set_fieldOfView);
    r.property("nearClipPlane", &Camera::get_nearClipPlane, &Camera::set_nearClipPlane);
    r.property("farClipPlane", &Camera::get_farClipPlane, &Camera::set_farClipPlane);
    r.property("hdr", &Camera::get_hdr);
    r.property("orthographicSize", &Camera::get_orthographicSize, &Camera::set_orthographicSize);
    r.property("orthographic", &Camera::get_orthographic, &Camera::set_orthographic);
    r.property("transparencySortMode", &Camera::get_transparencySortMode, &Camera::set_transparencySortMode);
    r.property("depth", &Camera::get_depth, &Camera::set_depth);
    r.property("aspect", &Camera::get_aspect);
    r.property("cullingMask", &Camera::get_cullingMask, &Camera::set_cullingMask);
    r.property("eventMask", &Camera::get_eventMask, &Camera::set_eventMask);
    r.method("set_backgroundColor", &Camera::set_backgroundColor);
    r.property("rect", &Camera::get_rect, &Camera::set_rect);
    r.property("pixelRect", &Camera::get_pixelRect);
    r.property("targetTexture", &Camera::get_targetTexture, &Camera::set_targetTexture);
    r.property("worldToCameraMatrix", &Camera::get_worldToCameraMatrix);
    r.property("projectionMatrix", &Camera::get_projectionMatrix);
    r.property("clearFlags", &Camera::get_clearFlags, &Camera::set_clearFlags);
    r.property("stereoEnabled", &Camera::get_stereoEnabled);
    r.method("GetStereoViewMatrix", &Camera::GetStereoViewMatrix);
    r.method("GetStereoProjectionMatrix", &Camera::GetStereoProjectionMatrix);
    r.property("targetDisplay", &Camera::get_targetDisplay);
    r.method("WorldToScreenPoint", &Camera::WorldToScreenPoint);
    r.method("WorldToViewportPoint", &Camera::WorldToViewportPoint);
    r.method("ViewportToWorldPoint", &Camera::ViewportToWorldPoint);
    r.method("ScreenToWorldPoint", &Camera::ScreenToWorldPoint);
    r.method("ScreenToViewportPoint", &Camera::ScreenToViewportPoint);
    r.method("ScreenPointToRay", &Camera::ScreenPointToRay);
    r.property("main", &Camera::get_main);
    r.property("allCamerasCount", &Camera::get_allCamerasCount);
    r.method("GetAllCameras", &Camera::GetAllCameras);
    r.method("RenderWithShader", &Camera::RenderWithShader);
    r.method("CopyFrom", &Camera::CopyFrom);
    r.property("depthTextureMode", &Camera::get_depthTextureMode, &Camera::set_depthTextureMode);
    r.method("RaycastTry", &Camera::RaycastTry);
    r.method("RaycastTry2D", &Camera::RaycastTry2D);
    r.method("FireOnPreCull", &Camera::FireOnPreCull);
    r.method("FireOnPreRender", &Camera::FireOnPreRender);
    r.method("FireOnPostRender", &Camera::FireOnPostRender);
}
