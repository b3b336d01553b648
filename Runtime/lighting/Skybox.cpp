#include "Runtime/lighting/Skybox.h"

#include <cmath>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/graphics/VertexChannelLayout.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/TypeManager.h"
#include "Runtime/serialize/BinaryStreamReader.h"
#include "Runtime/serialize/BinaryStreamWriter.h"
#include "Runtime/serialize/PPtrRemapTransfer.h"
#include "Runtime/serialize/TransferRoot.h"
#include "Runtime/serialize/TypeCheckedReader.h"
#include "Runtime/serialize/TypeTreeGenerator.h"
#include "Runtime/shaders/IntShader.h"
#include "Runtime/shaders/Material.h"
#include "Runtime/shaders/Shader.h"
#include "Runtime/shaders/ShaderPassContext.h"

TypeRTTI Skybox::ms_Type = TYPE_RTTI_UNREGISTERED;

namespace
{
Object* ProduceSkybox(MemLabelIdentifier label, ObjectCreationMode) noexcept
{
    return VEMRO_NEW(Skybox, label)(label);
}

Vector3f Midpoint(const Vector3f& a, const Vector3f& b) noexcept
{
    return Normalize((a + b) * 0.5f);
}

void PushTriangle(dynamic_array<Vector3f>& out, const Vector3f& a, const Vector3f& b,
                  const Vector3f& c) noexcept
{
    out.push_back(a);
    out.push_back(b);
    out.push_back(c);
}

// Splits the triangles that lie wholly inside the band |y| <= threshold into three, so the sky's
// gradient near the horizon gets more vertices.
void SplitHorizonBand(dynamic_array<Vector3f>& vertices, float threshold) noexcept
{
    dynamic_array<Vector3f> out(kMemTempAlloc);
    for (size_t t = 0; t + 2 < vertices.size(); t += 3)
    {
        const Vector3f a = vertices[t], b = vertices[t + 1], c = vertices[t + 2];
        if (std::fabs(a.y) > threshold || std::fabs(b.y) > threshold || std::fabs(c.y) > threshold)
        {
            PushTriangle(out, a, b, c);
            continue;
        }
        const float ab = std::fabs(a.y - b.y), bc = std::fabs(b.y - c.y), ca = std::fabs(c.y - a.y);
        Vector3f p, r, s;
        if (ab < bc && ab < ca)
            p = c, r = a, s = b;
        else if (bc < ab && bc < ca)
            p = a, r = b, s = c;
        else
            p = b, r = c, s = a;
        const Vector3f m1 = Midpoint(p, r), m2 = Midpoint(p, s);
        PushTriangle(out, p, m1, m2);
        if (SqrMagnitude(m2 - r) > SqrMagnitude(m1 - s))
        {
            PushTriangle(out, m1, r, s);
            PushTriangle(out, m2, m1, s);
        }
        else
        {
            PushTriangle(out, m2, m1, r);
            PushTriangle(out, m2, r, s);
        }
    }
    vertices.swap(out);
}

bool IsLitLightMode(ShaderPassType type) noexcept
{
    return type == kPassVertex || type == kPassForwardBase || type == kPassForwardAdd ||
           type == kPassPrePassBase || type == kPassPrePassFinal;
}

const dynamic_array<Vector3f>& SkySphere() noexcept
{
    static dynamic_array<Vector3f>* sphere = []
    {
        auto* vertices = new dynamic_array<Vector3f>(kMemRenderer);
        BuildSkySphereVertices(*vertices, true);
        return vertices;
    }();
    return *sphere;
}

// The six faces of the cube of half size 1, in the order +Z, -Z, +X, -X, +Y, -Y.
void CubeFace(int face, Vector3f out[6]) noexcept
{
    static const float kFaces[6][4][3] = {
        {{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}},
        {{1, -1, -1}, {-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}},
        {{1, -1, 1}, {1, -1, -1}, {1, 1, -1}, {1, 1, 1}},
        {{-1, -1, -1}, {-1, -1, 1}, {-1, 1, 1}, {-1, 1, -1}},
        {{-1, 1, 1}, {1, 1, 1}, {1, 1, -1}, {-1, 1, -1}},
        {{-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1}},
    };
    const int order[6] = {0, 1, 2, 0, 2, 3};
    for (int i = 0; i < 6; ++i)
        out[i] = Vector3f(kFaces[face][order[i]][0], kFaces[face][order[i]][1], kFaces[face][order[i]][2]);
}

void DrawSkyVertices(GfxDevice& device, const Vector3f* vertices, size_t count) noexcept
{
    const uint32_t channels =
        (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);
    device.ImmediateBegin(kPrimitiveTriangles, channels);
    for (size_t i = 0; i < count; ++i)
    {
        const Vector3f& v = vertices[i];
        device.ImmediateColor(1.f, 1.f, 1.f, 1.f);
        device.ImmediateTexCoordAll(v.x, v.y, v.z);
        device.ImmediateVertex(v.x, v.y, v.z);
    }
    device.ImmediateEnd();
}
} // namespace

