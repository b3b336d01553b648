// The forward loop on Mesa through the OpenGL ES device: a camera renders two mesh renderers with
// unlit materials of their own colour, and each quad's pixels read back in that colour over the
// camera's background, nothing drawn outside them.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/NativeTextureRegistry.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/camera/CameraRenderLoop.h"
#include "Runtime/camera/CameraRenderOperations.h"
#include "Runtime/camera/IntermediateRenderers.h"
#include "Runtime/camera/tests/CameraTestSupport.h"
#include "Runtime/core/jobs/JobQueue.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/graphics/IntermediateRenderer.h"
#include "Runtime/graphics/Mesh.h"
#include "Runtime/graphics/RenderBufferManager.h"
#include "Runtime/graphics/RenderTexture.h"
#include "Runtime/lighting/ForwardShaderRenderLoop.h"
#include "Runtime/lighting/RenderManager.h"
#include "Runtime/platform/PlayerEntryPoints.h"
#include "Runtime/platform/ScreenManager.h"
#include "Runtime/serialize/BinaryStreamReader.h"
#include "Runtime/serialize/MemoryCacheReader.h"
#include "Runtime/shaders/Material.h"
#include "Runtime/shaders/Shader.h"
#include "Runtime/shaders/ShaderPassContext.h"
#include "Runtime/shaders/ShaderPropertyName.h"
#include "TestSupport/BuiltShader.h"
#include "TestSupport/GLESDrawHarness.h"
#include "tools/shaderbuild/ShaderBuilder.h"

namespace
{
using Rgba = std::array<uint8_t, 4>;

// Positions through the object and view-projection matrices, one colour from the material.
const char* const kUnlitProgram =
    "#ifdef VERTEX\n#version 300 es\nin vec4 in_POSITION0;\nuniform mat4 vemro_ObjectToWorld;\n"
    "uniform mat4 vemro_MatrixVP;\n"
    "void main() { gl_Position = vemro_MatrixVP * (vemro_ObjectToWorld * in_POSITION0); }\n#endif\n"
    "#ifdef FRAGMENT\n#version 300 es\nprecision highp float;\nuniform vec4 _Color;\nout vec4 fragColor;\n"
    "void main() { fragColor = _Color; }\n#endif\n";

Shader* MakeUnlitShader()
{
    ShaderDescription description;
    description.name = "Test/UnlitColor";
    SerializedProperty color;
    color.m_Name = "_Color";
    color.m_Description = "Color";
    color.m_Type = 0;
    for (float& v : color.m_DefValue)
        v = 1.f;
    description.properties.push_back(color);
    ShaderDescriptionPass pass;
    pass.state.culling = SerializedShaderFloatValue(0.f);
    ShaderDescriptionVariant variant;
    variant.glslES3 = kUnlitProgram;
    variant.glslES2 = kUnlitProgram;
    variant.channelMask = 1;
    pass.variants.push_back(variant);
    description.passes.push_back(pass);
    return vemro_test::LoadBuiltShader(description);
}

// A unit quad in the XY plane around the origin.
Mesh* MakeQuad()
{
    Mesh* mesh =
        static_cast<Mesh*>(Object::Produce(Mesh::GetTypeStatic(), 0, kMemBaseObject, kCreateOnMainThread));
    const Vector3f positions[] = {Vector3f(-0.5f, -0.5f, 0.f), Vector3f(0.5f, -0.5f, 0.f),
                                  Vector3f(0.5f, 0.5f, 0.f), Vector3f(-0.5f, 0.5f, 0.f)};
    mesh->SetVertices(positions, 4);
    mesh->SetSubMeshCount(1, false);
    const uint32_t indices[] = {0, 1, 2, 0, 2, 3};
    mesh->SetTriangles(indices, 6, 0, kPrimitiveTriangles, 0);
    mesh->RecalculateBounds();
    mesh->UploadToGfxDevice();
    return mesh;
}

class ForwardRenderLoopMesaTest : public CameraFixture
{
protected:
    void SetUp() override
    {
        if (!JobQueueExists())
        {
            CreateJobQueue("Vemro Job System", "Worker Thread", 2);
            m_MadeJobQueue = true;
        }
        CreateNativeTextureRegistry();
        m_Device = VEMRO_NEW(GfxDeviceGLES, kMemGfxDevice)(kGfxRendererOpenGLES3x);
        ASSERT_TRUE(m_Device->InitAtLevel(4));
        SetGfxDevice(m_Device);
        CreateRenderTextureRegistry();
        InitializeRenderBufferManager();
        ShaderPassContext::CreateDefault();
        const RenderSurfaceBase* back = m_Device->GetBackBufferColorSurface();
        m_Width = back->width;
        m_Height = back->height;
        SetScreenSize(m_Width, m_Height);
        m_PreviousLoop = SetRenderLoopOperations(RenderLoopOperations());
        InstallForwardRenderLoop();
        m_PreviousOperations = GetCameraRenderOperations();
        InstallCameraRendering();
        m_Shader = MakeUnlitShader();
        m_Quad = MakeQuad();
    }
    void TearDown() override
    {
        CameraFixture::TearDown();
        for (Material* material : m_Materials)
            DeleteObjectInternal(material);
        if (m_Shader != nullptr)
            DeleteObjectInternal(m_Shader);
        if (m_Quad != nullptr)
            DeleteObjectInternal(m_Quad);
        SetRenderLoopOperations(m_PreviousLoop);
        SetCameraRenderOperations(m_PreviousOperations);
        ShaderPassContext::DestroyDefault();
        CleanupRenderBufferManager();
        DestroyRenderTextureRegistry();
        SetGfxDevice(nullptr);
        DeleteWithLabel(m_Device, kMemGfxDevice);
        DestroyNativeTextureRegistry();
        if (m_MadeJobQueue)
            DestroyJobQueue();
        SetScreenSize(kTestScreenWidth, kTestScreenHeight);
    }

