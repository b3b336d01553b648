#pragma once
// Cameras that draw into the same place one after another form a stack. Per stack the render
// manager decides once whether its cameras draw straight into the final target (a render texture,
// given surfaces, the back buffer or the VR eye textures) or into an intermediate texture that the
// last camera resolves into the final target; image filters, HDR, MSAA, deferred shading and
// cameras that force it need the intermediate.
//
// The render manager owns the rendering state of the stack in progress and names it current while
// its cameras render; a standalone render swaps in a one-camera state for its duration
// (CameraStackScope). Intermediate and built-in temporary textures come from the temporary pool and
// go back when the stack's temporaries are released.
//
// Main thread only.
#include <cstdint>

#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/core/math/Rect.h"
#include "Runtime/graphics/RenderTexture.h"

class Camera;
struct RenderSurfaceBase;
struct ShaderPassContext;

// What makes two cameras draw into the same place; the non-back-buffer count is derived and not
// compared.
struct CameraStackKey
{
    Rectf viewportRect;
    int32_t targetTexture = 0; // instance identifier
    RenderSurfaceBase* colorSurfaces[8] = {};
    int32_t nonBackBufferColorCount = 0;
    RenderSurfaceBase* depthSurface = nullptr;
    int32_t targetDisplay = 0;
    bool stereo = false;

    static CameraStackKey FromCamera(const Camera& camera) noexcept;
    bool operator==(const CameraStackKey& other) const noexcept;
    bool operator!=(const CameraStackKey& other) const noexcept { return !(*this == other); }
};

struct CameraStackFlags
{
    bool needsIntermediate = false; // image filters or a camera forcing it
    bool hdr = false;
    bool deferred = false;
    bool msaa = false;
    bool commandBuffers = false;
};

// Cameras by instance identifier, in render order, with what they ask of the stack.
struct CameraStack
{
    CameraStack() noexcept : cameras(kMemRenderer) {}
    dynamic_array<int32_t> cameras;
    CameraStackFlags flags;
    CameraStackKey key;
};

enum CameraTargetType : int32_t
{
    kCameraTargetIntermediate = 0,
    kCameraTargetTexture = 1,
    kCameraTargetBackBuffer = 2,
    kCameraTargetStereoIntermediate = 3,
    kCameraTargetStereoEyeTextures = 4,
    kCameraTargetStereoMSAAIntermediate = 5,
};

enum : int32_t
{
    kBuiltinRenderTextureCount = 20,
    kBuiltinRenderTextureActive = 1,
    kBuiltinRenderTextureCurrent = 2,
};

// The enabled and active cameras of the list grouped into stacks of equal keys in a row.
void FindCameraStacks(const dynamic_array<int32_t>& cameras, dynamic_array<CameraStack>& stacks) noexcept;

class CameraStackRenderingState
{
public:
    CameraStackRenderingState() noexcept = default;
    ~CameraStackRenderingState() noexcept { ReleaseTemporaries(); }
    CameraStackRenderingState(const CameraStackRenderingState&) = delete;
    CameraStackRenderingState& operator=(const CameraStackRenderingState&) = delete;

    void Setup(const CameraStack& stack, bool directRenderingAllowed) noexcept;
    // A stack of this camera alone; the camera's current target texture becomes the stack's target.
    void SetupSingleCamera(Camera& camera) noexcept;

    // With intermediate, the texture the current camera draws into; else where its output finally
    // goes. Null is the back buffer.
    RenderTexture* GetTargetTexture(bool intermediate) noexcept;
    // The texture the stack's cameras draw into, making the intermediate on first use.
    RenderTexture* GetRenderTarget() noexcept;
    RenderTexture* GetFinalTarget() const noexcept;
    // Type 1 is the active render texture; other types are made once per stack from the pool.
    RenderTexture* GetBuiltinTemporaryRT(int32_t type, int32_t width, int32_t height, int32_t depthFormat,
                                         int32_t colorFormat, uint32_t flags) noexcept;
    // The temporary of that type, none when it was not made.
    RenderTexture* FindBuiltinTemporaryRT(int32_t type) const noexcept;
    void ReleaseTemporaries() noexcept;
    void EndStack() noexcept;
    void SetTargetTexture(RenderTexture* texture) noexcept;

    int32_t GetTargetType() const noexcept { return m_TargetType; }
    const CameraStackFlags& GetFlags() const noexcept { return m_Flags; }
    void SetCurrentCamera(Camera* camera) noexcept { m_CurrentCamera = camera; }
    Camera* GetCurrentCamera() const noexcept { return m_CurrentCamera; }
    Camera* GetFirstCamera() const noexcept;
    Camera* GetLastCamera() const noexcept;
    bool IsFirstCamera(const Camera* camera) const noexcept;
    bool IsLastCamera(const Camera* camera) const noexcept;
    void SetCurrentEye(int32_t eye) noexcept { m_CurrentEye = eye == 1 ? 1 : 0; }
    bool IsFirstStack() const noexcept { return m_FirstStack; }
    void SetFirstStack(bool first) noexcept { m_FirstStack = first; }
    // What the render loop copies: 0 renders straight to the camera's target.
    int32_t GetStackRenderingMode() const noexcept { return 0; }

private:
    int32_t DecideTargetType() const noexcept;
    int32_t DecideStereoTargetType() const noexcept;
    RenderTexture* GetStereoTargetTexture(bool intermediate) const noexcept;
    void FindEyeCameras(const CameraStack& stack) noexcept;
    RenderTexture* Intermediate() const noexcept { return m_Intermediate[m_CurrentEye]; }

    CameraStackFlags m_Flags;
    bool m_DirectRenderingAllowed = true;
    CameraStackKey m_Key;
    int32_t m_LeftEyeCamera = 0;
    int32_t m_RightEyeCamera = 0;
    int32_t m_TargetType = kCameraTargetBackBuffer;
    int32_t m_FirstCamera = 0;
    int32_t m_LastCamera = 0;
    Camera* m_CurrentCamera = nullptr;
    bool m_HasIntermediateDesc = false;
    RenderTextureDesc m_IntermediateDesc;
    int32_t m_CurrentEye = 0;
    RenderTexture* m_Intermediate[2] = {};
    RenderTexture* m_Builtin[kBuiltinRenderTextureCount] = {};
    bool m_FirstStack = false;
};

// Makes the camera the render manager's current camera with a fresh one-camera state; leaving
// releases that state's temporaries and puts back the camera and state that were current.
class CameraStackScope
{
public:
    explicit CameraStackScope(Camera& camera) noexcept;
    ~CameraStackScope() noexcept;
    CameraStackScope(const CameraStackScope&) = delete;
    CameraStackScope& operator=(const CameraStackScope&) = delete;

private:
    CameraStackRenderingState m_State;
    Camera* m_PreviousCamera;
    CameraStackRenderingState* m_PreviousState;
};

int32_t GetMSAASampleCount() noexcept;
int32_t GetIntermediateColorFormat(bool hdr, bool deferred, bool allowDefault) noexcept;
// Tells the device to read the multisampled colour and depth surfaces of the texture (the back
// buffer for null) through their resolved buffers, or not.
void SetTargetUseResolvedBuffer(RenderTexture* texture, bool on) noexcept;
