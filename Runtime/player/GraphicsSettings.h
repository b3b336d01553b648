#pragma once
// The project-wide rendering configuration, table slot 6. The rendering modules that fill its
// shader references and tier blocks are not in this build yet, so it stores nothing of its own and
// only has to be present for start-up.
#include "Runtime/objects/GameManager.h"

class GraphicsSettings : public GlobalGameManager
{
public:
    explicit GraphicsSettings(MemLabelIdentifier label) noexcept : GlobalGameManager(label) {}
    ~GraphicsSettings() noexcept override {}

    const TypeRTTI* GetType() const noexcept override { return &ms_Type; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept
    {
        GlobalGameManager::Transfer(transfer);
    }
    void TransferVirtual(BinaryStreamWriter& transfer) noexcept override;
    void TransferVirtual(BinaryStreamReaderT<false>& transfer) noexcept override;
    void TransferVirtual(PPtrRemapTransfer& transfer) noexcept override;
    void TransferVirtual(BinaryStreamReaderT<true>& transfer) noexcept override;
    void TransferVirtual(TypeTreeGenerator& transfer) noexcept override;
    void TransferVirtual(TypeCheckedReader& transfer) noexcept override;

    static const TypeRTTI* GetTypeStatic() noexcept { return &ms_Type; }
    static TypeRTTI* GetTypeStorage() noexcept { return &ms_Type; }

private:
    static TypeRTTI ms_Type;
};

// Registers GraphicsSettings (30) with its factory.
void RegisterGraphicsSettingsClass() noexcept;
// The manager in table slot 6, or null before the global managers are loaded.
GraphicsSettings* GetGraphicsSettingsPtr() noexcept;
