#pragma once
// Immediate drawing (GL), mesh and blit drawing and render-target selection (Graphics) and debug
// drawing (Gizmos) as scripts reach them. Everything draws through internal calls into the
// graphics layer; the managed side adds the overload defaults and two argument checks. Main
// thread.
#include <cstdint>

#include "Platform/morlat/Array.h"
#include "Platform/morlat/Metadata.h"
#include "Platform/morlat/Object.h"
#include "ScriptApi/Camera.h"
#include "ScriptApi/Color.h"
#include "ScriptApi/ComputeBuffer.h"
#include "ScriptApi/Material.h"
#include "ScriptApi/Matrix4x4.h"
#include "ScriptApi/RenderTexture.h"
#include "ScriptApi/Texture.h"
#include "ScriptApi/Vector.h"

namespace VemroEngine
{

class Mesh;

enum class MeshTopology : int32_t
{
    Triangles = 0,
    Quads = 2,
    Lines = 3,
    LineStrip = 4,
    Points = 5,
};

enum class CubemapFace : int32_t
{
    Unknown = -1,
    PositiveX = 0,
    NegativeX = 1,
    PositiveY = 2,
    NegativeY = 3,
    PositiveZ = 4,
    NegativeZ = 5,
};

class GL final : public System::Object
{
    MORLAT_CLASS(GL, System::Object, "VemroEngine.dll", "VemroEngine", "GL")
    MORLAT_MEMBERS(GL);
    GL() = default;

    static void Vertex3(float x, float y, float z);
    static void TexCoord2(float x, float y);
    static void MultiTexCoord2(int32_t unit, float x, float y);
    static void Begin(int32_t mode);
    static void End();
    static void PushMatrix();
    static void PopMatrix();
    static void LoadIdentity();
    static void LoadOrtho();
    static void LoadProjectionMatrix(Matrix4x4 mat);
    static Matrix4x4 GetGPUProjectionMatrix(Matrix4x4 proj, bool renderIntoTexture);
    // Depth is cleared to 1.
    static void Clear(bool clearDepth, bool clearColor, Color backgroundColor);
    static void Clear(bool clearDepth, bool clearColor, Color backgroundColor, float depth);
    static void ClearWithSkybox(bool clearDepth, morlat::Ref<Camera> camera);
};

class Graphics final : public System::Object
{
    MORLAT_CLASS(Graphics, System::Object, "VemroEngine.dll", "VemroEngine", "Graphics")
    MORLAT_MEMBERS(Graphics);
    Graphics() = default;

    static void Blit(morlat::Ref<Texture> source, morlat::Ref<RenderTexture> dest);
    // All passes.
    static void Blit(morlat::Ref<Texture> source, morlat::Ref<RenderTexture> dest, morlat::Ref<Material> mat);
    static void Blit(morlat::Ref<Texture> source, morlat::Ref<RenderTexture> dest, morlat::Ref<Material> mat,
                     int32_t pass);
    static void BlitMultiTap(morlat::Ref<Texture> source, morlat::Ref<RenderTexture> dest,
                             morlat::Ref<Material> mat, morlat::Ref<morlat::Array<Vector2>> offsets);
    // Every submesh.
    static void DrawMeshNow(morlat::Ref<Mesh> mesh, Matrix4x4 matrix);
    static void DrawMeshNow(morlat::Ref<Mesh> mesh, Matrix4x4 matrix, int32_t materialIndex);
    static void DrawProceduralIndirect(MeshTopology topology, morlat::Ref<ComputeBuffer> bufferWithArgs,
                                       int32_t argsOffset);
    // A null or destroyed render texture selects the screen.
    static void SetRenderTarget(morlat::Ref<RenderTexture> rt);
    static void SetRenderTargetImpl(morlat::Ref<RenderTexture> rt, int32_t mipLevel, CubemapFace face,
                                    int32_t depthSlice);
    // Raise ArgumentNullException for a null buffer and ObjectDisposedException for a released
    // one, both naming the buffer argument.
    static void SetRandomWriteTarget(int32_t index, morlat::Ref<ComputeBuffer> uav);
    static void SetRandomWriteTarget(int32_t index, morlat::Ref<ComputeBuffer> uav,
                                     bool preserveCounterValue);
    static void ClearRandomWriteTargets();

    // The most instances one instanced draw takes, asked once.
    static int32_t get_kMaxDrawMeshInstanceCount();

    static int32_t kMaxDrawMeshInstanceCount;
};

class Gizmos final : public System::Object
{
    MORLAT_CLASS(Gizmos, System::Object, "VemroEngine.dll", "VemroEngine", "Gizmos")
    MORLAT_MEMBERS(Gizmos);
    Gizmos() = default;

    static void DrawLine(Vector3 from, Vector3 to);
    static void DrawSphere(Vector3 center, float radius);
    static void set_color(Color value);
};

} // namespace VemroEngine

MORLAT_ENUM(VemroEngine::MeshTopology, "VemroEngine.dll", "VemroEngine", "MeshTopology");
MORLAT_ENUM(VemroEngine::CubemapFace, "VemroEngine.dll", "VemroEngine", "CubemapFace");
