#pragma once
// A render texture whose content a material produces. It is first initialised (cleared to a colour,
// copied from a texture or drawn with an initialisation material) and then updated by drawing the
// update material's pass over update zones: rectangles (boxes in a volume) with a rotation, a pass
// and a swap flag each. The zones become per-zone shader arrays and draw commands of up to 16 zones;
// a texture whose materials sample other custom render textures is updated after them. With double
// buffering a second render texture keeps the previous content for the update shader to read.
//
// Main thread only: the player loop, object load and destroy.
#include <cstdint>
#include <set>

#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/core/math/ColorRGBA.h"
#include "Runtime/core/math/Vector3.h"
#include "Runtime/core/math/Vector4.h"
#include "Runtime/graphics/RenderTexture.h"
#include "Runtime/serialize/MathTransfers.h"

class Material;

struct UpdateZoneInfo
{
    Vector3f updateZoneCenter = Vector3f(0.5f, 0.5f, 0.5f);
    Vector3f updateZoneSize = Vector3f(1.f, 1.f, 1.f);
    float rotation = 0.f;
    int32_t passIndex = -1; // -1: the texture's shader pass
    bool needSwap = false;

    static const char* GetTypeString() noexcept { return "UpdateZoneInfo"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept
    {
        Vector3fField center{updateZoneCenter}, size{updateZoneSize};
        transfer.Transfer(center, "updateZoneCenter");
        transfer.Transfer(size, "updateZoneSize");
        transfer.Transfer(rotation, "rotation");
        transfer.Transfer(passIndex, "passIndex");
        transfer.Transfer(needSwap, "needSwap");
    }
};

class CustomRenderTexture : public RenderTexture
{
public:
    enum
    {
        kClassID = 86,
    };
    enum
    {
        kModeOnce = 0,
        kModeRealtime = 1,
        kModeOnDemand = 2,
    };
    enum
    {
        kZoneSpaceNormalized = 0,
        kZoneSpacePixel = 1,
    };
    enum
    {
        kMaxZonesPerCommand = 16,
    };

    struct UpdateCommand
    {
        int32_t passIndex;
        int32_t zoneCount; // 1 to 16
        bool needSwap;
    };

    explicit CustomRenderTexture(MemLabelIdentifier label) noexcept;
    ~CustomRenderTexture() noexcept override;

    const TypeRTTI* GetType() const noexcept override { return &ms_Type; }
    void PrepareDestroy() noexcept override;
    void AfterLoad(int mode) noexcept override;
    void CheckConsistency() noexcept override;

    Material* GetMaterial() const noexcept;
    void SetMaterial(Material* material) noexcept;
    Material* GetInitializationMaterial() const noexcept;
    void SetInitializationMaterial(Material* material) noexcept;
    Texture* GetInitializationTexture() const noexcept;
    void SetInitializationTexture(Texture* texture) noexcept;
    int32_t GetInitializationSource() const noexcept { return m_InitSource; }
    void SetInitializationSource(int32_t source) noexcept { m_InitSource = source; }
    const ColorRGBAf& GetInitializationColor() const noexcept { return m_InitColor; }
    void SetInitializationColor(const ColorRGBAf& color) noexcept { m_InitColor = color; }
    int32_t GetInitializationMode() const noexcept { return m_InitializationMode; }
    void SetInitializationMode(int32_t mode) noexcept { m_InitializationMode = mode; }
    int32_t GetUpdateMode() const noexcept { return m_UpdateMode; }
    void SetUpdateMode(int32_t mode) noexcept { m_UpdateMode = mode; }
    float GetUpdatePeriod() const noexcept { return m_UpdatePeriod; }
    void SetUpdatePeriod(float period) noexcept { m_UpdatePeriod = period; }
    uint32_t GetShaderPass() const noexcept { return m_ShaderPass; }
    void SetShaderPass(uint32_t pass) noexcept { m_ShaderPass = pass; }
    int32_t GetUpdateZoneSpace() const noexcept { return m_UpdateZoneSpace; }
    void SetUpdateZoneSpace(int32_t space) noexcept { m_UpdateZoneSpace = space; }
    uint32_t GetCubemapFaceMask() const noexcept { return m_CubemapFaceMask; }
    void SetCubemapFaceMask(uint32_t mask) noexcept { m_CubemapFaceMask = mask; }
    bool GetDoubleBuffered() const noexcept { return m_DoubleBuffered; }
    void SetDoubleBuffered(bool on) noexcept { m_DoubleBuffered = on; }
    bool GetWrapUpdateZones() const noexcept { return m_WrapUpdateZones; }
    void SetWrapUpdateZones(bool on) noexcept
    {
        m_WrapUpdateZones = on;
        m_ZonesDirty = true;
    }
    const dynamic_array<UpdateZoneInfo>& GetUpdateZones() const noexcept { return m_UpdateZones; }
    void SetUpdateZones(const UpdateZoneInfo* zones, size_t count) noexcept;
    RenderTexture* GetSecondBuffer() const noexcept { return m_SecondBuffer; }

