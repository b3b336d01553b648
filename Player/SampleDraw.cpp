#include "Player/SampleDraw.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/core/callbacks/GlobalCallbacks.h"
#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/core/math/Vector3.h"
#include "Runtime/graphics/VertexChannelLayout.h"
#include "Runtime/platform/PlayerEntryPoints.h"
#include "Runtime/serialize/PersistentManager.h"
#include "Runtime/shaders/IntShader.h"
#include "Runtime/shaders/Material.h"
#include "Runtime/shaders/Shader.h"
#include "Runtime/shaders/ShaderPassContext.h"
#include "tools/datafolder/DataFolderBuilder.h"

namespace
{
struct SampleVertex
{
    float position[3];
    float color[4];
};
static_assert(sizeof(SampleVertex) == 28, "three position floats, then four colour floats");

// A diamond around the screen's centre: four triangles sharing the middle vertex, whose colour is
// what the centre pixel shows.
constexpr SampleVertex kSampleVertices[] = {
    {{0.f, 0.f, 0.f},
     {sample_draw::kCentreVertexColor[0], sample_draw::kCentreVertexColor[1],
      sample_draw::kCentreVertexColor[2], sample_draw::kCentreVertexColor[3]}},
    {{1.f, 0.f, 0.f}, {1.f, 0.f, 0.f, 1.f}},
    {{0.f, 1.f, 0.f}, {0.f, 1.f, 0.f, 1.f}},
    {{-1.f, 0.f, 0.f}, {0.f, 0.f, 1.f, 1.f}},
    {{0.f, -1.f, 0.f}, {1.f, 1.f, 1.f, 1.f}},
};
constexpr uint16_t kSampleIndices[] = {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 1};
// The diamond's points stay this far from the screen's centre, in clip space.
constexpr float kSampleScale = 0.6f;

SampleDraw gSampleDraw;
PPtr<Material> gSampleMaterial;
bool gSampleMaterialLookedUp = false;

void DrawSampleOnDisplay(int displayIndex)
{
    if (displayIndex != 0 || !IsGfxDevice())
        return;
    if (!gSampleMaterialLookedUp)
    {
        gSampleMaterialLookedUp = true;
        gSampleMaterial = PPtr<Material>(SampleDraw::FindSampleMaterial());
    }
    Material* material = gSampleMaterial;
    ShaderPassContext* context = GetDefaultPassContext();
    if (material != nullptr && context != nullptr)
        gSampleDraw.Draw(GetGfxDevice(), *material, *context);
}

void ReleaseSampleDraw()
{
    if (IsGfxDevice())
        gSampleDraw.Release(GetGfxDevice());
    gSampleMaterial = PPtr<Material>();
    gSampleMaterialLookedUp = false;
}
} // namespace

Material* SampleDraw::FindSampleMaterial() noexcept
{
    if (!HasPersistentManager())
        return nullptr;
    PersistentManager& manager = GetPersistentManager();
    const int32_t id = manager.GetInstanceIDFromPathAndFileID(
        core::string(datafolder::kDefaultResourcesPathName), datafolder::kSampleMaterialFileID);
    if (id == 0 || !manager.IsObjectAvailable(id))
        return nullptr;
    Object* object = PPtr<Object>(id);
    return object != nullptr && object->IsDerivedFrom(Material::GetTypeStatic())
               ? static_cast<Material*>(object)
               : nullptr;
}

void SampleDraw::Draw(GfxDevice& device, Material& material, ShaderPassContext& context) noexcept
{
    if (m_Vertices == nullptr)
    {
        m_Vertices = device.CreateBuffer(
            GfxBufferDesc{uint32_t(sizeof(kSampleVertices)), kGfxBufferTargetVertex, kGfxBufferModeImmutable},
            kSampleVertices);
        m_Indices = device.CreateBuffer(
            GfxBufferDesc{uint32_t(sizeof(kSampleIndices)), kGfxBufferTargetIndex, kGfxBufferModeImmutable},
            kSampleIndices);
        VertexChannelLayout layout{};
        layout.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
        layout.channels[kShaderChannelColor] = ChannelInfo{0, 12, kChannelFormatFloat, 4};
        m_Declaration = device.GetVertexDeclaration(layout);
    }
    if (m_Vertices == nullptr || m_Indices == nullptr || m_Declaration == nullptr)
        return;

    // The clear writes every channel and the depth: it must not inherit the last pass's masks.
    device.SetBlendState(device.CreateBlendState(GfxBlendState()));
    device.SetDepthState(device.CreateDepthState(GfxDepthState()));
    device.Clear(kGfxClearAll,
                 ColorRGBAf(sample_draw::kClearColor[0], sample_draw::kClearColor[1],
                            sample_draw::kClearColor[2], sample_draw::kClearColor[3]),
                 1.f, 0);

    Matrix4x4f world;
    world.SetScale(Vector3f(kSampleScale, kSampleScale, 1.f));
    // The view matrix combines with the projection already set, and resets the world matrix.
    device.SetProjectionMatrix(Matrix4x4f::identity);
    device.SetViewMatrix(Matrix4x4f::identity);
    device.SetWorldMatrix(world);

    const Shader* shader = material.GetShader();
    const IntShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    const int subShader = runtime != nullptr ? runtime->GetActiveSubShaderIndex() : 0;
    const int32_t channels = material.SetPass(0, context, subShader);
    if (channels == -1)
        return;
    VertexStreamSource stream{m_Vertices, uint32_t(sizeof(SampleVertex))};
    DrawBuffersRange range;
    range.indexCount = uint32_t(sizeof(kSampleIndices) / sizeof(kSampleIndices[0]));
    range.vertexCount = uint32_t(sizeof(kSampleVertices) / sizeof(kSampleVertices[0]));
    device.DrawBuffers(m_Indices, &stream, 1, &range, 1, m_Declaration, uint32_t(channels));
}

void SampleDraw::Release(GfxDevice& device) noexcept
{
    if (m_Vertices != nullptr)
        device.DeleteBuffer(m_Vertices);
    if (m_Indices != nullptr)
        device.DeleteBuffer(m_Indices);
    m_Vertices = nullptr;
    m_Indices = nullptr;
    m_Declaration = nullptr;
}

void InstallSampleDraw() noexcept
{
    SetOnScreenDisplayRenderer(&DrawSampleOnDisplay);
    CallbackArray& quit = GetGlobalCallbacks().playerQuit;
    if (!quit.IsRegistered(&ReleaseSampleDraw))
        quit.Register(&ReleaseSampleDraw);
}