    Material* MakeColorMaterial(const ColorRGBAf& color)
    {
        Material* material = Material::CreateMaterial(m_Shader, 0);
        material->SetColor(ShaderPropertyName::GetID("_Color"), color);
        m_Materials.push_back(material);
        return material;
    }

    // A quad of the given size at (x, y, z) drawn by the camera with the material.
    void AddQuad(Camera& camera, const Vector3f& position, float size, Material* material)
    {
        Matrix4x4f matrix;
        matrix.SetIdentity();
        matrix.Get(0, 0) = size;
        matrix.Get(1, 1) = size;
        matrix.Get(0, 3) = position.x;
        matrix.Get(1, 3) = position.y;
        matrix.Get(2, 3) = position.z;
        CreateMeshIntermediateRenderer(matrix, m_Quad, material->GetInstanceID(), 0, 0, false, 0, &camera);
    }

    vemro_test::BackBufferPixels RenderFrame()
    {
        m_Device->BeginFrame();
        RenderTexture::SetActive(nullptr, 0, -1, 0, 0);
        m_Device->SetViewport(RectInt{0, 0, m_Width, m_Height});
        GetRenderManagerPtr()->RenderCameras(0);
        vemro_test::BackBufferPixels frame = vemro_test::ReadMainFramebuffer(*m_Device);
        m_Device->EndFrame();
        return frame;
    }