template <class TransferFunction>
void Skybox::Transfer(TransferFunction& transfer) noexcept
{
    Behaviour::Transfer(transfer);
    transfer.SetVersion(1);
    transfer.Transfer(m_CustomSkybox, "m_CustomSkybox");
}

void Skybox::TransferVirtual(BinaryStreamWriter& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void Skybox::TransferVirtual(BinaryStreamReaderT<false>& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void Skybox::TransferVirtual(PPtrRemapTransfer& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void Skybox::TransferVirtual(TypeTreeGenerator& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void Skybox::TransferVirtual(BinaryStreamReaderT<true>& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void Skybox::TransferVirtual(TypeCheckedReader& transfer) noexcept
{
    TransferRoot(*this, transfer);
}

Material* Skybox::GetMaterial() const noexcept
{
    Object* object = Object::ResolveInstanceID(m_CustomSkybox.GetInstanceID());
    return object != nullptr && object->IsDerivedFrom(Material::GetTypeStatic())
               ? static_cast<Material*>(object)
               : nullptr;
}

void RegisterSkyboxClass() noexcept
{
    GetTypeManager().RegisterType(
        TypeRegistrationDesc{{Behaviour::GetTypeStorage(), &ProduceSkybox, "Skybox", "", 45,
                              int32_t(sizeof(Skybox)), kRuntimeTypeIndexUnassigned, 0, false, false},
                             ClassTypeStorage<Skybox>(),
                             {nullptr, nullptr, nullptr}});
}

Material* GetCameraSkyboxMaterial(const Camera& camera) noexcept
{
    const GameObject* owner = camera.GetGameObjectPtr();
    if (owner != nullptr && Skybox::GetTypeStatic()->runtimeTypeIndex != kRuntimeTypeIndexUnassigned)
    {
        const Skybox* skybox = owner->QueryComponent<Skybox>();
        if (skybox != nullptr && skybox->GetEnabled() && skybox->IsActive())
            if (Material* material = skybox->GetMaterial())
                return material;
    }
    return nullptr;
}

void BuildSkySphereVertices(dynamic_array<Vector3f>& vertices, bool splitHorizonBand) noexcept
{
    const Vector3f px(1, 0, 0), nx(-1, 0, 0), py(0, 1, 0), ny(0, -1, 0), pz(0, 0, 1), nz(0, 0, -1);
    vertices.clear();
    const Vector3f octahedron[8][3] = {{py, nz, px}, {py, px, pz}, {py, pz, nx}, {py, nx, nz},
                                       {ny, px, nz}, {ny, pz, px}, {ny, nx, pz}, {ny, nz, nx}};
    for (const auto& face : octahedron)
        PushTriangle(vertices, face[0], face[1], face[2]);
    for (int level = 0; level < 3; ++level)
    {
        dynamic_array<Vector3f> split(kMemTempAlloc);
        split.reserve(vertices.size() * 4);
        for (size_t t = 0; t + 2 < vertices.size(); t += 3)
        {
            const Vector3f a = vertices[t], b = vertices[t + 1], c = vertices[t + 2];
            const Vector3f ab = Midpoint(a, b), bc = Midpoint(b, c), ac = Midpoint(a, c);
            PushTriangle(split, a, ab, ac);
            PushTriangle(split, ab, b, bc);
            PushTriangle(split, bc, ac, ab);
            PushTriangle(split, c, ac, bc);
        }
        vertices.swap(split);
    }
    if (!splitHorizonBand)
        return;
    SplitHorizonBand(vertices, 0.5f);
    SplitHorizonBand(vertices, 0.25f);
}

Matrix4x4f CalculateSkyboxProjection(const Camera& camera, float depthEpsilon) noexcept
{
    const float nearPlane = camera.GetNear() * 0.01f;
    Matrix4x4f projection;
    if (camera.GetOrthographic())
        projection.SetIdentity();
    else
        projection =
            camera.CalculateProjectionMatrix(nearPlane, camera.GetFar(), camera.GetFov(), camera.GetAspect());
    const float e = depthEpsilon * 1e-6f;
    projection.Get(2, 2) = e - 1.f;
    projection.Get(2, 3) = nearPlane * (e - 2.f);
    projection.Get(3, 2) = -1.f;
    return projection;
}

bool SkyboxDrawsSixFaces(const IntShader& shader, int activeSubShader) noexcept
{
    if (activeSubShader < 0 || activeSubShader >= shader.GetSubShaderCount() ||
        shader.GetSubShader(activeSubShader).GetValidPassCount() != 6)
        return false;
    for (int sub = 0; sub < shader.GetSubShaderCount(); ++sub)
    {
        const SubShader& subShader = shader.GetSubShader(sub);
        for (int pass = 0; pass < subShader.GetValidPassCount(); ++pass)
            if (IsLitLightMode(subShader.GetPass(pass)->GetPassType()))
                return false;
    }
    return true;
}

void RenderSkybox(Material* material, const Camera& camera) noexcept
{
    if (material == nullptr || !IsGfxDevice())
        return;
    Shader* shader = material->GetShader();
    const IntShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    if (runtime == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedProjection = device.GetProjectionMatrix();

    Matrix4x4f world;
    world.SetIdentity();
    const float scale = camera.GetFar() * 10.f;
    const Vector3f position = camera.GetPosition();
    world.Get(0, 0) = world.Get(1, 1) = world.Get(2, 2) = scale;
    world.Get(0, 3) = position.x;
    world.Get(1, 3) = position.y;
    world.Get(2, 3) = position.z;
    // Graphics capabilities give no depth epsilon in this build.
    device.SetProjectionMatrix(CalculateSkyboxProjection(camera, 0.f));
    device.UpdateViewProjectionMatrix();
    device.SetWorldMatrix(world);

    ShaderPassContext& context = *GetDefaultPassContext();
    const int active = shader->GetActiveSubShaderIndex();
    if (SkyboxDrawsSixFaces(*runtime, active))
    {
        for (int face = 0; face < 6; ++face)
        {
            const Pass* pass = runtime->GetSubShader(active).GetPass(face);
            if (pass->GetKind() != kPassKindNormal || material->SetPass(face, context, active) < 0)
                continue;
            Vector3f vertices[6];
            CubeFace(face, vertices);
            DrawSkyVertices(device, vertices, 6);
        }
    }
    else if (active >= 0 && active < runtime->GetSubShaderCount())
    {
        const SubShader& subShader = runtime->GetSubShader(active);
        const dynamic_array<Vector3f>& sphere = SkySphere();
        for (int index = 0; index < subShader.GetValidPassCount(); ++index)
        {
            const Pass* pass = subShader.GetPass(index);
            const ShaderPassType type = pass->GetPassType();
            if (pass->GetKind() != kPassKindNormal ||
                (type != kPassAlways && type != kPassVertex && type != kPassForwardBase) ||
                material->SetPass(index, context, active) < 0)
                continue;
            DrawSkyVertices(device, sphere.data(), sphere.size());
        }
    }
    device.SetWorldMatrix(savedWorld);
    device.SetViewMatrix(savedView);
    device.SetProjectionMatrix(savedProjection);
}

template void Skybox::Transfer(BinaryStreamWriter&) noexcept;
template void Skybox::Transfer(BinaryStreamReaderT<false>&) noexcept;
template void Skybox::Transfer(BinaryStreamReaderT<true>&) noexcept;
template void Skybox::Transfer(PPtrRemapTransfer&) noexcept;
template void Skybox::Transfer(TypeTreeGenerator&) noexcept;
template void Skybox::Transfer(TypeCheckedReader&) noexcept;
