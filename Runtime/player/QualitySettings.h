#pragma once
// The game's graphics quality levels (lowest first) and the index of the current one, table slot
// 11. Other modules read the current level's knobs directly.
#include <cstdint>

#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/objects/GameManager.h"

// One quality level; a new record is the lowest level, "Fastest".
struct QualitySetting
{
    struct Split4
    {
        float x, y, z;
        template <class TransferFunction>
        void Transfer(TransferFunction& transfer) noexcept
        {
            transfer.Transfer(x, "x");
            transfer.Transfer(y, "y");
            transfer.Transfer(z, "z");
        }
        static const char* GetTypeString() noexcept { return "Vector3f"; }
    };

    core::string name{"Fastest"};
    int32_t pixelLightCount = 0;
    int32_t shadows = 0;
    int32_t shadowResolution = 0;
    int32_t shadowProjection = 1;
    int32_t shadowCascades = 1;
    float shadowDistance = 15.0f;
    float shadowNearPlaneOffset = 3.0f;
    float shadowCascade2Split = 1.0f / 3.0f;
    Split4 shadowCascade4Split = {1.0f / 15.0f, 0.2f, 7.0f / 15.0f};
    int32_t blendWeights = 1;
    int32_t textureQuality = 1;
    int32_t anisotropicTextures = 0;
    int32_t antiAliasing = 0;
    int32_t vSyncCount = 0;
    bool softParticles = false;
    bool softVegetation = false;
    bool realtimeReflectionProbes = false;
    bool billboardsFaceCameraPosition = false;
    float lodBias = 0.3f;
    int32_t maximumLODLevel = 0;
    int32_t particleRaycastBudget = 4;
    int32_t asyncUploadTimeSlice = 2;
    int32_t asyncUploadBufferSize = 4;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept;
    static const char* GetTypeString() noexcept { return "QualitySetting"; }
    // Forces every knob into the range its readers rely on.
    void Sanitize() noexcept;
};

class QualitySettings : public GlobalGameManager
{
public:
    explicit QualitySettings(MemLabelIdentifier label) noexcept;
    ~QualitySettings() noexcept override {}

    const TypeRTTI* GetType() const noexcept override { return &ms_Type; }
    // The six default levels, "Fantastic" current.
    void Reset() noexcept override;
    // Leaves at least one level, every knob in range and the current index inside the list.
    void CheckConsistency() noexcept override;
    // The stored preference "VemroGraphicsQuality" overrides the level read from the file; then the
    // level's values are pushed to their owners.
    void AfterLoad(int mode) noexcept override;

    // Clamps the index into the list, stores it in the preferences and applies the level. With
    // expensiveChanges, a change of anti-aliasing or vertical sync also re-requests the screen.
    void SetQualityLevel(int32_t index, bool expensiveChanges) noexcept;
    // Pushes the current level's texture values to their owners; previousIndex -1 means
    // there is no level to compare with.
    void ApplySettings(int32_t previousIndex, bool expensiveChanges) noexcept;
    // The shadow code overrides the distance for one rendering; a negative value stores 0.
    void SetShadowDistance(float distance) noexcept;
    float GetShadowDistance() noexcept;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept;
    void TransferVirtual(BinaryStreamWriter& transfer) noexcept override;
    void TransferVirtual(BinaryStreamReaderT<false>& transfer) noexcept override;
    void TransferVirtual(PPtrRemapTransfer& transfer) noexcept override;
    void TransferVirtual(BinaryStreamReaderT<true>& transfer) noexcept override;
    void TransferVirtual(TypeTreeGenerator& transfer) noexcept override;
    void TransferVirtual(TypeCheckedReader& transfer) noexcept override;

    // The default level of an index 0 ("Fastest") to 5 ("Fantastic").
    static QualitySetting MakeDefaultLevel(int index) noexcept;

    const dynamic_array<QualitySetting>& GetLevels() const noexcept { return m_QualitySettings; }
    dynamic_array<QualitySetting>& GetLevelsForEdit() noexcept { return m_QualitySettings; }
    int32_t GetCurrentIndex() const noexcept { return m_CurrentQuality; }
    void SetCurrentIndexUnchecked(int32_t index) noexcept { m_CurrentQuality = index; }
    // Valid once CheckConsistency has run.
    const QualitySetting& GetCurrent() const noexcept { return m_QualitySettings[size_t(m_CurrentQuality)]; }
    int32_t GetStrippedMaximumLODLevel() const noexcept { return m_StrippedMaximumLODLevel; }

    static const TypeRTTI* GetTypeStatic() noexcept { return &ms_Type; }
    static TypeRTTI* GetTypeStorage() noexcept { return &ms_Type; }

private:
    // A list left empty (a read, a fresh object) gets its one default level before any level is
    // read through the index.
    void EnsureLevels() noexcept;

    dynamic_array<QualitySetting> m_QualitySettings;
    int32_t m_StrippedMaximumLODLevel;
    int32_t m_CurrentQuality;

    static TypeRTTI ms_Type;
};

// Registers QualitySettings (47) with its factory, and the current level's application after every
// scene load.
void RegisterQualitySettingsClass() noexcept;
// The manager in table slot 11, or null before the global managers are loaded.
QualitySettings* GetQualitySettingsPtr() noexcept;
// The managed QualitySettings.SetQualityLevel call.
void RegisterQualitySettingsInternalCalls() noexcept;
