#pragma once
// The per-scene managers that every scene carries. Those here store nothing yet (each still writes
// its class's root, so files describe it): a scene file holds one object of each class, and a scene without
// one gets a default one (RuntimeSceneManager). The module that owns each one's content (occlusion data,
// lightmaps, navigation data) takes the class over; the render settings (fog and ambient light) live with
// the lighting module and register themselves.
#include "Runtime/objects/GameManager.h"

class BinaryStreamWriter;
class PPtrRemapTransfer;
class TypeTreeGenerator;
class TypeCheckedReader;

class OcclusionCullingSettings : public LevelGameManager
{
public:
    explicit OcclusionCullingSettings(MemLabelIdentifier label) noexcept : LevelGameManager(label) {}
    ~OcclusionCullingSettings() noexcept override {}
    const TypeRTTI* GetType() const noexcept override { return &ms_Type; }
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

class LightmapSettings : public LevelGameManager
{
public:
    explicit LightmapSettings(MemLabelIdentifier label) noexcept : LevelGameManager(label) {}
    ~LightmapSettings() noexcept override {}
    const TypeRTTI* GetType() const noexcept override { return &ms_Type; }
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

class NavMeshSettings : public LevelGameManager
{
public:
    explicit NavMeshSettings(MemLabelIdentifier label) noexcept : LevelGameManager(label) {}
    ~NavMeshSettings() noexcept override {}
    const TypeRTTI* GetType() const noexcept override { return &ms_Type; }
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

// Registers OcclusionCullingSettings (29), LightmapSettings (157) and NavMeshSettings (196) with their
// factories.
void RegisterSceneManagerClasses() noexcept;
