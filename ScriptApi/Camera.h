#pragma once
// Cameras as scripts see them. Properties and coordinate conversions are internal calls; the
// managed side packs value types into the by-reference forms and owns the three static events
// native rendering raises for every camera it culls and renders. Main thread.
#include <cstdint>

#include "Platform/morlat/Array.h"
#include "Platform/morlat/Delegate.h"
#include "Platform/morlat/Metadata.h"
#include "Platform/morlat/String.h"
#include "ScriptApi/Color.h"
#include "ScriptApi/Matrix4x4.h"
#include "ScriptApi/Object.h"
#include "ScriptApi/Ray.h"
#include "ScriptApi/Rect.h"
#include "ScriptApi/RenderTexture.h"
#include "ScriptApi/Shader.h"
#include "ScriptApi/Vector.h"

namespace VemroEngine
{

enum class TransparencySortMode : int32_t
{
    Default = 0,
    Perspective = 1,
    Orthographic = 2,
};

enum class CameraClearFlags : int32_t
{
    Skybox = 1,
    SolidColor = 2,
    Depth = 3,
    Nothing = 4,
};

enum class DepthTextureMode : int32_t
{
    None = 0,
    Depth = 1,
    DepthNormals = 2,
};

class Camera final : public Behaviour
{
    MORLAT_CLASS(Camera, Behaviour, "VemroEngine.dll", "VemroEngine", "Camera")
    MORLAT_MEMBERS(Camera);
    Camera() = default;

    class CameraCallback;
    // Passed to native code unchanged.
    enum class StereoscopicEye : int32_t
    {
        Left = 0,
        Right = 1,
    };

    float get_fieldOfView();
    void set_fieldOfView(float value);
    float get_nearClipPlane();
    void set_nearClipPlane(float value);
    float get_farClipPlane();
    void set_farClipPlane(float value);
    bool get_hdr();
    float get_orthographicSize();
    void set_orthographicSize(float value);
    bool get_orthographic();
    void set_orthographic(bool value);
    TransparencySortMode get_transparencySortMode();
    void set_transparencySortMode(TransparencySortMode value);
    float get_depth();
    void set_depth(float value);
    float get_aspect();
    int32_t get_cullingMask();
    void set_cullingMask(int32_t value);
    int32_t get_eventMask();
    void set_eventMask(int32_t value);
    void set_backgroundColor(Color value);
    Rect get_rect();
    void set_rect(Rect value);
    Rect get_pixelRect();
    morlat::Ref<RenderTexture> get_targetTexture();
    void set_targetTexture(morlat::Ref<RenderTexture> value);
    Matrix4x4 get_worldToCameraMatrix();
    Matrix4x4 get_projectionMatrix();
    CameraClearFlags get_clearFlags();
    void set_clearFlags(CameraClearFlags value);
    bool get_stereoEnabled();
    Matrix4x4 GetStereoViewMatrix(StereoscopicEye eye);
    Matrix4x4 GetStereoProjectionMatrix(StereoscopicEye eye);
    int32_t get_targetDisplay();
    Vector3 WorldToScreenPoint(Vector3 position);
    Vector3 WorldToViewportPoint(Vector3 position);
    Vector3 ViewportToWorldPoint(Vector3 position);
    Vector3 ScreenToWorldPoint(Vector3 position);
    Vector3 ScreenToViewportPoint(Vector3 position);
    Ray ScreenPointToRay(Vector3 position);
    static morlat::Ref<Camera> get_main();
    static int32_t get_allCamerasCount();
    // The number of cameras written; raises when the array is too short.
    static int32_t GetAllCameras(morlat::Ref<morlat::Array<morlat::Ref<Camera>>> cameras);
    void RenderWithShader(morlat::Ref<Shader> shader, morlat::Ref<System::String> replacementTag);
    void CopyFrom(morlat::Ref<Camera> other);
    DepthTextureMode get_depthTextureMode();
    void set_depthTextureMode(DepthTextureMode value);
    // The game object the ray hits within the distance on the masked layers, or null.
    morlat::Ref<GameObject> RaycastTry(Ray ray, float distance, int32_t layerMask);
    morlat::Ref<GameObject> RaycastTry2D(Ray ray, float distance, int32_t layerMask);

    // Entry points native rendering calls with the camera it is working on.
    static void FireOnPreCull(morlat::Ref<Camera> cam);
    static void FireOnPreRender(morlat::Ref<Camera> cam);
    static void FireOnPostRender(morlat::Ref<Camera> cam);

    static morlat::Ref<CameraCallback> onPreCull;
    static morlat::Ref<CameraCallback> onPreRender;
    static morlat::Ref<CameraCallback> onPostRender;
};

// (the camera), no result.
class Camera::CameraCallback final : public System::MulticastDelegate
{
    MORLAT_NESTED_CLASS(CameraCallback, System::MulticastDelegate, Camera, "CameraCallback")
    CameraCallback() = default;
    void Invoke(morlat::Ref<Camera> cam) { morlat::Invoke(morlat::Ref<System::Delegate>(this), cam); }
};

} // namespace VemroEngine

MORLAT_ENUM(VemroEngine::TransparencySortMode, "VemroEngine.dll", "VemroEngine", "TransparencySortMode");
MORLAT_ENUM(VemroEngine::CameraClearFlags, "VemroEngine.dll", "VemroEngine", "CameraClearFlags");
MORLAT_ENUM(VemroEngine::DepthTextureMode, "VemroEngine.dll", "VemroEngine", "DepthTextureMode");
// The runtime has no nested value classes: the eye is registered beside the camera.
MORLAT_ENUM(VemroEngine::Camera::StereoscopicEye, "VemroEngine.dll", "VemroEngine", "StereoscopicEye");
