#include "Runtime/graphics/tests/rendertexture/RenderTextureTestSupport.h"

#include <cstdlib>

#include "Runtime/GfxDevice/NativeTextureRegistry.h"
#include "Runtime/core/jobs/JobQueue.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/strings/CommonStrings.h"
#include "Runtime/core/utilities/RuntimeInitializeAndCleanup.h"
#include "Runtime/graphics/CustomRenderTexture.h"
#include "Runtime/graphics/LowerResBlitTexture.h"
#include "Runtime/graphics/Mesh.h"
#include "Runtime/graphics/SparseTexture.h"
#include "Runtime/graphics/Texture2D.h"
#include "Runtime/lighting/RenderManager.h"
#include "Runtime/objects/Object.h"
#include "Runtime/objects/TypeManager.h"
#include "Runtime/platform/ScreenManager.h"
#include "Runtime/player/ComponentRules.h"
#include "Runtime/shaders/Material.h"
#include "Runtime/shaders/Shader.h"

namespace
{
void RegisterRenderTextureTestClasses() noexcept
{
    RegisterRenderTextureClass();
    RegisterTexture2DClass();
    RegisterCameraClass();
    RegisterMeshClass();
    RegisterShaderClass();
    RegisterMaterialClass();
    RegisterCustomRenderTextureClass();
    RegisterSparseTextureClass();
    RegisterLowerResBlitTextureClass();
}

class RenderTextureEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
        ExecuteRuntimeInitializers();
        if (!JobQueueExists())
            CreateJobQueue("Vemro Job System", "Worker Thread", 2);
        CreateNativeTextureRegistry();
        InitializeCommonStringTable();
        ObjectModelRuntimeInitialize();
        SetRegisterModuleClasses(&RegisterRenderTextureTestClasses);
        RegisterAllClasses();
        GetTypeManager().BuildRuntimeTypeIndices();
        InitScreenManager();
        SetScreenSize(kRTTestScreenWidth, kRTTestScreenHeight);
        if (GetRenderManagerPtr() == nullptr)
            CreateRenderManager();
    }
    void TearDown() override
    {
        DestroyRenderManager();
        ReleaseScreenManager();
        ObjectModelRuntimeCleanup();
        DestroyNativeTextureRegistry();
        if (JobQueueExists())
            DestroyJobQueue();
        ExecuteRuntimeCleanups();
    }
};
const testing::Environment* const gRenderTextureEnvironment =
    testing::AddGlobalTestEnvironment(new RenderTextureEnvironment);

Camera* gCamera = nullptr;
} // namespace

void SetPlainRenderTextureCaps(GraphicsCaps& caps)
{
    caps.maxRenderTextureSize = 4096;
    for (int format = 0; format < kGraphicsCapsRenderTextureFormatCount; ++format)
    {
        caps.renderTextureFormatSupport[format] = format != 20 && format != 21;
        caps.randomWriteFormatSupport[format] = true;
    }
    for (uint32_t& counts : caps.renderTextureSampleCounts)
        counts = 0x2 | 0x4 | 0x10; // 1, 2 and 4 samples
    caps.hasMultiSample = true;
    caps.hasMultiSampleAutoResolve = false;
    caps.hasMipmaps = true;
    caps.hasDepthTextures = true;
    caps.hasRenderToCubemap = true;
    caps.has3DTextures = true;
    caps.hasRenderTo3DTextures = true;
    caps.has2DArrayTextures = true;
    caps.hasCubeArrayTextures = false;
    caps.npotRenderTextureSupport = 2;
    caps.hasHalfFloatFiltering = true;
    caps.hasFloatFiltering = true;
    caps.hasDepthFiltering = true;
    caps.usesOpenGLClipSpace = true;
}

void RecordingRTFixture::SetUp()
{
    SetPlainRenderTextureCaps(*GetGraphicsCaps());
    if (m_Device == nullptr)
        m_Device = new vemro_test::RecordingGfxDevice();
    SetGfxDevice(m_Device);
    CreateRenderTextureRegistry();
    InitializeRenderBufferManager();
    m_Log.Take();
}

void RecordingRTFixture::TearDown()
{
    SetCurrentCamera(false);
    CleanupRenderBufferManager();
    // Textures a test leaves behind go before the device does.
    dynamic_array<Object*> left(kMemTempAlloc);
    FindObjectsOfTypeInMap(RenderTexture::GetTypeStatic(), left, false);
    for (Object* object : left)
        DestroyObjectHighLevel(object, true);
    DestroyRenderTextureRegistry();
    SetGfxDevice(nullptr);
    delete m_Device;
    m_Device = nullptr;
}

RenderTexture* RecordingRTFixture::MakeTexture()
{
    RenderTexture* texture = static_cast<RenderTexture*>(
        Object::Produce(RenderTexture::GetTypeStatic(), 0, kMemTexture, kCreateOnMainThread));
    texture->Reset();
    texture->AfterLoad(4);
    return texture;
}

void RecordingRTFixture::SetCurrentCamera(bool present)
{
    if (present && gCamera == nullptr)
    {
        gCamera = static_cast<Camera*>(
            Object::Produce(Camera::GetTypeStatic(), 0, kMemBaseObject, kCreateOnMainThread));
        gCamera->Reset();
        gCamera->SetNormalizedViewportRect(Rectf(0.f, 0.f, 1.f, 1.f));
    }
    GetRenderManagerPtr()->SetCurrentCameraOnly(present ? gCamera : nullptr);
}
