#pragma once
// The project-wide settings of the built player: identity, names, default screen orientation and
// the accelerometer rate. Entry 0 of the manager table and the first manager start-up loads.
#include <cstdint>

#include "Runtime/core/strings/String.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/player/BuildSettings.h"

class PlayerSettings : public GlobalGameManager
{
public:
    explicit PlayerSettings(MemLabelIdentifier label) noexcept;
    ~PlayerSettings() noexcept override {}

    const TypeRTTI* GetType() const noexcept override { return &ms_Type; }
    // The settings a new project starts with.
    void Reset() noexcept override;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept;
    void TransferVirtual(BinaryStreamWriter& transfer) noexcept override;
    void TransferVirtual(BinaryStreamReaderT<false>& transfer) noexcept override;
    void TransferVirtual(PPtrRemapTransfer& transfer) noexcept override;
    void TransferVirtual(BinaryStreamReaderT<true>& transfer) noexcept override;
    void TransferVirtual(TypeTreeGenerator& transfer) noexcept override;
    void TransferVirtual(TypeCheckedReader& transfer) noexcept override;

    const VemroGUID& GetProductGUID() const noexcept { return m_ProductGUID; }
    // 0 portrait, 1 upside down, 2 landscape right, 3 landscape left, 4 automatic rotation.
    int32_t GetDefaultScreenOrientation() const noexcept { return m_DefaultScreenOrientation; }
    int32_t GetTargetDevice() const noexcept { return m_TargetDevice; }
    // Updates per second; 0 leaves the accelerometer off.
    int32_t GetAccelerometerFrequency() const noexcept { return m_AccelerometerFrequency; }
    const core::string& GetCompanyName() const noexcept { return m_CompanyName; }
    const core::string& GetProductName() const noexcept { return m_ProductName; }

    // Graphics jobs and their mode (0 native, 1 legacy), and the project's colour space (0 gamma,
    // 1 linear). Not read from the settings file yet: they keep their defaults (off, native, gamma)
    // unless the command line or the graphics set-up changes them.
    bool GetGraphicsJobs() const noexcept { return m_GraphicsJobs; }
    void SetGraphicsJobs(bool enabled) noexcept { m_GraphicsJobs = enabled; }
    int32_t GetGraphicsJobMode() const noexcept { return m_GraphicsJobMode; }
    void SetGraphicsJobMode(int32_t mode) noexcept { m_GraphicsJobMode = mode; }
    // The colour space after its consistency clamp: 0 or 1.
    int32_t GetActiveColorSpace() const noexcept { return m_ActiveColorSpace == 1 ? 1 : 0; }
    void SetActiveColorSpace(int32_t colorSpace) noexcept { m_ActiveColorSpace = colorSpace; }

    static const TypeRTTI* GetTypeStatic() noexcept { return &ms_Type; }
    static TypeRTTI* GetTypeStorage() noexcept { return &ms_Type; }

private:
    VemroGUID m_ProductGUID;
    bool m_AndroidProfiler;
    int32_t m_DefaultScreenOrientation;
    int32_t m_TargetDevice;
    bool m_UseOnDemandResources;
    int32_t m_AccelerometerFrequency;
    core::string m_CompanyName;
    core::string m_ProductName;
    bool m_GraphicsJobs = false;
    int32_t m_GraphicsJobMode = 0;
    int32_t m_ActiveColorSpace = 0;

    static TypeRTTI ms_Type;
};

// Registers PlayerSettings (129) with its factory.
void RegisterPlayerSettingsClass() noexcept;
// The manager in table slot 0, or null before the global managers are loaded.
PlayerSettings* GetPlayerSettingsPtr() noexcept;
// The player settings' active colour space (0 or 1), or -1 without player settings.
int32_t GetActiveColorSpace() noexcept;
