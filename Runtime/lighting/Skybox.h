#pragma once
// The sky a camera that clears with the skybox draws behind the scene. A Skybox component on the
// camera's game object overrides the sky material for that camera. The sky is drawn around the
// camera at the far end of the depth range: as six textured cube faces when the material's shader
// is a six-pass cube shader, else as a sphere once per eligible pass.
//
// Main thread.
#include <cstdint>

#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/core/math/Vector3.h"
#include "Runtime/objects/Behaviour.h"

class Camera;
class IntShader;
class Material;

class Skybox : public Behaviour
{
public:
    explicit Skybox(MemLabelIdentifier label) noexcept : Behaviour(label) {}

    const TypeRTTI* GetType() const noexcept override { return &ms_Type; }
    void AddToManager() noexcept override {}
    void RemoveFromManager() noexcept override {}

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept;
    void TransferVirtual(BinaryStreamWriter& transfer) noexcept override;
    void TransferVirtual(BinaryStreamReaderT<false>& transfer) noexcept override;
    void TransferVirtual(PPtrRemapTransfer& transfer) noexcept override;
    void TransferVirtual(TypeTreeGenerator& transfer) noexcept override;
    void TransferVirtual(BinaryStreamReaderT<true>& transfer) noexcept override;
    void TransferVirtual(TypeCheckedReader& transfer) noexcept override;

    // Null when unset or when the reference names no material.
    Material* GetMaterial() const noexcept;
    void SetMaterial(int32_t materialID) noexcept { m_CustomSkybox.SetInstanceID(materialID); }

    static const TypeRTTI* GetTypeStatic() noexcept { return &ms_Type; }
    static TypeRTTI* GetTypeStorage() noexcept { return &ms_Type; }

private:
    PPtr<Material> m_CustomSkybox;
    static TypeRTTI ms_Type;
};

// Registers Skybox (class ID 45).
void RegisterSkyboxClass() noexcept;

// The material of an active and enabled Skybox with a material on the camera's game object, else
// the scene's sky material (none is loaded in this build).
Material* GetCameraSkyboxMaterial(const Camera& camera) noexcept;

// The sky sphere as a triangle list of unit vectors: the octahedron split three times (1536
// vertices), then, when asked, the triangles of the horizon band split once more in two passes.
void BuildSkySphereVertices(dynamic_array<Vector3f>& vertices, bool splitHorizonBand) noexcept;

// The projection that puts every point of the sky at the far end of the depth range.
Matrix4x4f CalculateSkyboxProjection(const Camera& camera, float depthEpsilon) noexcept;

// Six passes in the active sub-shader and no lit pass in any sub-shader: drawn as cube faces.
bool SkyboxDrawsSixFaces(const IntShader& shader, int activeSubShader) noexcept;

// Draws the material as the camera's sky; nothing for a null material or without a device.
void RenderSkybox(Material* material, const Camera& camera) noexcept;
