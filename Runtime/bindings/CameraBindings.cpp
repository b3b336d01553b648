#include "Runtime/bindings/ScriptingBindingsRegistration.h"

#include <iterator>

#include "Platform/morlat/InternalCall.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingNativeTypeTables.h"
#include "Runtime/Mono/ScriptingStringConversion.h"
#include "Runtime/Mono/ScriptingTwins.h"
#include "Runtime/bindings/BindingsHelpers.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/core/geometry/Plane.h"
#include "Runtime/core/math/ColorRGBA.h"
#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/core/math/Rect.h"
#include "Runtime/core/math/Vector3.h"
#include "Runtime/lighting/RenderManager.h"
#include "Runtime/player/ComponentRules.h"
#include "Runtime/shaders/Shader.h"

namespace
{
Camera& Self(MorlatObject* self)
{
    return *ObjectBindingsTwinToNative<Camera>(self);
}

MorlatObject* CameraTwin(Camera* camera)
{
    return camera != nullptr ? GetOrCreateManagedWrapper(GetScriptingNativeTypeTables(), camera) : nullptr;
}

float Camera_get_fieldOfView(MorlatObject* self)
{
    return Self(self).GetFov();
}
void Camera_set_fieldOfView(MorlatObject* self, float value)
{
    Self(self).SetFov(value);
}
float Camera_get_nearClipPlane(MorlatObject* self)
{
    return Self(self).GetNear();
}
void Camera_set_nearClipPlane(MorlatObject* self, float value)
{
    Self(self).SetNear(value);
}
float Camera_get_farClipPlane(MorlatObject* self)
{
    return Self(self).GetFar();
}
void Camera_set_farClipPlane(MorlatObject* self, float value)
{
    Self(self).SetFar(value);
}
bool Camera_get_hdr(MorlatObject* self)
{
    return Self(self).GetHDR();
}
float Camera_get_orthographicSize(MorlatObject* self)
{
    return Self(self).GetOrthographicSize();
}
void Camera_set_orthographicSize(MorlatObject* self, float value)
{
    Self(self).SetOrthographicSize(value);
}
bool Camera_get_orthographic(MorlatObject* self)
{
    return Self(self).GetOrthographic();
}
void Camera_set_orthographic(MorlatObject* self, bool value)
{
    Self(self).SetOrthographic(value);
}
int32_t Camera_get_transparencySortMode(MorlatObject* self)
{
    return Self(self).GetTransparencySortMode();
}
void Camera_set_transparencySortMode(MorlatObject* self, int32_t value)
{
    Self(self).SetTransparencySortMode(value);
}
float Camera_get_depth(MorlatObject* self)
{
    return Self(self).GetDepth();
}
void Camera_set_depth(MorlatObject* self, float value)
{
    Self(self).SetDepth(value);
}
float Camera_get_aspect(MorlatObject* self)
{
    return Self(self).GetAspect();
}
int32_t Camera_get_cullingMask(MorlatObject* self)
{
    return int32_t(Self(self).GetCullingMask());
}
void Camera_set_cullingMask(MorlatObject* self, int32_t value)
{
    Self(self).SetCullingMask(uint32_t(value));
}
int32_t Camera_get_eventMask(MorlatObject* self)
{
    return int32_t(Self(self).GetEventMask());
}
void Camera_set_eventMask(MorlatObject* self, int32_t value)
{
    Self(self).SetEventMask(uint32_t(value));
}
void Camera_INTERNAL_set_backgroundColor(MorlatObject* self, const ColorRGBAf* value)
{
    Self(self).SetBackgroundColor(*value);
}
void Camera_INTERNAL_get_rect(MorlatObject* self, Rectf* result)
{
    *result = Self(self).GetNormalizedViewportRect();
}
void Camera_INTERNAL_set_rect(MorlatObject* self, const Rectf* value)
{
    Self(self).SetNormalizedViewportRect(*value);
}
void Camera_INTERNAL_get_pixelRect(MorlatObject* self, Rectf* result)
{
    *result = Self(self).GetScreenViewportRect(false);
}
void Camera_INTERNAL_get_worldToCameraMatrix(MorlatObject* self, Matrix4x4f* result)
{
    *result = Self(self).GetWorldToCameraMatrix();
}
void Camera_INTERNAL_get_projectionMatrix(MorlatObject* self, Matrix4x4f* result)
{
    *result = Self(self).GetProjectionMatrix();
}
int32_t Camera_get_clearFlags(MorlatObject* self)
{
    return int32_t(Self(self).GetClearFlags());
}
void Camera_set_clearFlags(MorlatObject* self, int32_t value)
{
    Self(self).SetClearFlags(uint32_t(value));
}
bool Camera_get_stereoEnabled(MorlatObject* self)
{
    return Self(self).GetStereoEnabled();
}
void Camera_INTERNAL_CALL_GetStereoViewMatrix(MorlatObject* self, int32_t eye, Matrix4x4f* result)
{
    *result = Self(self).GetStereoViewMatrix(eye);
}
void Camera_INTERNAL_CALL_GetStereoProjectionMatrix(MorlatObject* self, int32_t eye, Matrix4x4f* result)
{
    *result = Self(self).GetStereoProjectionMatrix(eye);
}
int32_t Camera_get_targetDisplay(MorlatObject* self)
{
    return Self(self).GetTargetDisplay();
}
int32_t Camera_get_depthTextureMode(MorlatObject* self)
{
    return int32_t(Self(self).GetDepthTextureMode());
}
void Camera_set_depthTextureMode(MorlatObject* self, int32_t value)
{
    Self(self).SetDepthTextureMode(uint32_t(value));
}
void Camera_CopyFrom(MorlatObject* self, MorlatObject* other)
{
    Self(self).CopyFrom(static_cast<Camera*>(ScriptingObjectGetCachedPtr(other)));
}
// Scripts render with a replacement shader, or plainly with none.
void Camera_RenderWithShader(MorlatObject* self, MorlatObject* shader, System::String* replacementTag)
{
    Shader* native = shader != nullptr ? static_cast<Shader*>(ScriptingObjectGetCachedPtr(shader)) : nullptr;
    Self(self).RenderWithShader(0, native, ScriptingStringToCoreString(replacementTag));
}
void Camera_INTERNAL_CALL_WorldToScreenPoint(MorlatObject* self, const Vector3f* position, Vector3f* result)
{
    *result = Self(self).WorldToScreenPoint(*position);
}
void Camera_INTERNAL_CALL_WorldToViewportPoint(MorlatObject* self, const Vector3f* position, Vector3f* result)
{
    *result = Self(self).WorldToViewportPoint(*position);
}
void Camera_INTERNAL_CALL_ViewportToWorldPoint(MorlatObject* self, const Vector3f* position, Vector3f* result)
{
    *result = Self(self).ViewportToWorldPoint(*position);
}
void Camera_INTERNAL_CALL_ScreenToWorldPoint(MorlatObject* self, const Vector3f* position, Vector3f* result)
{
    *result = Self(self).ScreenToWorldPoint(*position);
}
void Camera_INTERNAL_CALL_ScreenToViewportPoint(MorlatObject* self, const Vector3f* position,
                                                Vector3f* result)
{
    *result = Self(self).ScreenToViewportPoint(*position);
}
void Camera_INTERNAL_CALL_ViewportToScreenPoint(MorlatObject* self, const Vector3f* position,
                                                Vector3f* result)
{
    *result = Self(self).ViewportToScreenPoint(*position);
}
void Camera_INTERNAL_CALL_ScreenPointToRay(MorlatObject* self, const Vector3f* position, Ray* result)
{
    Self(self).ScreenPointToRay(position->x, position->y, result->origin, result->direction);
}
MorlatObject* Camera_get_main()
{
    return CameraTwin(static_cast<Camera*>(FindMainCamera()));
}
int32_t Camera_get_allCamerasCount()
{
    const RenderManager* manager = GetRenderManagerPtr();
    return manager != nullptr ? manager->GetCameraCount() : 0;
}
int32_t Camera_GetAllCameras(MorlatArray* cameras)
{
    const RenderManager* manager = GetRenderManagerPtr();
    dynamic_array<MorlatObject*> twins(kMemTempAlloc);
    dynamic_array<Camera*> listed(kMemTempAlloc);
    if (manager != nullptr)
        manager->GetAllCameras(listed);
    for (Camera* camera : listed)
        twins.push_back(CameraTwin(camera));
    return FillScriptingArrayWithPointers(cameras, twins.data(), uint32_t(twins.size()),
                                          "Passed in array to fill with cameras is to small");
}

#define VEMRO_CAMERA_CALL(name) morlat::InternalCall("VemroEngine.Camera::" #name, &Camera_##name)
const morlat::InternalCallEntry kCameraInternalCalls[] = {
    VEMRO_CAMERA_CALL(get_fieldOfView),
    VEMRO_CAMERA_CALL(set_fieldOfView),
    VEMRO_CAMERA_CALL(get_nearClipPlane),
    VEMRO_CAMERA_CALL(set_nearClipPlane),
    VEMRO_CAMERA_CALL(get_farClipPlane),
    VEMRO_CAMERA_CALL(set_farClipPlane),
    VEMRO_CAMERA_CALL(get_hdr),
    VEMRO_CAMERA_CALL(get_orthographicSize),
    VEMRO_CAMERA_CALL(set_orthographicSize),
    VEMRO_CAMERA_CALL(get_orthographic),
    VEMRO_CAMERA_CALL(set_orthographic),
    VEMRO_CAMERA_CALL(get_transparencySortMode),
    VEMRO_CAMERA_CALL(set_transparencySortMode),
    VEMRO_CAMERA_CALL(get_depth),
    VEMRO_CAMERA_CALL(set_depth),
    VEMRO_CAMERA_CALL(get_aspect),
    VEMRO_CAMERA_CALL(get_cullingMask),
    VEMRO_CAMERA_CALL(set_cullingMask),
    VEMRO_CAMERA_CALL(get_eventMask),
    VEMRO_CAMERA_CALL(set_eventMask),
    VEMRO_CAMERA_CALL(INTERNAL_set_backgroundColor),
    VEMRO_CAMERA_CALL(INTERNAL_get_rect),
    VEMRO_CAMERA_CALL(INTERNAL_set_rect),
    VEMRO_CAMERA_CALL(INTERNAL_get_pixelRect),
    VEMRO_CAMERA_CALL(INTERNAL_get_worldToCameraMatrix),
    VEMRO_CAMERA_CALL(INTERNAL_get_projectionMatrix),
    VEMRO_CAMERA_CALL(get_clearFlags),
    VEMRO_CAMERA_CALL(set_clearFlags),
    VEMRO_CAMERA_CALL(get_stereoEnabled),
    VEMRO_CAMERA_CALL(INTERNAL_CALL_GetStereoViewMatrix),
    VEMRO_CAMERA_CALL(INTERNAL_CALL_GetStereoProjectionMatrix),
    VEMRO_CAMERA_CALL(get_targetDisplay),
    VEMRO_CAMERA_CALL(get_depthTextureMode),
    VEMRO_CAMERA_CALL(set_depthTextureMode),
    VEMRO_CAMERA_CALL(CopyFrom),
    VEMRO_CAMERA_CALL(RenderWithShader),
    VEMRO_CAMERA_CALL(INTERNAL_CALL_WorldToScreenPoint),
    VEMRO_CAMERA_CALL(INTERNAL_CALL_WorldToViewportPoint),
    VEMRO_CAMERA_CALL(INTERNAL_CALL_ViewportToWorldPoint),
    VEMRO_CAMERA_CALL(INTERNAL_CALL_ScreenToWorldPoint),
    VEMRO_CAMERA_CALL(INTERNAL_CALL_ScreenToViewportPoint),
    VEMRO_CAMERA_CALL(INTERNAL_CALL_ViewportToScreenPoint),
    VEMRO_CAMERA_CALL(INTERNAL_CALL_ScreenPointToRay),
    VEMRO_CAMERA_CALL(get_main),
    VEMRO_CAMERA_CALL(get_allCamerasCount),
    VEMRO_CAMERA_CALL(GetAllCameras),
};
#undef VEMRO_CAMERA_CALL
} // namespace

InternalCallTable GetCameraBindingsTable() noexcept
{
    return InternalCallTable{kCameraInternalCalls, std::size(kCameraInternalCalls)};
}