    // The per-zone shader data and draw commands, rebuilt from the zones when dirty.
    void RebuildZoneDataIfDirty() noexcept;
    const dynamic_array<UpdateCommand>& GetUpdateCommands() const noexcept { return m_UpdateCommands; }
    const dynamic_array<Vector4f>& GetZoneCenters() const noexcept { return m_ZoneCenters; }
    const dynamic_array<Vector4f>& GetZoneSizesAndRotations() const noexcept
    {
        return m_ZoneSizesAndRotations;
    }
    const dynamic_array<float>& GetZonePrimitiveIDs() const noexcept { return m_ZonePrimitiveIDs; }

    // The update's slice or face range [first, end); empty when nothing is updated.
    void GetUpdateIndexRange(int& first, int& end) const noexcept;

    // Per-frame step of the manager: time, surfaces, zone data, second buffer and material change.
    void FrameStep(float deltaTime) noexcept;
    void RebuildDependencies() noexcept;
    // Forgets the dependencies both ways; dependents rebuild theirs next frame.
    void ClearDependencies() noexcept;
    void ClearDependents() noexcept;
    const std::set<int32_t>& GetDependencies() const noexcept { return m_Dependencies; }
    const std::set<int32_t>& GetDependents() const noexcept { return m_Dependents; }
    // Every custom render texture this one depends on, directly or through others.
    void CollectTransitiveDependencies(std::set<int32_t>& out) const noexcept;

    void InitializeTargets() noexcept;
    void UpdateTargets() noexcept;

    static const TypeRTTI* GetTypeStatic() noexcept { return &ms_Type; }
    static TypeRTTI* GetTypeStorage() noexcept { return &ms_Type; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept;
    void TransferVirtual(BinaryStreamWriter& transfer) noexcept override;
    void TransferVirtual(BinaryStreamReaderT<false>& transfer) noexcept override;
    void TransferVirtual(PPtrRemapTransfer& transfer) noexcept override;
    void TransferVirtual(TypeTreeGenerator& transfer) noexcept override;
    void TransferVirtual(BinaryStreamReaderT<true>& transfer) noexcept override;
    void TransferVirtual(TypeCheckedReader& transfer) noexcept override;

private:
    void InitializeOne(int index) noexcept;
    void StoreHashesAfterOwnWrites() noexcept;
    void UpdatePass(int index) noexcept;
    void AddZone(const Vector3f& center, const Vector3f& size, float rotation, float primitiveID,
                 int32_t pass, bool swap) noexcept;
    void AddWrappedZones(const UpdateZoneInfo& zone, float primitiveID) noexcept;
    void ConvertZoneSpace(int32_t from, int32_t to) noexcept;
    void UpdateSecondBuffer() noexcept;
    void AddDependency(CustomRenderTexture* other) noexcept;
    void AddMaterialDependencies(Material* material) noexcept;
    bool ResolvesToShaderPass(int32_t pass) const noexcept
    {
        return pass == -1 || pass == int32_t(m_ShaderPass);
    }

    int32_t m_MaterialID;
    uint32_t m_ShaderPass;
    int32_t m_MaterialHash;
    int32_t m_InitSource;
    int32_t m_InitMaterialID;
    int32_t m_InitMaterialHash;
    int32_t m_InitializationMode;
    ColorRGBAf m_InitColor;
    int32_t m_InitTextureID;
    int32_t m_UpdateMode;
    float m_UpdatePeriod;
    float m_ElapsedTime;
    int32_t m_UpdateZoneSpace;
    int32_t m_CurrentUpdateZoneSpace;
    dynamic_array<UpdateCommand> m_UpdateCommands;
    dynamic_array<UpdateZoneInfo> m_UpdateZones;
    dynamic_array<Vector4f> m_ZoneCenters;
    dynamic_array<Vector4f> m_ZoneSizesAndRotations;
    dynamic_array<float> m_ZonePrimitiveIDs;
    bool m_ZonesDirty;
    uint32_t m_CubemapFaceMask;
    bool m_DoubleBuffered;
    RenderTexture* m_SecondBuffer;
    bool m_WrapUpdateZones;
    std::set<int32_t> m_Dependencies;
    std::set<int32_t> m_Dependents;

    static TypeRTTI ms_Type;
};

void RegisterCustomRenderTextureClass() noexcept;
