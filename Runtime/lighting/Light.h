#pragma once
// The scene component of one light source. It keeps almost nothing itself: settings and the values
// derived from them live in a SharedLightData record that culling and render jobs may hold while
// the light is edited. Every edit goes through copy on write (UnshareLightData), then the derived
// values are recomputed (RefreshLightData).
//
// While enabled and active in the hierarchy the light is linked into the global light list, which
// per-camera light culling walks.
//
// Main thread only.
#include <cstdint>

#include "Runtime/core/containers/ListElement.h"
#include "Runtime/lighting/SharedLightData.h"
#include "Runtime/objects/Behaviour.h"

class Light : public Behaviour, public ListElement
{
public:
    explicit Light(MemLabelIdentifier label) noexcept;
    ~Light() noexcept override;
    Light(const Light&) = delete;
    Light& operator=(const Light&) = delete;

    void PrepareDestroy() noexcept override;
    void AfterLoad(int mode) noexcept override;
    void CheckConsistency() noexcept override;
    void Reset() noexcept override;
    const TypeRTTI* GetType() const noexcept override { return &ms_Type; }
    void TransferVirtual(BinaryStreamWriter& transfer) noexcept override;
    void TransferVirtual(BinaryStreamReaderT<false>& transfer) noexcept override;
    void TransferVirtual(PPtrRemapTransfer& transfer) noexcept override;
    void TransferVirtual(TypeTreeGenerator& transfer) noexcept override;
    void TransferVirtual(BinaryStreamReaderT<true>& transfer) noexcept override;
    void TransferVirtual(TypeCheckedReader& transfer) noexcept override;
    void AddToManager() noexcept override;
    void RemoveFromManager() noexcept override;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept;

    // The record as it is now. A job that keeps it past the current call takes a reference.
    SharedLightData& GetLightData() const noexcept { return *m_LightData; }

    void SetColor(const ColorRGBAf& color) noexcept;
    const ColorRGBAf& GetColor() const noexcept { return m_LightData->m_Color; }
    // Negative intensities become 0.
    void SetIntensity(float intensity) noexcept;
    float GetIntensity() const noexcept { return m_LightData->m_Intensity; }
    // Stored without a refresh: the shadow strength enters no derived value.
    void SetShadowStrength(float strength) noexcept;
    int32_t GetLightType() const noexcept { return m_LightData->m_Type; }

    // Makes the record private to this light: copies it when anyone else holds a reference.
    void UnshareLightData() noexcept;
    // Recomputes the derived values after an edit.
    void RefreshLightData() noexcept;
    // The "OnTransformChanged" handler.
    void OnTransformChanged() noexcept;
    // Keep the light's halo record and flare slot current, or remove them when the light shows
    // none (no halo or flare, disabled, or its game object inactive).
    void SetupHalo() noexcept;
    void SetupFlare() noexcept;
    int32_t GetHaloHandle() const noexcept { return m_HaloHandle; }
    int32_t GetFlareHandle() const noexcept { return m_FlareHandle; }

    // With the animation module present: lets its curves drive the fourteen animated properties
    // (binding kind 25). CleanupClass frees the binding.
    static void RegisterAnimatedProperties() noexcept;
    static void CleanupClass() noexcept;

    static Object* Create(MemLabelIdentifier label, ObjectCreationMode mode) noexcept;
    static const TypeRTTI* GetTypeStatic() noexcept { return &ms_Type; }
    static TypeRTTI* GetTypeStorage() noexcept { return &ms_Type; }

private:
    // Enabled, with a game object active in the hierarchy.
    bool IsShown() const noexcept;

    SharedLightData* m_LightData; // owned reference; null only after PrepareDestroy
    PPtr<Object> m_Flare;         // a Flare; 0 = none
    int32_t m_HaloHandle;         // the halo manager's record; 0 = none
    int32_t m_FlareHandle;        // the flare manager's slot; -1 = none

    static TypeRTTI ms_Type;
};

// Registers Light (class ID 108) with its class set-up.
void RegisterLightClass() noexcept;