    GfxDeviceGLES* m_Device = nullptr;
    bool m_MadeJobQueue = false;
    int m_Width = 0;
    int m_Height = 0;
    Shader* m_Shader = nullptr;
    Mesh* m_Quad = nullptr;
    std::vector<Material*> m_Materials;
    RenderLoopOperations m_PreviousLoop;
    CameraRenderOperations m_PreviousOperations;
};

TEST_F(ForwardRenderLoopMesaTest, ACameraDrawsItsTwoMeshRenderersWithTheirMaterials)
{
    ASSERT_NE(m_Shader, nullptr);
    ASSERT_TRUE(m_Shader->IsSupported());
    Camera& camera = MakeCamera("Cam");
    camera.SetClearFlags(kCameraClearSolidColor);
    camera.SetBackgroundColor(ColorRGBAf(0.f, 0.f, 1.f, 1.f));
    // Ten units ahead the 60-degree view is about 11.5 units high (the screen is portrait): the
    // two-unit quads stay left and right of the centre with a gap between them.
    AddQuad(camera, Vector3f(-1.5f, 0.f, 10.f), 2.f, MakeColorMaterial(ColorRGBAf(1.f, 0.f, 0.f, 1.f)));
    AddQuad(camera, Vector3f(1.5f, 0.f, 10.f), 2.f, MakeColorMaterial(ColorRGBAf(0.f, 1.f, 0.f, 1.f)));
    const vemro_test::BackBufferPixels frame = RenderFrame();

    // Pixel columns of the quads' centres and edges: x/z times the focal length, in pixels.
    const float focal = float(m_Height) / 2.f / std::tan(30.f * 3.14159265f / 180.f);
    auto column = [&](float x) { return int(float(m_Width) / 2.f + x / 10.f * focal); };
    const int middle = m_Height / 2;
    const Rgba red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255};
    struct Probe
    {
        const char* where;
        int x, y;
        Rgba colour;
    };
    const Probe probes[] = {
        {"left quad's centre", column(-1.5f), middle, red},
        {"right quad's centre", column(1.5f), middle, green},
        {"between the quads", m_Width / 2, middle, blue},
        {"left of the left quad", column(-2.8f), middle, blue},
        {"inside the left quad's left edge", column(-2.3f), middle, red},
        {"above the right quad", column(1.5f), middle + int(1.3f / 10.f * focal), blue},
        {"inside the right quad's top", column(1.5f), middle + int(0.8f / 10.f * focal), green},
    };
    for (const Probe& p : probes)
        ASSERT_TRUE(p.x >= 0 && p.x < frame.width && p.y >= 0 && p.y < frame.height) << p.where;
    for (const Probe& p : probes)
        EXPECT_EQ(frame.Pixel(p.x, p.y), p.colour) << p.where << " at " << p.x << ", " << p.y;
    EXPECT_TRUE(m_Device->GetApi().CheckError("forward loop draw", "", 0));
}
TEST_F(ForwardRenderLoopMesaTest, ASceneIntermediateRendererIsDrawnByEveryCameraOnceAndGoesWithTheFrame)
{
    ASSERT_TRUE(m_Shader->IsSupported());
    // Two cameras side by side, each clearing its half: the scene's quad straddles both halves.
    Camera& left = MakeCamera("Left");
    Camera& right = MakeCamera("Right");
    for (Camera* camera : {&left, &right})
    {
        camera->SetClearFlags(kCameraClearSolidColor);
        camera->SetBackgroundColor(ColorRGBAf(0.f, 0.f, 1.f, 1.f));
    }
    left.SetNormalizedViewportRect(Rectf(0.f, 0.f, 0.5f, 1.f));
    right.SetNormalizedViewportRect(Rectf(0.5f, 0.f, 0.5f, 1.f));
    Matrix4x4f matrix;
    matrix.SetIdentity();
    matrix.Get(0, 0) = 3.f;
    matrix.Get(1, 1) = 3.f;
    matrix.Get(2, 3) = 10.f;
    Material* red = MakeColorMaterial(ColorRGBAf(1.f, 0.f, 0.f, 1.f));
    CreateMeshIntermediateRenderer(matrix, m_Quad, red->GetInstanceID(), 0, 0, false, 0, nullptr);
    ASSERT_EQ(GetGlobalIntermediateRenderers().GetCount(), 1u);

    const Rgba kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255};
    auto frame = [&]
    {
        m_Device->BeginFrame();
        RenderTexture::SetActive(nullptr, 0, -1, 0, 0);
        m_Device->SetViewport(RectInt{0, 0, m_Width, m_Height});
        ::RenderFrame(false);
        vemro_test::BackBufferPixels pixels = vemro_test::ReadMainFramebuffer(*m_Device);
        m_Device->EndFrame();
        return pixels;
    };
    // Each camera looks straight ahead from the origin, so the quad stands at the centre of each half.
    const vemro_test::BackBufferPixels first = frame();
    EXPECT_EQ(first.Pixel(m_Width / 4, m_Height / 2), kRed) << "the left camera drew it";
    EXPECT_EQ(first.Pixel(3 * m_Width / 4, m_Height / 2), kRed) << "the right camera drew it";
    EXPECT_EQ(first.Pixel(m_Width / 4, 2), kBlue);
    EXPECT_EQ(GetGlobalIntermediateRenderers().GetCount(), 0u) << "the frame deleted it";

    const vemro_test::BackBufferPixels second = frame();
    EXPECT_EQ(second.Pixel(m_Width / 4, m_Height / 2), kBlue) << "gone in the next frame";
    EXPECT_EQ(second.Pixel(3 * m_Width / 4, m_Height / 2), kBlue);
}
} // namespace
